#include "platform/Preferences.h"

#include "platform/FileSystem.h"
#include "platform/Log.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace Platform {

Preferences::Preferences(std::filesystem::path file) : file_(std::move(file)) { Load(); }

void Preferences::Load() {
    if (!FileSystem::Exists(file_)) return;
    std::string error;
    auto text = FileSystem::ReadWholeFile(file_, &error);
    if (!text) {
        Log::Warning(file_.string() + ": cannot read preferences (" + error + "); using defaults");
        return;
    }
    nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        const auto aside = FileSystem::MoveAside(file_);
        Log::Warning(file_.string() + ": preferences file is not a JSON object; moved aside to " +
                     aside.string() + ", using defaults");
        return;
    }
    for (const auto& [key, value] : doc.items()) {
        if (value.is_number_integer() && value.get<int64_t>() >= std::numeric_limits<int>::min() &&
            value.get<int64_t>() <= std::numeric_limits<int>::max()) {
            values_[key] = value.get<int>();
        } else {
            Log::Warning(file_.string() + ": preference \"" + key + "\" is not a 32-bit integer; ignored");
        }
    }
}

void Preferences::Save() const {
    if (file_.empty()) return;
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values_) doc[key] = value;
    const FileResult r = FileSystem::WriteAtomic(file_, doc.dump(1) + "\n");
    if (!r.ok) Log::Warning(file_.string() + ": cannot write preferences: " + r.error);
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

void Preferences::DeleteKey(const std::string& key) {
    if (values_.erase(key)) Save();
}

void Preferences::DeleteAll() {
    values_.clear();
    Save();
}

} // namespace Platform
