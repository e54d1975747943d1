// libFuzzer target: any bytes as a script. Parsing never crashes: a script is read or refused with
// its line number.
#include "FuzzSupport.h"
#include "platform/ScriptRunner.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)Fuzz::Folder();
    Platform::ScriptRunner runner;
    std::string error;
    if (!runner.Parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.txt", &error))
        FUZZ_CHECK(error.rfind("fuzz.txt:", 0) == 0);
    return 0;
}
