// libFuzzer target: any bytes as "GameData.json". Reading must never crash, and must either keep the
// record in memory (and move the file aside) or give a record that saves and reads back unchanged.
#include "data/GameAssets.h"
#include "platform/Log.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace Korvane::Velotrix;

namespace {

// A scratch folder of this process, removed at exit.
struct ScratchFolder {
    // The process id keeps fuzzers running side by side out of each other's folders.
    fs::path path = fs::temp_directory_path() / ("velotrix-fuzz-" + std::to_string(::getpid()));
    ScratchFolder() {
        // A folder left under the same process id by an earlier run is removed first.
        fs::remove_all(path);
        fs::create_directories(path);
        Platform::Log::SetSink([](Platform::LogLevel, const std::string&) {}); // the reader logs a lot
    }
    ~ScratchFolder() {
        // The error_code form does not throw on a file system error; an exception leaving a
        // destructor would end the process.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const fs::path& Folder() {
    // Built on the first input and kept for the whole run. A failed CHECK aborts, which skips the
    // destructor, so the folder and its files then stay on disk.
    static const ScratchFolder folder;
    return folder.path;
}

ValuesToSave InMemory() {
    ValuesToSave v;
    v.currentScore = 77;
    v.nickname = "kept";
    v.installedUpgrades.Set("gtengineStage", 2);
    return v;
}

// abort() is what libFuzzer takes as a crash, so it keeps the input that broke the rule.
#define CHECK(condition)                                                                                               \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "save-file fuzz check failed: %s\n", #condition);                                     \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

// Runs before each input: a ".corrupt-1" left by the last one would push the next bad file to
// another number, and the check on its bytes would read the wrong file.
void Clear(const fs::path& dir) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
}

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& dir = Folder();
    Clear(dir);
    const fs::path file = dir / GameAssets::kSaveFileName;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The stream is a temporary, closed at the end of this statement, so the bytes are written out
    // before the load.
    std::ofstream(file, std::ios::binary) << bytes;

    ValuesToSave slot = InMemory();
    const auto result = GameAssets::LoadDataFromFile(slot, dir);
    if (result == GameAssets::LoadResult::Unreadable) {
        CHECK(slot == InMemory());
        CHECK(!fs::exists(file));
        CHECK(ReadBytes(file.string() + ".corrupt-1") == bytes);
    } else {
        // The file was just written, so NoFile is as much a failure here as any other result.
        CHECK(result == GameAssets::LoadResult::Loaded);
        ValuesToSave again;
        CHECK(GameAssets::SaveDataToFile(slot, dir));
        CHECK(GameAssets::LoadDataFromFile(again, dir) == GameAssets::LoadResult::Loaded);
        CHECK(again == slot);
        // Compares the entries directly as well, beside the equality of the records.
        CHECK(again.installedUpgrades.Entries() == slot.installedUpgrades.Entries());
    }
    return 0;
}
