// velotrix: the game's types, then the program's run.
#include "Program.h"
#include "race/DirectStart.h"

namespace Korvane::Velotrix {
void RegisterGameTypes();
}

int main(int argc, char** argv) {
    Korvane::Velotrix::RegisterGameTypes();
    return RunProgram(argc, argv, VELOTRIX_CONTENT_DIR, Korvane::Velotrix::PrepareDirectRaceStart);
}
