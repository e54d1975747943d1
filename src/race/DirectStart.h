// DirectStart: what the garage hands a race, for a race started straight from the command line
// (velotrix --scene NAME): the player's progress read from the save file into the catalogue, and the
// two timings in the stored preferences (the garage's defaults when they were never written), and the
// garage's authored lists, read as data from its scene file, in a catalogue that has none.
// Includes nothing of the engine beyond a forward declaration. Called by app/main.cpp and the frame
// bench.
#pragma once

namespace Platform {
class Engine;
}

namespace Korvane::Velotrix {

void PrepareDirectRaceStart(Platform::Engine& engine);

} // namespace Korvane::Velotrix
