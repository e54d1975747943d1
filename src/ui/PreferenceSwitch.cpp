/*
 * Ties a button to one stored on/off preference through a table that pairs each key with a getter
 * and a setter. Awake hooks the button's click to Toggle and draws the label; Toggle has the
 * setter store the opposite of what the getter returns, then redraws. The on/off state is not kept
 * in the component: it is read through the getter each time.
 */
#include "ui/PreferenceSwitch.h"

#include "data/SpeedUnits.h"
#include "platform/Engine.h"
#include "race/GhostCar.h"
#include "ui/DashboardFaces.h"
#include "ui/UIManager.h"

namespace Korvane::Velotrix {

namespace {

void SetMph(bool mph) {
    SpeedUnits::SetMph(mph);
    // The race's settings page has the switch too: its dashboard follows at once.
    if (UIManager* ui = Platform::Engine::Get().FindComponent<UIManager>(true)) DashboardFaces::ApplyUnits(*ui, mph);
}

const PreferenceSwitch::Setting kSettings[] = {
    {GhostCar::kPreferenceKey, GhostCar::Enabled, GhostCar::SetEnabled},
    {SpeedUnits::kPreferenceKey, SpeedUnits::Mph, SetMph},
};

} // namespace

std::span<const PreferenceSwitch::Setting> PreferenceSwitch::Settings() { return kSettings; }

const PreferenceSwitch::Setting* PreferenceSwitch::Find(const std::string& key) {
    for (const Setting& s : kSettings)
        if (key == s.key) return &s;
    return nullptr;
}

void PreferenceSwitch::Fields(Platform::FieldVisitor& v) {
    Platform::Field(v, "preference", preference);
    Platform::Field(v, "onText", onText);
    Platform::Field(v, "offText", offText);
    Platform::Field(v, "label", label);
}

void PreferenceSwitch::Awake() {
    // The listener captures a handle instead of this, so a click that arrives after the switch is
    // gone finds null and does nothing.
    const Platform::Ref<PreferenceSwitch> self(this);
    if (auto* button = gameObject().GetComponent<Platform::Button>())
        button->onClick.AddListener([self] {
            if (PreferenceSwitch* s = self.Get()) s->Toggle();
        });
    Show();
}

void PreferenceSwitch::Toggle() {
    const Setting* setting = Find(preference);
    if (!setting) return;
    setting->set(!setting->get());
    Show();
}

void PreferenceSwitch::Show() {
    const Setting* setting = Find(preference);
    // With an unknown key the label keeps the text it already has.
    if (label && setting) label->text = setting->get() ? onText : offText;
}

} // namespace Korvane::Velotrix
