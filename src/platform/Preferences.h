// Stored preferences: integers by string key, kept in "preferences.json" in the data folder.
// Owned by the Engine. Every change is written at once (atomically); a broken file is moved aside, or,
// when it cannot be moved, left alone and not written for the rest of the run.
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
    const std::map<std::string, int>& Values() const { return values_; }
    void DeleteAll();
    const std::filesystem::path& File() const { return file_; }
    // One line for the screen while the file is not being written (unreadable and left in place, or a
    // failed write); empty when all is well.
    const std::string& Problem() const { return problem_; }

private:
    void Load();
    void Save();

    std::filesystem::path file_;
    std::map<std::string, int> values_;
    bool unwritable_ = false; // an unreadable file that could not be moved aside: never written over
    std::string problem_;
};

} // namespace Platform
