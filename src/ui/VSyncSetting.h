// VSyncSetting: the player's vertical-sync choice ("VSync" in the preferences: 0 off, 1 on, 2 adaptive;
// on when absent) applied to the quality service, and the settings page's button that shows it and
// takes the next choice (On, Adaptive where the driver has it, Off). With vsync off, or refused by
// the driver, the loop keeps to the target frame rate as always. Owns nothing.
// Includes the panel records. Called by UIManager's settings set-up, after the quality (every scene start).
#pragma once
#include "platform/Display.h"
#include "ui/UIPanels.h"

namespace Korvane::Velotrix {

struct VSyncSetting {
    static constexpr const char* kKey = "VSync";

    // The stored choice (an unknown value reads as on, with a log line); adaptive where the driver
    // lacks it is on, while the stored value stays for a machine that has it.
    static Platform::VSyncMode Stored(bool report = false);
    // Applies the stored choice.
    static void ApplyStored();
    // Shows the choice on the page's button and binds it to take the next one.
    static void Bind(SettingsMenu& page);
    static const char* Label(Platform::VSyncMode mode);
};

} // namespace Korvane::Velotrix
