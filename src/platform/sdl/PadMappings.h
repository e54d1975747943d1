// Gamepad mappings in the community format of gamecontrollerdb.txt (one pad a line: GUID, name,
// button:bN pairs, platform), handed to SDL's game-controller layer. Used by the SDL backend at start.
#pragma once
#include <string>

namespace Platform {

// Adds every mapping line of the text to SDL (comments and blank lines are skipped); a line SDL
// refuses is logged with the file name, its line number and SDL's reason, and the rest still
// apply. Returns how many lines were taken. SDL's game-controller layer must be started.
int AddPadMappings(const std::string& text, const std::string& fileName);

} // namespace Platform
