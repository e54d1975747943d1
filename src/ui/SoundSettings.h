// SoundSettings: the player's mix as stored preferences (master, engine and effects volume in whole
// per cent, and mute), applied to the audio listener, and the settings page's sound controls that
// change it. Owns nothing; the values live in the preferences and in AudioListener.
// Includes the panel records. Called by UIManager's settings set-up (every scene start) and its M key.
#pragma once
#include "ui/UIPanels.h"

namespace Korvane::Velotrix {

struct SoundSettings {
    static constexpr const char* kMasterKey = "MasterVolume";
    static constexpr const char* kEngineKey = "EngineVolume";
    static constexpr const char* kEffectsKey = "EffectsVolume";
    static constexpr const char* kMuteKey = "SoundMuted";

    // Reads the stored mix (a volume outside 0..100 is clamped, with a log line; an absent one is 100)
    // and applies it.
    static void ApplyStored();
    // Shows the stored mix on the page's controls and binds them to store and apply what they change.
    static void Bind(SoundControls& controls);
    // Mute on or off (the M key and the page's switch); stored and applied at once.
    static void ToggleMute(SoundControls* controls);
};

} // namespace Korvane::Velotrix
