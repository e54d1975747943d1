// Registers the car's and the race controller's component types with the content loader.
#include "vehicle/VehicleTypes.h"

#include "platform/Resources.h"
#include "race/GameManager.h"
#include "vehicle/VehicleController.h"

namespace Korvane::Velotrix {

void RegisterVehicleTypes() {
    auto& registry = Platform::TypeRegistry::Get();
    registry.RegisterComponent<VehicleController>();
    registry.RegisterComponent<GameManager>();
}

} // namespace Korvane::Velotrix
