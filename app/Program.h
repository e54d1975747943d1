// The program's run: parses the command line, checks the content, opens the backend and runs the
// game. The caller registers every component and record type the content may name beforehand.
#pragma once
#include <filesystem>

namespace Platform {
class Engine;
}

// The content folder is --content, else $VELOTRIX_CONTENT_DIR, else builtInContent when given (the
// test build's own folder), else the one beside the program: ../share/velotrix/content of an
// installed copy, or content/ of the checkout a build folder lies in. prepareDirectStart, when given, enables --scene NAME and readies
// the engine before a scene other than scene 0 is loaded first. Returns the process exit code.
int RunProgram(int argc, char** argv, const std::filesystem::path& builtInContent,
               void (*prepareDirectStart)(Platform::Engine&) = nullptr);
