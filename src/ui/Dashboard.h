// Dashboard: one in-race dashboard layout of the race screen (needles, gear label, driving buttons)
// and the windows and scales the car judges and draws against.
// A plain record filled in the UI template. Includes the engine's widget header only.
// Read by the car (needles, gear text, shift window), the race controller (start window, buttons)
// and the UI root (showing and hiding the panel).
#pragma once
#include "platform/Widgets.h"

#include <string>

namespace Korvane::Velotrix {

struct Dashboard {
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
    // Pairs of needle angles in degrees, each authored within -180..180; windows take either order.
    glm::vec2 perfectStartRange{-50.0f, 50.0f};
    glm::vec2 perfectShiftRange{-50.0f, 50.0f};
    glm::vec2 tachometerLimits{-100.0f, 100.0f};  // x: red-line end, y: standstill
    glm::vec2 speedometerLimits{-100.0f, 100.0f}; // x: at maxSpeed, y: at minSpeed
    glm::vec2 nitrometerLimits{-100.0f, 100.0f};  // x: full tank, y: empty tank
    float maxSpeed = 280;                         // speed units at the speedometer's full-scale end
    float minSpeed = 20;                          // speed units at its zero end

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
};

} // namespace Korvane::Velotrix
