// Registration of the vehicle subsystem's content types; called once from RegisterGameTypes().
#pragma once

namespace Korvane::Velotrix {
void RegisterVehicleTypes();
} // namespace Korvane::Velotrix
