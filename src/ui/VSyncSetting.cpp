/*
 * Keeps the vsync choice in the preferences alone: applying it and drawing the button both start
 * from Stored, so there is no second copy to keep in step. A press works out the next choice,
 * writes it, then applies it and redraws the label from what was written.
 */
#include "ui/VSyncSetting.h"

#include "platform/Engine.h"
#include "platform/Log.h"

namespace Korvane::Velotrix {

using Platform::VSyncMode;

namespace {

void ShowOn(const Platform::Ref<Platform::Button>& button) {
    if (!button) return;
    if (auto* text = button->gameObject().GetComponentInChildren<Platform::Text>(true))
        text->text = VSyncSetting::Label(VSyncSetting::Stored());
}

} // namespace

const char* VSyncSetting::Label(VSyncMode mode) {
    switch (mode) {
    case VSyncMode::Off:
        return "VSync: Off";
    case VSyncMode::Adaptive:
        return "VSync: Adaptive";
    case VSyncMode::On:
        break;
    }
    // On leaves the switch to share this return with any value outside the enum.
    return "VSync: On";
}

VSyncMode VSyncSetting::Stored(bool report) {
    Platform::Engine& engine = Platform::Engine::Get();
    const Platform::Preferences& prefs = engine.prefs();
    if (!prefs.HasKey(kKey)) return VSyncMode::On;
    const int stored = prefs.GetInt(kKey);
    // Checked before the cast, so a stored 3 comes back as On and never becomes a VSyncMode.
    if (stored < 0 || stored > 2) {
        if (report)
            Platform::Log::Warning("preferences: VSync " + std::to_string(stored) +
                                   " is no choice (0 off, 1 on, 2 adaptive); on is used");
        return VSyncMode::On;
    }
    const auto mode = static_cast<VSyncMode>(stored);
    return mode == VSyncMode::Adaptive && !engine.quality().HasAdaptiveVSync() ? VSyncMode::On : mode;
}

void VSyncSetting::ApplyStored() {
    Platform::Engine& engine = Platform::Engine::Get();
    if (engine.platform().isMobile) return;
    const VSyncMode mode = Stored(true);
    // A refusal is logged for On and Adaptive only; a refused Off passes silently.
    if (!engine.quality().SetVSyncMode(mode) && mode != VSyncMode::Off)
        Platform::Log::Line(std::string("display: the driver did not take ") + Label(mode) +
                            "; the game keeps to its frame rate itself");
}

void VSyncSetting::Bind(SettingsMenu& page) {
    if (!page.vsyncButton) return;
    ShowOn(page.vsyncButton);
    // The listener captures its own handle, not page, so it doesn't rely on the page record's
    // lifetime.
    const Platform::Ref<Platform::Button> button = page.vsyncButton;
    page.vsyncButton->onClick.AddListener([button] {
        Platform::Engine& engine = Platform::Engine::Get();
        const bool adaptive = engine.quality().HasAdaptiveVSync();
        VSyncMode next = VSyncMode::Off;
        // Without adaptive support a stored 2 reads as On here, so the press stores 0 and replaces
        // the 2.
        switch (Stored()) {
        case VSyncMode::On:
            next = adaptive ? VSyncMode::Adaptive : VSyncMode::Off;
            break;
        case VSyncMode::Adaptive:
            next = VSyncMode::Off;
            break;
        case VSyncMode::Off:
            next = VSyncMode::On;
            break;
        }
        engine.prefs().SetInt(kKey, static_cast<int>(next));
        ApplyStored();
        ShowOn(button);
    });
}

} // namespace Korvane::Velotrix
