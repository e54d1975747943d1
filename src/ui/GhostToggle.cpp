/*
 * Flips the stored ghost setting on a click and words the label from GhostCar's answer, keeping no
 * copy here.
 */
#include "ui/GhostToggle.h"

#include "race/GhostCar.h"

namespace Korvane::Velotrix {

void GhostToggle::Fields(Platform::FieldVisitor& v) { Platform::Field(v, "label", label); }

void GhostToggle::Awake() {
    // The listener holds a Ref and checks it at each click, so it needn't rely on this component
    // still existing.
    const Platform::Ref<GhostToggle> self(this);
    if (auto* button = gameObject().GetComponent<Platform::Button>())
        button->onClick.AddListener([self] {
            if (GhostToggle* t = self.Get()) t->Toggle();
        });
    Show();
}

void GhostToggle::Toggle() {
    GhostCar::SetEnabled(!GhostCar::Enabled());
    Show();
}

void GhostToggle::Show() {
    if (label) label->text = GhostCar::Enabled() ? "Ghost: On" : "Ghost: Off";
}

} // namespace Korvane::Velotrix
