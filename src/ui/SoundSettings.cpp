/*
 * Keeps the player's sound mix in the preferences and drives the audio listener from there. The
 * controls do not touch the listener themselves: a slider or the mute button stores its new value,
 * then ApplyStored reads the whole mix back and applies it. Bind fills the controls from the same
 * stored values.
 */
#include "ui/SoundSettings.h"

#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Log.h"

#include <algorithm>

namespace Korvane::Velotrix {

namespace {

// A stored volume in per cent: 100 when absent, clamped into 0..100 when hand-edited out of it.
int StoredVolume(const char* key, bool report = false) {
    const Platform::Preferences& prefs = Platform::Engine::Get().prefs();
    if (!prefs.HasKey(key)) return 100;
    const int stored = prefs.GetInt(key);
    const int v = std::clamp(stored, 0, 100);
    // Only ApplyStored asks for the report, so filling the sliders logs nothing. A stored 140
    // gives 100 here, but the preference itself is not rewritten.
    if (v != stored && report)
        Platform::Log::Warning(std::string("preferences: ") + key + " " + std::to_string(stored) +
                               " is outside 0..100; " + std::to_string(v) + " is used");
    return v;
}

bool StoredMute() {
    const Platform::Preferences& prefs = Platform::Engine::Get().prefs();
    return prefs.HasKey(SoundSettings::kMuteKey) && prefs.GetInt(SoundSettings::kMuteKey) != 0;
}

void ShowMute(SoundControls* controls) {
    if (controls && controls->muteText) controls->muteText->text = StoredMute() ? "Sound: Muted" : "Sound: On";
}

void BindSlider(Platform::Slider* slider, const char* key) {
    if (!slider) return;
    slider->minValue = 0;
    slider->maxValue = 100;
    slider->ShowValue(static_cast<float>(StoredVolume(key)));
    // The key is captured as a bare pointer, so it must outlive the slider; the callers pass
    // static constants.
    slider->onValueChanged.AddListener([key](float value) {
        // Adding a half before the cast rounds to the nearest per cent: 49.6 becomes 50.1 and is
        // stored as 50.
        Platform::Engine::Get().prefs().SetInt(key, static_cast<int>(value + 0.5f));
        SoundSettings::ApplyStored();
    });
}

} // namespace

void SoundSettings::ApplyStored() {
    // The listener takes fractions, so a stored 80 becomes 0.8.
    Platform::AudioListener::volume = static_cast<float>(StoredVolume(kMasterKey, true)) / 100.0f;
    Platform::AudioListener::engineVolume = static_cast<float>(StoredVolume(kEngineKey, true)) / 100.0f;
    Platform::AudioListener::effectsVolume = static_cast<float>(StoredVolume(kEffectsKey, true)) / 100.0f;
    Platform::AudioListener::mute = StoredMute();
}

void SoundSettings::Bind(SoundControls& controls) {
    BindSlider(controls.masterVolume.Get(), kMasterKey);
    BindSlider(controls.engineVolume.Get(), kEngineKey);
    BindSlider(controls.effectsVolume.Get(), kEffectsKey);
    ShowMute(&controls);
    if (controls.muteButton) {
        SoundControls* page = &controls;
        const Platform::Ref<Platform::Button> button = controls.muteButton;
        controls.muteButton->onClick.AddListener([page, button] {
            if (button) ToggleMute(page); // the page lives as long as its button
        });
    }
}

void SoundSettings::ToggleMute(SoundControls* controls) {
    // Any stored value other than 0 counts as muted, so a 5 toggles to 0.
    Platform::Engine::Get().prefs().SetInt(kMuteKey, StoredMute() ? 0 : 1);
    ApplyStored();
    ShowMute(controls);
}

} // namespace Korvane::Velotrix
