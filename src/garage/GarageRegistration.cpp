// Registers the garage's component types.
#include "garage/DemoInfo.h"
#include "garage/MenuManager.h"
#include "garage/RecordsBoard.h"

namespace Korvane::Velotrix {

// Hands the garage's component classes to the one shared registry; a new garage component needs
// its own line here.
void RegisterGarageTypes() {
    auto& registry = Platform::TypeRegistry::Get();
    registry.RegisterComponent<MenuManager>();
    registry.RegisterComponent<DemoInfo>();
    registry.RegisterComponent<RecordsBoard>();
}

} // namespace Korvane::Velotrix
