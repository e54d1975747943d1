// The program's run: parses the command line, checks the content, opens the backend and runs the
// game. The caller registers every component and record type the content may name beforehand.
#pragma once
#include <filesystem>

// builtInContent: the content folder used when neither --content nor $VELOTRIX_CONTENT_DIR names one
// and none lies beside the program. Returns the process exit code.
int RunProgram(int argc, char** argv, const std::filesystem::path& builtInContent);
