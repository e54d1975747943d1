#include "race/DirectStart.h"

#include "data/GameAssets.h"
#include "data/PreferenceKeys.h"
#include "garage/MenuManager.h"
#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Scene.h"

namespace Korvane::Velotrix {

namespace {

// The shipped catalogue holds no lists of its own: the garage's MenuManager copies its authored cars,
// opponents, avatars, reward tables and levels into it when it starts a race. Read them from scene 0's
// file, built aside and never started, as that hand-over would. A catalogue that lists cars of its
// own keeps its lists.
void TakeTheGaragesLists(Platform::Engine& engine, GameAssets& catalogue) {
    if (!catalogue.carsList.empty() || engine.SceneNames().empty()) return;
    const std::string& name = engine.SceneNames().front();
    Platform::Scene garage(name, 0);
    if (!Platform::LoadSceneContent(engine.resources(), name, garage)) return;
    const MenuManager* menu = garage.FindComponent<MenuManager>(true);
    if (!menu) return; // the race names what is missing itself
    catalogue.carsList = menu->cars;
    catalogue.opponentCarsList = menu->opponentCars;
    catalogue.randomOpponents = menu->randomOpponents;
    catalogue.avatarsList = menu->defaultAvatars;
    catalogue.scoreValues = menu->scoreValues;
    catalogue.moneyValues = menu->moneyValues;
    catalogue.levels = menu->levels;
}

} // namespace

void PrepareDirectRaceStart(Platform::Engine& engine) {
    // The garage's authored timings (5 s each); a value already stored is kept.
    Platform::Preferences& prefs = engine.prefs();
    for (const char* key : {PreferenceKeys::kStartGameTimer, PreferenceKeys::kFindingOpponentsTimer})
        if (!prefs.HasKey(key)) prefs.SetInt(key, 5);
    auto catalogue = engine.resources().Load<GameAssets>(GameAssets::kTypeName);
    if (!catalogue) return; // the race scene names what is missing itself
    TakeTheGaragesLists(engine, *catalogue);
    if (catalogue->LoadProgress() == GameAssets::LoadResult::NoFile)
        Platform::Log::Line("Direct race start: no save file in the data folder; racing with the catalogue's record");
}

} // namespace Korvane::Velotrix
