// The save file "GameData.json": writing through an atomic replace, and a reader that is lenient per
// member so that no bad file ever costs the player what they have earned.
#include "data/GameAssets.h"
#include "platform/Engine.h"
#include "platform/FileSystem.h"
#include "platform/Log.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

namespace Korvane::Velotrix {

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// The engine's data folder; empty when there is no engine or it persists nothing.
fs::path EngineDataFolder() {
    const Platform::Engine* engine = Platform::Engine::TryGet();
    return engine ? engine->DataDir() : fs::path();
}

// An integer member: a JSON integer, or a whole-valued number in any notation (1000.0, 1e3, as other
// tools and hand edits write them), within the 32-bit range.
std::optional<int32_t> AsInt32(const Json& value) {
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::isfinite(d) && d == std::trunc(d) && d >= double(std::numeric_limits<int32_t>::min()) &&
            d <= double(std::numeric_limits<int32_t>::max()))
            return int32_t(d);
    } else if (value.is_number_unsigned()) {
        const auto u = value.get<uint64_t>();
        if (u <= uint64_t(std::numeric_limits<int32_t>::max())) return int32_t(u);
    } else if (value.is_number_integer()) {
        const auto i = value.get<int64_t>();
        if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max()) return int32_t(i);
    }
    return std::nullopt;
}

// Reads members of one JSON object into a record; a bad member keeps the record's value and is logged.
class MemberReader {
public:
    MemberReader(const Json& object, std::string_view source) : object_(object), source_(source) {}

    // The member when present; nullptr (silently) when absent.
    const Json* Member(const char* name) const {
        const auto it = object_.find(name);
        return it == object_.end() ? nullptr : &*it;
    }
    void Int(const char* name, int32_t& out) const {
        const Json* m = Member(name);
        if (!m) return;
        if (auto v = AsInt32(*m))
            out = *v;
        else
            Bad(name, "is not a 32-bit integer", std::to_string(out));
    }
    void String(const char* name, std::string& out) const {
        const Json* m = Member(name);
        if (!m) return;
        if (m->is_string())
            out = m->get<std::string>();
        else
            Bad(name, "is not a string", "\"" + out + "\"");
    }
    void StringList(const char* name, std::vector<std::string>& out) const {
        const Json* m = Member(name);
        if (!m) return;
        if (!m->is_array()) return Bad(name, "is not an array", "an empty list");
        std::vector<std::string> list;
        for (size_t i = 0; i < m->size(); ++i) {
            const Json& e = (*m)[i];
            if (e.is_string())
                list.push_back(e.get<std::string>());
            else
                Line(std::string(name) + "[" + std::to_string(i) + "] is not a string; skipped");
        }
        out = std::move(list);
    }
    void Dictionary(const char* name, UpgradesDictionary& out) const;

    void Bad(std::string_view member, std::string_view what, const std::string& kept) const {
        Line("member \"" + std::string(member) + "\" " + std::string(what) + "; keeping " + kept);
    }
    void Line(const std::string& text) const { Platform::Log::Warning(std::string(source_) + ": " + text); }

private:
    const Json& object_;
    std::string_view source_;
};

void MemberReader::Dictionary(const char* name, UpgradesDictionary& out) const {
    const Json* m = Member(name);
    if (!m) return;
    if (!m->is_object()) return Bad(name, "is not an object", "no upgrade keys");
    MemberReader inner(*m, source_);
    const Json* keys = inner.Member("_keys");
    const Json* values = inner.Member("_values");
    const std::string path = std::string(name) + ".";
    if (keys && !keys->is_array()) {
        Bad(path + "_keys", "is not an array", "no upgrade keys");
        keys = nullptr;
    }
    if (values && !values->is_array()) {
        Bad(path + "_values", "is not an array", "no upgrade keys");
        values = nullptr;
    }
    const size_t keyCount = keys ? keys->size() : 0;
    const size_t valueCount = values ? values->size() : 0;
    if (keyCount != valueCount) {
        Line(path + "_keys has " + std::to_string(keyCount) + " entries and " + path + "_values " +
             std::to_string(valueCount) + "; the surplus is ignored");
    }
    UpgradesDictionary map;
    for (size_t i = 0; i < std::min(keyCount, valueCount); ++i) {
        const Json& key = (*keys)[i];
        const auto value = AsInt32((*values)[i]);
        if (!key.is_string() || !value) {
            Line(path + "entry " + std::to_string(i) + " is not a string key with a 32-bit integer value; skipped");
            continue;
        }
        map._keys.push_back(key.get<std::string>());
        map._values.push_back(*value);
    }
    for (const std::string& repeated : map.OnAfterDeserialize()) {
        Line(path + "_keys holds \"" + repeated + "\" more than once; the first value is kept");
    }
    out = std::move(map);
}

} // namespace

std::string GameAssets::ToJson(ValuesToSave& v) {
    v.installedUpgrades.OnBeforeSerialize();
    Json upgrades = Json::object();
    upgrades["_keys"] = v.installedUpgrades._keys;
    upgrades["_values"] = v.installedUpgrades._values;
    Json doc = Json::object();
    doc["currentScore"] = v.currentScore;
    doc["currentMoney"] = v.currentMoney;
    doc["currentLevel"] = v.currentLevel;
    doc["selectedCar"] = v.selectedCar;
    doc["currentOpponent"] = v.currentOpponent;
    doc["nickname"] = v.nickname;
    doc["purchasedCars"] = v.purchasedCars;
    doc["installedUpgrades"] = std::move(upgrades);
    // Compact, UTF-8 as it stands; a name that is not valid UTF-8 is written with replacement characters
    // rather than failing the save.
    return doc.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool GameAssets::FromJson(std::string_view text, ValuesToSave& out, std::string_view source, std::string* error) {
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const Json::exception& e) { // parse errors, and numbers too large for a double
        if (error) {
            // Drop the library's "[json.exception...] " tag; keep the position and the reason.
            const std::string what = e.what();
            const size_t tag = what.find("] ");
            *error = tag == std::string::npos ? what : what.substr(tag + 2);
        }
        return false;
    }
    if (!doc.is_object()) {
        if (error) *error = std::string("the top level is ") + doc.type_name() + ", not an object";
        return false;
    }
    const MemberReader reader(doc, source);
    ValuesToSave record;
    reader.Int("currentScore", record.currentScore);
    reader.Int("currentMoney", record.currentMoney);
    reader.Int("currentLevel", record.currentLevel);
    reader.Int("selectedCar", record.selectedCar);
    reader.Int("currentOpponent", record.currentOpponent);
    reader.String("nickname", record.nickname);
    reader.StringList("purchasedCars", record.purchasedCars);
    reader.Dictionary("installedUpgrades", record.installedUpgrades);
    out = std::move(record);
    return true;
}

bool GameAssets::SaveDataToFile(ValuesToSave& valuesToSave) {
    const fs::path folder = EngineDataFolder();
    if (folder.empty()) return false; // a run without a data folder persists nothing
    return SaveDataToFile(valuesToSave, folder);
}

bool GameAssets::SaveDataToFile(ValuesToSave& valuesToSave, const fs::path& folder) {
    const fs::path path = folder / kSaveFileName;
    const Platform::FileResult result = Platform::FileSystem::WriteAtomic(path, ToJson(valuesToSave));
    if (!result.ok) {
        Platform::Log::Warning(path.string() + ": cannot write the save file (" + result.error +
                               "); the progress stays in memory and the next save tries again");
    }
    return result.ok;
}

GameAssets::LoadResult GameAssets::LoadDataFromFile(ValuesToSave& valuesToSave) {
    const fs::path folder = EngineDataFolder();
    if (folder.empty()) return LoadResult::NoFile;
    return LoadDataFromFile(valuesToSave, folder);
}

GameAssets::LoadResult GameAssets::LoadDataFromFile(ValuesToSave& valuesToSave, const fs::path& folder) {
    const fs::path path = folder / kSaveFileName;
    if (!Platform::FileSystem::Exists(path)) return LoadResult::NoFile;
    std::string problem;
    ValuesToSave record;
    const auto text = Platform::FileSystem::ReadWholeFile(path, &problem);
    if (text && FromJson(*text, record, path.string(), &problem)) {
        valuesToSave = std::move(record);
        return LoadResult::Loaded;
    }
    // Keep what is in memory, and move the file out of the way so the next save cannot destroy what the
    // player might still recover from it.
    const fs::path aside = Platform::FileSystem::MoveAside(path);
    const std::string where =
        aside.empty() ? "it could not be moved aside and was left in place" : "moved aside to " + aside.string();
    Platform::Log::Warning(path.string() + ": cannot read the save file (" + problem + "); " + where +
                           "; the progress in memory is kept");
    return LoadResult::Unreadable;
}

} // namespace Korvane::Velotrix
