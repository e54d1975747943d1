#include "race/DirectStart.h"

#include "data/GameAssets.h"
#include "data/PreferenceKeys.h"
#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/FileSystem.h"
#include "platform/Log.h"
#include "vehicle/VehicleController.h" // the car records hold handles to car templates

namespace Korvane::Velotrix {

namespace {

// The garage's controller as its scene file authors it: the first component of that type, looked for
// through the objects and their children.
const nlohmann::json* FindComponentEntry(const nlohmann::json& objects, const std::string& type) {
    if (!objects.is_array()) return nullptr;
    for (const nlohmann::json& object : objects) {
        if (!object.is_object()) continue;
        if (auto components = object.find("components"); components != object.end() && components->is_array())
            for (const nlohmann::json& c : *components)
                if (c.is_object() && c.value("type", "") == type) return &c;
        if (auto children = object.find("children"); children != object.end())
            if (const nlohmann::json* found = FindComponentEntry(*children, type)) return found;
    }
    return nullptr;
}

// The shipped catalogue holds no lists of its own: the garage's controller copies its authored cars,
// opponents, avatars, reward tables and levels into it when it starts a race. Read them as data from
// scene 0's file (the scene is not built), as that hand-over would copy them. A catalogue that lists
// cars of its own keeps its lists.
void TakeTheGaragesLists(Platform::Engine& engine, GameAssets& catalogue) {
    if (!catalogue.carsList.empty() || engine.SceneNames().empty()) return;
    const std::string file = "scenes/" + engine.SceneNames().front() + ".json";
    std::string why;
    const auto text = Platform::FileSystem::ReadWholeFile(engine.resources().ContentDir() / file, &why);
    const nlohmann::json doc = text ? Platform::ParseContentJson(*text, &why) : nlohmann::json();
    const nlohmann::json* menu = nullptr;
    if (doc.is_object() && doc.contains("objects")) menu = FindComponentEntry(doc["objects"], "MenuManager");
    if (!menu) return; // the race names what is missing itself
    // The garage's field names, each into its list of the catalogue; a list the garage leaves out
    // keeps the garage's own default.
    nlohmann::json lists = nlohmann::json::object();
    catalogue.randomOpponents = true;
    for (const char* field :
         {"cars", "opponentCars", "randomOpponents", "defaultAvatars", "scoreValues", "moneyValues", "levels"})
        if (menu->contains(field)) lists[field] = (*menu)[field];
    Platform::ContentLoader loader(engine.resources(), file, engine.resources().Errors());
    loader.LoadFields(
        lists,
        [&catalogue](Platform::FieldVisitor& v) {
            Platform::Field(v, "cars", catalogue.carsList);
            Platform::Field(v, "opponentCars", catalogue.opponentCarsList);
            Platform::Field(v, "randomOpponents", catalogue.randomOpponents);
            Platform::Field(v, "defaultAvatars", catalogue.avatarsList);
            Platform::Field(v, "scoreValues", catalogue.scoreValues);
            Platform::Field(v, "moneyValues", catalogue.moneyValues);
            Platform::Field(v, "levels", catalogue.levels);
        },
        "MenuManager");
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
