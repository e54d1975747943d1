// UnitsToggle: the settings page's switch between km/h and mph ("Units: km/h" / "Units: mph"), kept
// as the preference "SpeedUnits". Lives on the button; owns nothing. The slip, the records and the car
// shop read the setting when they write a speed; the dashboard's speedometers are switched at once.
#pragma once
#include "platform/GameObject.h"
#include "platform/Widgets.h"

namespace Korvane::Velotrix {

class UnitsToggle final : public Platform::Component {
    VELOTRIX_COMPONENT(UnitsToggle)
public:
    Platform::Ref<Platform::Text> label;

    void Fields(Platform::FieldVisitor& v) override;
    void Awake() override;
    // Switches the stored units and shows the new ones.
    void Toggle();
    void Show();
};

} // namespace Korvane::Velotrix
