// libFuzzer target: any bytes as "records.json". Reading never crashes; a file that does not read is
// moved aside whole, and what was read saves and reads back to the same text.
#include "FuzzSupport.h"
#include "data/PersonalBests.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Korvane::Velotrix::PersonalBests;
    const auto dir = Fuzz::FreshFolder("records");
    const auto file = dir / PersonalBests::kFileName;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Fuzz::WriteBytes(file, bytes);
    const PersonalBests records = PersonalBests::Load(dir);
    if (!std::filesystem::exists(file)) FUZZ_CHECK(Fuzz::ReadBytes(dir / "records.json.corrupt-1") == bytes);
    FUZZ_CHECK(records.Save());
    const std::string written = Fuzz::ReadBytes(file);
    FUZZ_CHECK(PersonalBests::Load(dir).ToJson() == written);
    return 0;
}
