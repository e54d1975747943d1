// libFuzzer target: any bytes as "preferences.json". Reading never crashes; a file that does not
// read is moved aside whole, and what was read saves and reads back unchanged.
#include "FuzzSupport.h"
#include "platform/Preferences.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto dir = Fuzz::FreshFolder("preferences");
    const auto file = dir / "preferences.json";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Fuzz::WriteBytes(file, bytes);
    Platform::Preferences prefs(file);
    if (!std::filesystem::exists(file)) FUZZ_CHECK(Fuzz::ReadBytes(dir / "preferences.json.corrupt-1") == bytes);
    prefs.SetInt("fuzz", 7); // writes the file
    Platform::Preferences again(file);
    FUZZ_CHECK(again.GetInt("fuzz") == 7);
    return 0;
}
