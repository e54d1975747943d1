/*
 * Picks one line per frame, the save keeper's notice before the preferences' problem, and writes
 * it to the text widget on the same object only when it differs.
 */
#include "ui/SaveNotice.h"

#include "data/GameAssets.h"
#include "data/SaveKeeper.h"
#include "platform/Engine.h"
#include "platform/Widgets.h"

namespace Korvane::Velotrix {

void SaveNotice::Awake() { gameAssets_ = Platform::Engine::Get().resources().Load<GameAssets>(GameAssets::kTypeName); }

void SaveNotice::Update() {
    auto* label = gameObject().GetComponent<Platform::Text>();
    if (!label) return;
    const std::string* line = nullptr;
    if (gameAssets_ && !gameAssets_->Keeper().Notice().empty()) line = &gameAssets_->Keeper().Notice();
    const std::string& prefs = Platform::Engine::Get().prefs().Problem();
    if (!line && !prefs.empty()) line = &prefs;
    // A named string, not a literal, lets shown refer to either choice without a copy.
    static const std::string kNothing;
    const std::string& shown = line ? *line : kNothing;
    if (label->text != shown) label->text = shown;
}

} // namespace Korvane::Velotrix
