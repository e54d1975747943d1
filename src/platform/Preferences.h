// Stored preferences: integers by string key, kept in "preferences.json" in the data folder.
// Owned by the Engine. Every change is written at once (atomically); a broken file is moved aside.
#pragma once
#include <filesystem>
#include <map>
#include <string>

namespace Platform {

class Preferences {
public:
    Preferences() = default; // in memory only, nothing persisted
    explicit Preferences(std::filesystem::path file);

    int GetInt(const std::string& key, int defaultValue = 0) const;
    // Stores the value and writes the file when it changed.
    void SetInt(const std::string& key, int value);
    bool HasKey(const std::string& key) const;
    void DeleteAll();
    const std::filesystem::path& File() const { return file_; }

private:
    void Load();
    void Save() const;

    std::filesystem::path file_;
    std::map<std::string, int> values_;
};

} // namespace Platform
