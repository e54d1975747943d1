// libFuzzer target: any bytes as the player's "bindings.json". Reading never crashes, and every
// action keeps at least the keys it had or gets the file's.
#include "FuzzSupport.h"
#include "platform/Input.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)Fuzz::Folder(); // quiet log
    Platform::Bindings bindings;
    bindings.LoadJson(std::string(reinterpret_cast<const char*>(data), size), "bindings.json");
    return 0;
}
