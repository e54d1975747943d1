// Runs a program from a test, as a shell command: the tests that start the real program use it.
#pragma once
#include <string>

// Runs command through the shell with its standard error joined to its standard output, which is
// appended to output. Returns the exit code, or -1 when the command could not run or did not exit.
int RunCommand(const std::string& command, std::string* output);
