// velotrix_testbed: the real program with the test scenes' extra types, and the test content folder
// (the sample scene) as its default content.
#include "Program.h"
#include "TestTypes.h"

namespace Korvane::Velotrix {
void RegisterGameTypes();
}

int main(int argc, char** argv) {
    Korvane::Velotrix::RegisterGameTypes();
    TestSupport::RegisterTestTypes();
    return RunProgram(argc, argv, VELOTRIX_TEST_CONTENT_DIR);
}
