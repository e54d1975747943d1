/*
 * Turns kEntries into the engine's action table, in list order because GameAction's constants are
 * positions in that list.
 */
#include "data/GameActions.h"

namespace Korvane::Velotrix {

void GameAction::Register() {
    std::vector<Platform::ActionBinding> table;
    for (const GameActionList::Entry& e : GameActionList::kEntries) {
        Platform::ActionBinding& b = table.emplace_back();
        b.name = e.name;
        // Unused slots of the four are empty views; Mute, for example, binds only M.
        for (std::string_view key : e.keys)
            if (!key.empty()) b.defaultKeys.emplace_back(key);
    }
    Platform::ActionTable::Get().Register(std::move(table));
}

} // namespace Korvane::Velotrix
