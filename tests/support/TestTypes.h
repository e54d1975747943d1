// Test support: the component types that only test scenes use, kept out of the shipped program.
// Called by the test build of the program and by tests that load the test scenes.
#pragma once

namespace TestSupport {
// Registers ClickCounter and PitchStepper with the content type registry (once).
void RegisterTestTypes();
} // namespace TestSupport
