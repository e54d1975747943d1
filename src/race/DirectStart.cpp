#include "race/DirectStart.h"

#include "data/GameAssets.h"
#include "data/PreferenceKeys.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace Korvane::Velotrix {

void PrepareDirectRaceStart(Platform::Engine& engine) {
    // The garage's authored timings (5 s each); a value already stored is kept.
    Platform::Preferences& prefs = engine.prefs();
    for (const char* key : {PreferenceKeys::kStartGameTimer, PreferenceKeys::kFindingOpponentsTimer})
        if (!prefs.HasKey(key)) prefs.SetInt(key, 5);
    auto catalogue = engine.resources().Load<GameAssets>(GameAssets::kTypeName);
    if (!catalogue) return; // the race scene names what is missing itself
    if (GameAssets::LoadDataFromFile(catalogue->valuesToSave) == GameAssets::LoadResult::NoFile)
        Platform::Log::Line("Direct race start: no save file in the data folder; racing with the catalogue's record");
}

} // namespace Korvane::Velotrix
