// Registers the car's component type with the content loader.
#include "vehicle/VehicleTypes.h"

#include "platform/Resources.h"
#include "vehicle/VehicleController.h"

namespace Korvane::Velotrix {

void RegisterVehicleTypes() {
    auto& registry = Platform::TypeRegistry::Get();
    registry.RegisterComponent<VehicleController>();
}

} // namespace Korvane::Velotrix
