// libFuzzer target: any bytes as a replay. Parsing never crashes: a replay is read or refused with
// its line number.
#include "FuzzSupport.h"
#include "platform/InputReplay.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)Fuzz::Folder();
    Platform::InputPlayer player;
    std::string error;
    if (!player.Parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.jsonl", &error))
        FUZZ_CHECK(error.rfind("fuzz.jsonl:", 0) == 0);
    return 0;
}
