// Registers the component and record types that content files may name.
// Engine types (widgets, audio, meshes) register themselves in the type registry's constructor.
#include "platform/ClickCounter.h"
#include "platform/Resources.h"
#include "ui/UIManager.h"

namespace Korvane::Velotrix {

void RegisterGameTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    Platform::TypeRegistry::Get().RegisterComponent<Platform::ClickCounter>();
    RegisterUiTypes();
}

} // namespace Korvane::Velotrix
