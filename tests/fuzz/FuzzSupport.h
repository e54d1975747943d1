// Shared by the libFuzzer targets: a scratch folder of the process, a quiet log, a check that aborts
// (libFuzzer keeps the input that made it fail) and whole-file helpers.
#pragma once
#include "platform/Log.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace Fuzz {

namespace fs = std::filesystem;

// A scratch folder of this process, removed at exit; the readers' log lines are dropped.
inline const fs::path& Folder() {
    struct Scratch {
        fs::path path = fs::temp_directory_path() / ("velotrix-fuzz-" + std::to_string(::getpid()));
        Scratch() {
            fs::remove_all(path);
            fs::create_directories(path);
            Platform::Log::SetSink([](Platform::LogLevel, const std::string&) {});
        }
        ~Scratch() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    };
    static const Scratch scratch;
    return scratch.path;
}

// An empty folder inside the scratch folder.
inline fs::path FreshFolder(const std::string& name) {
    const fs::path dir = Folder() / name;
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    return dir;
}

inline std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
inline void WriteBytes(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

} // namespace Fuzz

#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "fuzz check failed: %s\n", #condition);                                               \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)
