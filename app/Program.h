// The program's run: parses the command line, checks the content, opens the backend and runs the
// game. The caller registers every component and record type the content may name beforehand.
#pragma once
#include <filesystem>

namespace Platform {
class Engine;
}

// builtInContent: the content folder used when neither --content nor $VELOTRIX_CONTENT_DIR names one
// and none lies beside the program. prepareDirectStart, when given, enables --scene NAME and readies
// the engine before a scene other than scene 0 is loaded first. Returns the process exit code.
int RunProgram(int argc, char** argv, const std::filesystem::path& builtInContent,
               void (*prepareDirectStart)(Platform::Engine&) = nullptr);
