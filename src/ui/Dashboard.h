// Dashboard: one in-race dashboard layout of the race screen (needles, gear label, driving buttons)
// and the windows and scales the car judges and draws against.
// A plain record filled in the UI template. Includes the engine's widget header and the drive model's
// dial. The race controller hands its scales to the cars and draws the player's car's gauges with it
// once a frame; it reads the start window and the buttons; the UI root shows and hides the panel.
#pragma once
#include "platform/Widgets.h"
#include "vehicle/DriveModel.h"

#include <string>

namespace Korvane::Velotrix {

// The windows and scales (perfectStartRange .. minSpeed) are the CarDial the cars read.
struct Dashboard : CarDial {
    std::string name;
    Platform::Ref<Platform::GameObject> mainObject;
    Platform::Ref<Platform::RawImage> nitrometerArrow;
    Platform::Ref<Platform::RawImage> speedometerArrow;
    Platform::Ref<Platform::RawImage> tachometerArrow;
    Platform::Ref<Platform::Text> currentGearText;
    Platform::Ref<Platform::Button> nextGearButton;
    Platform::Ref<Platform::Button> previousGearButton;
    Platform::Ref<Platform::Button> useNitroButton;
    Platform::Ref<Platform::Button> gasButton;

    void Fields(Platform::FieldVisitor& v) {
        Platform::Field(v, "name", name);
        Platform::Field(v, "mainObject", mainObject);
        Platform::Field(v, "nitrometerArrow", nitrometerArrow);
        Platform::Field(v, "speedometerArrow", speedometerArrow);
        Platform::Field(v, "tachometerArrow", tachometerArrow);
        Platform::Field(v, "currentGearText", currentGearText);
        Platform::Field(v, "nextGearButton", nextGearButton);
        Platform::Field(v, "previousGearButton", previousGearButton);
        Platform::Field(v, "useNitroButton", useNitroButton);
        Platform::Field(v, "gasButton", gasButton);
        Platform::Field(v, "perfectStartRange", perfectStartRange);
        Platform::Field(v, "perfectShiftRange", perfectShiftRange);
        Platform::Field(v, "tachometerLimits", tachometerLimits);
        Platform::Field(v, "speedometerLimits", speedometerLimits);
        Platform::Field(v, "nitrometerLimits", nitrometerLimits);
        Platform::Field(v, "maxSpeed", maxSpeed);
        Platform::Field(v, "minSpeed", minSpeed);
    }

    // Show or hide the dashboard's widgets as a whole (the UI root's page switching).
    void ActivateAll();
    void DisableAll();
    // Turns the needles (each that exists) to the angles the player's car left in its gauges.
    void ShowGauges(const CarGauges& gauges);
};

} // namespace Korvane::Velotrix
