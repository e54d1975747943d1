// libFuzzer target: a content folder with one file made of the input. The first byte picks the file
// (a scene, a template, the catalogue asset or the scenes list) in a copy of the test content; the
// check never crashes, and every problem it names a file of the folder.
#include "FuzzSupport.h"
#include "platform/Content.h"

#include <cstdint>

namespace Korvane::Velotrix {
void RegisterGameTypes();
}

namespace {
const char* const kFiles[] = {"scenes/Sample.json", "templates/Fuzzed.json", "assets/GameAssets.json", "scenes.json"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const bool registered = (Korvane::Velotrix::RegisterGameTypes(), true);
    (void)registered;
    const auto dir = Fuzz::FreshFolder("content");
    std::filesystem::copy(std::filesystem::path(VELOTRIX_TEST_DIR) / "content", dir,
                          std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(dir / "templates");
    std::filesystem::create_directories(dir / "assets");
    const std::string file = kFiles[data[0] % 4];
    Fuzz::WriteBytes(dir / file, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    for (const auto& e : Platform::CheckContent(dir)) {
        FUZZ_CHECK(!e.file.empty());
        FUZZ_CHECK(e.ToString().find('\n') == std::string::npos);
    }
    return 0;
}
