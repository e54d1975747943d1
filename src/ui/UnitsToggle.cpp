/*
 * Flips one stored flag through SpeedUnits: the button's click runs Toggle, which writes the flag
 * first, because Show and the dashboard update both read it back.
 */
#include "ui/UnitsToggle.h"

#include "data/SpeedUnits.h"
#include "platform/Engine.h"
#include "ui/DashboardFaces.h"
#include "ui/UIManager.h"

namespace Korvane::Velotrix {

void UnitsToggle::Fields(Platform::FieldVisitor& v) { Platform::Field(v, "label", label); }

void UnitsToggle::Awake() {
    // The listener keeps this handle instead of a bare this, so a click that finds Get returning
    // null does nothing.
    const Platform::Ref<UnitsToggle> self(this);
    if (auto* button = gameObject().GetComponent<Platform::Button>())
        button->onClick.AddListener([self] {
            if (UnitsToggle* t = self.Get()) t->Toggle();
        });
    Show();
}

void UnitsToggle::Toggle() {
    SpeedUnits::SetMph(!SpeedUnits::Mph());
    Show();
    // The race's settings page has the switch too: its dashboard follows at once.
    if (UIManager* ui = Platform::Engine::Get().FindComponent<UIManager>(true))
        DashboardFaces::ApplyUnits(*ui, SpeedUnits::Mph());
}

void UnitsToggle::Show() {
    if (label) label->text = std::string("Units: ") + SpeedUnits::Name(SpeedUnits::Mph());
}

} // namespace Korvane::Velotrix
