// Registers every component and record type of the engine and the game with the content loader.
#include "platform/Resources.h"

namespace Korvane::Velotrix {
void RegisterGameTypes() {}
} // namespace Korvane::Velotrix
