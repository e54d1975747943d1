// Showroom: the kind of scene controller under which cars are shown, not driven. The garage's
// controller (MenuManager) derives from it; a car looks for one by type when it starts and, when
// there is one, stays inert and silent. Lives here so the car needs nothing from the garage.
// Includes nothing. Used by VehicleController and the garage's controller.
#pragma once

namespace Korvane::Velotrix {

class Showroom {
public:
    virtual ~Showroom() = default;
};

} // namespace Korvane::Velotrix
