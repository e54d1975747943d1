// GameAction: the game's input actions (driving, pause, confirm and back, mute) and their default keys,
// registered with the engine's action table at start-up. Includes the engine's input header.
// Used by the race and menu controllers and by RegisterGameTypes.
#pragma once
#include "platform/Input.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace Korvane::Velotrix {

namespace GameActionList {
struct Entry {
    std::string_view name;                // as bindings.json writes it
    std::array<std::string_view, 4> keys; // keys by physical position, then pad buttons; empty: none
    std::string_view label;               // as the controls page shows it
};
// The one list of the actions: an action's number is its place here.
inline constexpr Entry kEntries[] = {
    {"Gas", {"W", "Up", "Pad RightTrigger", "Pad A"}, "Gas"},
    {"ShiftUp", {"E", "Pad RightShoulder"}, "Shift up"},
    {"ShiftDown", {"Q", "Pad LeftShoulder"}, "Shift down"},
    {"Nitro", {"Space", "N", "Pad X"}, "Nitro"},
    {"Pause", {"Escape", "P", "Pad Start"}, "Pause"},
    {"Confirm", {"Return"}, "Confirm"}, // Pad A already gives gas
    {"Back", {"Backspace", "Pad B"}, "Back"},
    {"Mute", {"M"}, "Mute"},
    {"Camera", {"C", "Pad Y"}, "Replay camera"}, // a replay's race camera or side view
};
// The number of the action of that name; a name not in the list does not compile.
consteval Platform::Action Named(std::string_view name) {
    for (size_t i = 0; i < std::size(kEntries); ++i)
        if (kEntries[i].name == name) return Platform::Action(int(i));
    throw "no game action of that name";
}
} // namespace GameActionList

struct GameAction {
    static constexpr Platform::Action Gas = GameActionList::Named("Gas");
    static constexpr Platform::Action ShiftUp = GameActionList::Named("ShiftUp");
    static constexpr Platform::Action ShiftDown = GameActionList::Named("ShiftDown");
    static constexpr Platform::Action Nitro = GameActionList::Named("Nitro");
    static constexpr Platform::Action Pause = GameActionList::Named("Pause");
    static constexpr Platform::Action Confirm = GameActionList::Named("Confirm");
    static constexpr Platform::Action Back = GameActionList::Named("Back");
    static constexpr Platform::Action Mute = GameActionList::Named("Mute");
    static constexpr Platform::Action Camera = GameActionList::Named("Camera");
    static constexpr int Count = int(std::size(GameActionList::kEntries));

    // Registers the list's names and default keys with the engine.
    static void Register();
};

} // namespace Korvane::Velotrix
