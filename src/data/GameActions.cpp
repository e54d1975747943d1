#include "data/GameActions.h"

namespace Korvane::Velotrix {

void GameAction::Register() {
    // In the order of the numbers above; keys by physical position, then pad buttons.
    Platform::ActionTable::Get().Register({
        {"Gas", {"W", "Up", "Pad RightTrigger", "Pad A"}},
        {"ShiftUp", {"E", "Pad RightShoulder"}},
        {"ShiftDown", {"Q", "Pad LeftShoulder"}},
        {"Nitro", {"Space", "N", "Pad X"}},
        {"Pause", {"Escape", "P", "Pad Start"}},
        {"Confirm", {"Return"}}, // Pad A already gives gas
        {"Back", {"Backspace", "Pad B"}},
        {"Mute", {"M"}},
    });
}

} // namespace Korvane::Velotrix
