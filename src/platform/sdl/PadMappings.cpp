#include "platform/sdl/PadMappings.h"

#include "platform/Log.h"

#include <SDL.h>

#include <sstream>

namespace Platform {

int AddPadMappings(const std::string& text, const std::string& fileName) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0, taken = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        // SDL takes a line without a platform field for every platform, and one for another
        // platform as a success that changes nothing; neither is a fault of the file.
        if (SDL_GameControllerAddMapping(line.c_str() + start) < 0) {
            Log::Warning(fileName + ":" + std::to_string(lineNo) + ": not a gamepad mapping, skipped (" +
                         SDL_GetError() + ")");
            continue;
        }
        ++taken;
    }
    return taken;
}

} // namespace Platform
