/*
 * Runs a shell command through popen, reads its joined output to the end, then takes the exit code
 * from pclose.
 */
#include "RunCommand.h"

#include <array>
#include <cstdio>
#include <sys/wait.h>

int RunCommand(const std::string& command, std::string* output) {
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return -1;
    std::array<char, 512> buf{};
    while (size_t n = std::fread(buf.data(), 1, buf.size(), p)) output->append(buf.data(), n);
    const int status = ::pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
