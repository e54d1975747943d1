#include "platform/Preferences.h"

#include "platform/FileSystem.h"
#include "platform/Log.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

namespace Platform {

namespace {
// A JSON integer within the 32-bit range. Unsigned numbers are checked as unsigned, so a value above
// the signed 64-bit range (2^64 - 1) is not read back wrapped round to a negative one.
std::optional<int> AsInt32(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        const auto u = value.get<uint64_t>();
        if (u <= uint64_t(std::numeric_limits<int>::max())) return int(u);
    } else if (value.is_number_integer()) {
        const auto i = value.get<int64_t>();
        if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()) return int(i);
    }
    return std::nullopt;
}
} // namespace

Preferences::Preferences(std::filesystem::path file) : file_(std::move(file)) { Load(); }

void Preferences::Load() {
    if (!FileSystem::Exists(file_)) return;
    std::string error;
    auto text = FileSystem::ReadWholeFile(file_, &error);
    if (!text) {
        Log::Warning(file_.string() + ": cannot read preferences (" + error + "); using defaults");
        return;
    }
    nlohmann::json doc;
    std::string problem;
    try {
        doc = nlohmann::json::parse(*text);
        if (!doc.is_object()) problem = std::string("the top level is ") + doc.type_name() + ", not an object";
    } catch (const nlohmann::json::exception& e) { // parse errors, and numbers too large for a double
        const std::string what = e.what();
        const size_t tag = what.find("] ");
        problem = "it does not parse: " + (tag == std::string::npos ? what : what.substr(tag + 2));
    }
    if (!problem.empty()) {
        const auto aside = FileSystem::MoveAside(file_);
        if (aside.empty()) {
            // Writing now would destroy the player's settings for good: this run keeps them in memory.
            unwritable_ = true;
            problem_ = "Settings are not being saved: preferences.json could not be read and is kept as it is";
            Log::Warning(file_.string() + ": " + problem +
                         "; it could not be moved and was left in place; using defaults, and the game runs "
                         "without writing it");
        } else {
            Log::Warning(file_.string() + ": " + problem + "; moved aside to " + aside.string() + "; using defaults");
        }
        return;
    }
    for (const auto& [key, value] : doc.items()) {
        if (const auto v = AsInt32(value)) {
            values_[key] = *v;
        } else {
            Log::Warning(file_.string() + ": preference \"" + key + "\" is not a 32-bit integer; ignored");
        }
    }
}

void Preferences::Save() {
    if (file_.empty()) return;
    if (unwritable_) {
        if (FileSystem::Exists(file_)) return; // the unreadable file stays as it is (said at start)
        unwritable_ = false;                   // the player took it away: the folder is ours again
    }
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values_) doc[key] = value;
    const FileResult r = FileSystem::WriteAtomic(file_, doc.dump(1) + "\n");
    if (!r.ok) {
        Log::Warning(file_.string() + ": cannot write preferences: " + r.error);
        problem_ = "Settings are not being saved: " + r.error;
    } else {
        problem_.clear();
    }
}

int Preferences::GetInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void Preferences::SetInt(const std::string& key, int value) {
    auto [it, inserted] = values_.try_emplace(key, value);
    if (!inserted && it->second == value) return;
    it->second = value;
    Save();
}

bool Preferences::HasKey(const std::string& key) const { return values_.count(key) != 0; }

void Preferences::DeleteAll() {
    values_.clear();
    Save();
}

} // namespace Platform
