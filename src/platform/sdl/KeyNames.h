// Names of physical keys and pad buttons as the binding table knows them ("W", "Up", "Space",
// "Pad A", "Pad RightTrigger"). Keys are named by scancode, so a binding follows the key's position
// on the keyboard whatever the layout. Used by the SDL backend's event pump and by its tests.
#pragma once
#include <SDL.h>

#include <string>

namespace Platform::SdlKeys {

// The name of the key at a physical position ("W", "LeftShift"); empty for scancodes SDL has no
// name for.
std::string ScancodeName(SDL_Scancode code);
// "Pad A", "Pad LeftShoulder", ...; empty for unknown buttons.
std::string PadButtonName(SDL_GameControllerButton button);
// "Pad LeftTrigger" / "Pad RightTrigger"; empty for the stick axes.
std::string PadTriggerName(SDL_GameControllerAxis axis);

// A trigger counts as pressed above kTriggerDown and as released again below kTriggerUp, so a
// trigger resting near the threshold does not chatter.
constexpr int kTriggerDown = 16000;
constexpr int kTriggerUp = 8000;

} // namespace Platform::SdlKeys
