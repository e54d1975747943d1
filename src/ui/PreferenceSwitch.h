// PreferenceSwitch: a settings button that switches an on/off preference and shows it on its label
// ("Ghost: On" / "Ghost: Off", "Units: mph" / "Units: km/h"). The content names the preference and the
// two texts; the game knows what each preference means (its stored form, its default and what follows
// a change at once), so a switch reads exactly as the code that uses the setting. Lives on the button;
// owns nothing. Called by its button's click.
#pragma once
#include "platform/GameObject.h"
#include "platform/Widgets.h"

#include <span>
#include <string>

namespace Korvane::Velotrix {

class PreferenceSwitch final : public Platform::Component {
    VELOTRIX_COMPONENT(PreferenceSwitch)
public:
    std::string preference; // the stored preference's key ("Ghost", "SpeedUnits")
    std::string onText;     // the label while it is on ("Ghost: On")
    std::string offText;
    Platform::Ref<Platform::Text> label;

    // A preference a switch can serve: how it reads and writes as on/off.
    struct Setting {
        const char* key;
        bool (*get)();
        void (*set)(bool on);
    };
    static std::span<const Setting> Settings();
    static const Setting* Find(const std::string& key);

    void Fields(Platform::FieldVisitor& v) override;
    void Awake() override;
    // Switches the stored setting and shows the new one; an unknown preference does nothing.
    void Toggle();
    void Show();
};

} // namespace Korvane::Velotrix
