/*
 * Turns a dashboard's needles to the angles held in a car's gauges, and switches its widgets on
 * and off through PanelSwitch steps that look them up in Fields().
 */
#include "ui/Dashboard.h"

#include "ui/PanelSwitch.h"

namespace Korvane::Velotrix {

using Platform::Button;
using Platform::RawImage;
using Platform::Text;
using namespace PanelSwitch;

namespace {
// Absolute rotation with Euler angles (0, 0, angle): a turn about the screen normal only.
void TurnNeedle(RawImage& needle, float angle) {
    Platform::Transform& t = needle.transform();
    const glm::quat world = glm::angleAxis(glm::radians(angle), glm::vec3(0.0f, 0.0f, 1.0f));
    // With unturned parents the local and world rotations are equal, so the parents need not be
    // taken into account.
    if (t.ParentIsUnturned())
        t.SetLocalRotation(glm::normalize(world)); // what SetRotation writes under unturned parents
    else
        t.SetRotation(world);
}
} // namespace

void Dashboard::ShowGauges(const CarGauges& gauges) {
    // A gauge not marked as set leaves its needle at the last angle.
    if (gauges.tachometerSet && tachometerArrow) TurnNeedle(*tachometerArrow, gauges.tachometer);
    if (gauges.speedometerSet && speedometerArrow) TurnNeedle(*speedometerArrow, gauges.speedometer);
    if (gauges.nitroSet && nitrometerArrow) TurnNeedle(*nitrometerArrow, gauges.nitro);
}

void Dashboard::ActivateAll() {
    Apply(*this, Act::Show, {Path("mainObject"), Kind<Button>(), Kind<Text>(), Kind<RawImage>()});
}

void Dashboard::DisableAll() {
    // Hiding leaves the ancestors of these widgets as they are, whereas Show above also activates
    // them.
    Apply(*this, Act::Hide, {Path("mainObject"), Kind<RawImage>(), Kind<Button>(), Kind<Text>()});
}

} // namespace Korvane::Velotrix
