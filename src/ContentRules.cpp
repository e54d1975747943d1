#include "ContentRules.h"

#include "garage/MenuManager.h"
#include "platform/Content.h"
#include "ui/PreferenceSwitch.h"
#include "ui/UIManager.h"
#include "vehicle/VehicleController.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <string>

namespace Korvane::Velotrix {

namespace {

using Platform::CheckedContent;
using Platform::ContentError;
using Errors = std::vector<ContentError>;

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }
std::string At(const std::string& list, size_t i) { return list + "[" + std::to_string(i) + "]"; }

// ---------------------------------------------------------------- the garage

// A garage without cars would reset the player's data at every start.
void GarageHasCars(const CheckedContent& content, Errors& errors) {
    for (const auto& [menu, placed] : content.All<MenuManager>())
        if (menu->cars.empty())
            errors.push_back({placed->file, placed->path + ".cars",
                              "the garage has no cars: nothing could be bought, and every start would reset the "
                              "player's data"});
}

// Start draws a scene number from 1 to the count of levelsNames: each entry names the race scene of
// its number in scenes.json (scene 0 is the garage).
void LevelsNameTheRaceScenes(const CheckedContent& content, Errors& errors) {
    const std::vector<std::string>& scenes = content.SceneNames();
    const size_t races = scenes.empty() ? 0 : scenes.size() - 1;
    for (const auto& [menu, placed] : content.All<MenuManager>()) {
        for (size_t i = 0; i < menu->levelsNames.size(); ++i) {
            const std::string& name = menu->levelsNames[i];
            const std::string field = placed->path + "." + At("levelsNames", i);
            if (i + 1 > races) {
                errors.push_back({placed->file, field,
                                  "no race scene number " + std::to_string(i + 1) + " for " + Quoted(name) +
                                      ": scenes.json lists " + std::to_string(races) +
                                      " race scenes after the garage"});
            } else if (scenes[i + 1] != name) {
                errors.push_back({placed->file, field,
                                  Quoted(name) + " is not race scene number " + std::to_string(i + 1) +
                                      ": scenes.json has " + Quoted(scenes[i + 1]) + " there"});
            }
        }
    }
}

// ---------------------------------------------------------------- ids that key stored state

// Refuses every entry of a list whose id an earlier entry has already; id returns "" to skip one.
struct IdList {
    const std::string& file;
    std::string base;  // "Garage.MenuManager."
    const char* list;  // "cars"
    const char* field; // ".vehicleController": where the entry gives its id
    const char* what;  // "carId"
    const char* why;
};
template <class T, class Id>
void RefuseRepeats(const IdList& l, const std::vector<T>& entries, Id&& id, Errors& errors) {
    std::map<std::string, size_t> first;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string key = id(entries[i]);
        if (key.empty()) continue;
        const auto [it, fresh] = first.emplace(key, i);
        if (fresh) continue;
        errors.push_back(
            {l.file, l.base + At(l.list, i) + l.field,
             std::string(l.what) + " " + Quoted(key) + " is already that of " + At(l.list, it->second) + ": " + l.why});
    }
}

// A car's purchase, stage and parameter keys are stored under its carId, so two shop cars with one
// id would share them; opponents are told apart by name, avatars by picture.
void IdsAreUnique(const CheckedContent& content, Errors& errors) {
    for (const auto& [menu, placed] : content.All<MenuManager>()) {
        const std::string& file = placed->file;
        const std::string base = placed->path + ".";
        for (size_t i = 0; i < menu->cars.size(); ++i) {
            const VehicleController* car = menu->cars[i].vehicleController.Get();
            if (car && car->carId.empty())
                errors.push_back({file, base + At("cars", i) + ".vehicleController",
                                  "the car " + Quoted(car->gameObject().name) +
                                      " has no carId: its purchase and upgrades are stored under it"});
        }
        RefuseRepeats(
            IdList{file, base, "cars", ".vehicleController", "carId",
                   "the two cars would share their purchase and upgrades"},
            menu->cars,
            [](const GameHelper::Car& c) { return c.vehicleController ? c.vehicleController->carId : std::string(); },
            errors);
        RefuseRepeats(
            IdList{file, base, "opponentCars", ".name", "name", "each opponent needs a name of its own"},
            menu->opponentCars, [](const GameHelper::Car& c) { return c.name; }, errors);
        RefuseRepeats(
            IdList{file, base, "defaultAvatars", "", "picture", "the profile would offer the same avatar twice"},
            menu->defaultAvatars,
            [](const Platform::AssetRef<Platform::Picture>& p) { return p ? p->name : std::string(); }, errors);
    }
}

// ---------------------------------------------------------------- money and score

// Prices and rewards fit the save file's 32-bit money and score: none below 0 (a negative price pays
// the player for buying, a negative reward takes money for a win), and no reward table whose one
// race could pay more than 32 bits hold, counting every bonus, kShiftBound perfect shifts and a lead
// of kLeadBound units. (The totals saturate all the same; content should never need it.)
constexpr int64_t kShiftBound = 100;
constexpr int64_t kLeadBound = 10000;

void PricesAndRewardsFitTheSave(const CheckedContent& content, Errors& errors) {
    for (const auto& [menu, placed] : content.All<MenuManager>()) {
        const std::string& file = placed->file;
        const std::string base = placed->path + ".";
        auto atLeastZero = [&](const std::string& field, int32_t value, const char* what) {
            if (value < 0)
                errors.push_back({file, base + field, std::string(what) + " below 0 (" + std::to_string(value) + ")"});
        };
        for (size_t i = 0; i < menu->cars.size(); ++i)
            atLeastZero(At("cars", i) + ".price", menu->cars[i].price, "a price");
        const GameHelper::AllUpgradeParameters& u = menu->upgradeParameters;
        const std::pair<const char*, const std::vector<GameHelper::UpgradeParameter>*> stages[] = {
            {"engineUpgrades", &u.engineUpgrades},
            {"turboUpgrades", &u.turboUpgrades},
            {"transmissionUpgrades", &u.transmissionUpgrades},
            {"nitroUpgrades", &u.nitroUpgrades},
            {"weightUpgrades", &u.weightUpgrades}};
        for (const auto& [list, entries] : stages)
            for (size_t i = 0; i < entries->size(); ++i)
                atLeastZero("upgradeParameters." + At(list, i) + ".price", (*entries)[i].price, "a price");
        for (const auto& [table, values] :
             {std::pair{"scoreValues", &*menu->scoreValues}, std::pair{"moneyValues", &*menu->moneyValues}}) {
            const GameHelper::ScoreAndMoneyValues& v = *values;
            const std::pair<const char*, int32_t> rewards[] = {
                {"winRace", v.winRace},     {"loseRace", v.loseRace},         {"perfectStart", v.perfectStart},
                {"goodStart", v.goodStart}, {"perfectShift", v.perfectShift}, {"distanceBonus", v.distanceBonus}};
            for (const auto& [name, value] : rewards) atLeastZero(std::string(table) + "." + name, value, "a reward");
            auto wide = [](int32_t x) { return int64_t(std::max(x, 0)); };
            const int64_t most = std::max(wide(v.winRace), wide(v.loseRace)) +
                                 std::max(wide(v.perfectStart), wide(v.goodStart)) +
                                 kShiftBound * wide(v.perfectShift) + kLeadBound * wide(v.distanceBonus);
            if (most > std::numeric_limits<int32_t>::max())
                errors.push_back({file, base + table,
                                  "one race could pay " + std::to_string(most) +
                                      " (every bonus, 100 perfect shifts, a lead of 10000), more than a 32-bit "
                                      "total holds"});
        }
    }
}

// ---------------------------------------------------------------- the race screen

// A car selects one of the race screen's dashboards by index (the UI template's, which every race
// scene without a UI root of its own places).
void DashboardsExist(const CheckedContent& content, Errors& errors) {
    const Platform::GameObject* uiTemplate = content.Template("UI Manager");
    const UIManager* ui = uiTemplate ? uiTemplate->GetComponentInChildren<UIManager>(true) : nullptr;
    if (!ui) return;
    const size_t count = ui->inGameUI.gameUI.dashboards.size();
    for (const auto& [car, placed] : content.All<VehicleController>()) {
        const int32_t index = car->selectedDashboard;
        if (index >= 0 && static_cast<size_t>(index) < count) continue;
        errors.push_back({placed->file, placed->path + ".selectedDashboard",
                          "no dashboard " + std::to_string(index) + " on the race screen: the UI template has " +
                              std::to_string(count) + " (0 to " + std::to_string(int(count) - 1) + ")"});
    }
}

// A settings switch serves a preference the game knows; a misspelt key would switch nothing.
void SwitchesNameAPreference(const CheckedContent& content, Errors& errors) {
    for (const auto& [sw, placed] : content.All<PreferenceSwitch>()) {
        if (PreferenceSwitch::Find(sw->preference)) continue;
        std::string known;
        for (const PreferenceSwitch::Setting& s : PreferenceSwitch::Settings())
            known += (known.empty() ? "" : ", ") + Quoted(s.key);
        errors.push_back({placed->file, placed->path + ".preference",
                          Quoted(sw->preference) + " is no preference a switch can serve (" + known + ")"});
    }
}

// The rules, in the order their refusals are listed.
const Platform::ContentRule kRules[] = {
    GarageHasCars,   LevelsNameTheRaceScenes, IdsAreUnique, PricesAndRewardsFitTheSave,
    DashboardsExist, SwitchesNameAPreference,
};

} // namespace

void RegisterContentRules() {
    for (const Platform::ContentRule& rule : kRules) Platform::AddContentRule(rule);
}

} // namespace Korvane::Velotrix
