// GameAction: the game's input actions (driving, pause, confirm and back, mute) and their default keys,
// registered with the engine's action table at start-up. Includes the engine's input header.
// Used by the race and menu controllers and by RegisterGameTypes.
#pragma once
#include "platform/Input.h"

namespace Korvane::Velotrix {

struct GameAction {
    static constexpr Platform::Action Gas{0};
    static constexpr Platform::Action ShiftUp{1};
    static constexpr Platform::Action ShiftDown{2};
    static constexpr Platform::Action Nitro{3};
    static constexpr Platform::Action Pause{4};
    static constexpr Platform::Action Confirm{5};
    static constexpr Platform::Action Back{6};
    static constexpr Platform::Action Mute{7};
    static constexpr int Count = 8;

    // Registers the names ("Gas", "ShiftUp", ...) and default keys above with the engine (once).
    static void Register();
};

} // namespace Korvane::Velotrix
