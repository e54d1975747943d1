// GhostToggle: the settings page's switch for the ghost of the best run in races ("Ghost: On" /
// "Ghost: Off"), kept as the preference "Ghost" (on unless set to 0). Lives on the button; owns
// nothing. The race reads the setting when it places the cars.
#pragma once
#include "platform/GameObject.h"
#include "platform/Widgets.h"

namespace Korvane::Velotrix {

class GhostToggle final : public Platform::Component {
    VELOTRIX_COMPONENT(GhostToggle)
public:
    Platform::Ref<Platform::Text> label;

    void Fields(Platform::FieldVisitor& v) override;
    void Awake() override;
    // Switches the stored setting and shows the new one.
    void Toggle();
    void Show();
};

} // namespace Korvane::Velotrix
