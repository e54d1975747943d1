// velotrix: the game's types, then the program's run.
#include "Program.h"
#include "race/DirectStart.h"

namespace Korvane::Velotrix {
void RegisterGameTypes();
}

int main(int argc, char** argv) {
    Korvane::Velotrix::RegisterGameTypes();
    // No built-in content folder: the program finds its content beside itself (Program.h).
    return RunProgram(argc, argv, {}, Korvane::Velotrix::PrepareDirectRaceStart);
}
