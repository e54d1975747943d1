// The save file "GameData.json": writing through an atomic replace, and a reader that is lenient per
// member so that no bad file ever costs the player what they have earned.
#include "data/GameAssets.h"
#include "data/SaveKeeper.h"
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

// Reads members of one JSON object into a record. A bad member is read as the record's default, which
// the next save writes in its place: each is logged and named in the list of replaced members.
class MemberReader {
public:
    MemberReader(const Json& object, std::string_view source, std::vector<std::string>& replaced)
            : object_(object), source_(source), replaced_(replaced) {}

    // The member when present; nullptr (silently) when absent.
    const Json* Member(const char* name) const {
        const auto it = object_.find(name);
        return it == object_.end() ? nullptr : &*it;
    }
    void Read(const char* name, int32_t& out) const {
        const Json* m = Member(name);
        if (!m) return;
        if (auto v = AsInt32(*m))
            out = *v;
        else
            Bad(name, "is not a 32-bit integer", std::to_string(out));
    }
    void Read(const char* name, std::string& out) const {
        const Json* m = Member(name);
        if (!m) return;
        if (m->is_string())
            out = m->get<std::string>();
        else
            Bad(name, "is not a string", "\"" + out + "\"");
    }
    void Read(const char* name, std::vector<std::string>& out) const {
        const Json* m = Member(name);
        if (!m) return;
        if (!m->is_array()) return Bad(name, "is not an array", "an empty list");
        std::vector<std::string> list;
        for (size_t i = 0; i < m->size(); ++i) {
            const Json& e = (*m)[i];
            if (e.is_string())
                list.push_back(e.get<std::string>());
            else
                Dropped(std::string(name) + "[" + std::to_string(i) + "] is not a string; left out");
        }
        out = std::move(list);
    }
    void Read(const char* name, UpgradesDictionary& out) const;

    // A member read as its default: the next save replaces the stored value (a copy is kept first).
    void Bad(std::string_view member, std::string_view what, const std::string& readAs) const {
        Dropped("member \"" + std::string(member) + "\" " + std::string(what) + "; read as " + readAs +
                ", which the next save stores in its place");
    }
    // Something the file held that the record will not carry to the next save.
    void Dropped(const std::string& text) const {
        replaced_.push_back(text);
        Platform::Log::Warning(std::string(source_) + ": " + text);
    }

private:
    const Json& object_;
    std::string_view source_;
    std::vector<std::string>& replaced_;
};

void MemberReader::Read(const char* name, UpgradesDictionary& out) const {
    const Json* m = Member(name);
    if (!m) return;
    if (!m->is_object()) return Bad(name, "is not an object", "no upgrade keys");
    MemberReader inner(*m, source_, replaced_);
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
        Dropped(path + "_keys has " + std::to_string(keyCount) + " entries and " + path + "_values " +
                std::to_string(valueCount) + "; the surplus is left out");
    }
    UpgradesDictionary map;
    for (size_t i = 0; i < std::min(keyCount, valueCount); ++i) {
        const Json& key = (*keys)[i];
        const auto value = AsInt32((*values)[i]);
        if (!key.is_string() || !value) {
            Dropped(path + "entry " + std::to_string(i) + " is not a string key with a 32-bit integer value; left out");
            continue;
        }
        map._keys.push_back(key.get<std::string>());
        map._values.push_back(*value);
    }
    for (const std::string& repeated : map.OnAfterDeserialize()) {
        Dropped(path + "_keys holds \"" + repeated + "\" more than once; the first value is kept");
    }
    out = std::move(map);
}

// A member's JSON value as the file holds it.
template <class T> Json ToJsonValue(T& member) {
    if constexpr (std::is_same_v<T, UpgradesDictionary>) {
        member.OnBeforeSerialize();
        Json upgrades = Json::object();
        upgrades["_keys"] = member._keys;
        upgrades["_values"] = member._values;
        return upgrades;
    } else {
        return Json(member);
    }
}

} // namespace

std::string GameAssets::ToJson(ValuesToSave& v) {
    Json doc = Json::object();
    ValuesToSave::ForEachMember(v, [&doc](const char* name, auto& member) { doc[name] = ToJsonValue(member); });
    // Compact, UTF-8 as it stands; a name that is not valid UTF-8 is written with replacement characters
    // rather than failing the save.
    return doc.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool GameAssets::FromJson(std::string_view text, ValuesToSave& out, std::string_view source, std::string* error,
                          std::vector<std::string>* replaced) {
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
    std::vector<std::string> dropped;
    const MemberReader reader(doc, source, dropped);
    ValuesToSave record;
    ValuesToSave::ForEachMember(record, [&reader](const char* name, auto& member) { reader.Read(name, member); });
    out = std::move(record);
    if (replaced) *replaced = std::move(dropped);
    return true;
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

GameAssets::LoadResult GameAssets::LoadDataFromFile(ValuesToSave& valuesToSave, const fs::path& folder) {
    SaveKeeper keeper(folder);
    return keeper.Load(valuesToSave);
}

SaveKeeper& GameAssets::Keeper() {
    const Platform::Engine* engine = Platform::Engine::TryGet();
    const fs::path folder = engine ? engine->DataDir() : fs::path();
    if (!keeper_ || keeper_->Folder() != folder) keeper_ = std::make_shared<SaveKeeper>(folder);
    return *keeper_;
}

bool GameAssets::SaveProgress() { return Keeper().Save(valuesToSave); }
GameAssets::LoadResult GameAssets::LoadProgress() { return Keeper().Load(valuesToSave); }
void GameAssets::RetryFailedSave() { Keeper().RetryFailedSave(valuesToSave); }

} // namespace Korvane::Velotrix
