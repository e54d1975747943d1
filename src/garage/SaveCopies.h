// SaveCopies: the copies of the save file kept beside it, which the settings page offers to put back.
// A reset keeps "GameData.json.before-reset-N", the loader keeps "GameData.json.repaired-N" of a file it
// had to mend, and a restore keeps the file it replaces as "GameData.json.before-restore-N".
// Owns nothing; reads and writes files in the data folder. Called by MenuManager (settings page).
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Korvane::Velotrix {

class SaveCopies {
public:
    struct Copy {
        std::filesystem::path path;
        std::string kind;   // "before-reset", "repaired" or "before-restore"
        int number = 0;     // the N of its name
        int64_t keptAt = 0; // seconds since 1970 (UTC), when the copy was written
        int32_t money = 0;
        int32_t level = 0; // as stored (the player sees level + 1)
    };

    // The copies beside the save file in a folder that can be read, newest first; a copy that does not
    // read as a save record is left out (and logged).
    static std::vector<Copy> List(const std::filesystem::path& folder);
    // What the page shows: "Before reset 2  |  2026-12-26 05:20  |  $5400  |  Level 4".
    static std::string Label(const Copy& copy);
    // Keeps the current save file as the next "before-restore" copy, then writes the copy's exact bytes
    // over the save file atomically. False (logged) when either step fails: the save file is then as it was.
    static bool Restore(const std::filesystem::path& folder, const Copy& copy);
    // Copies a file to the first free "<file>.<kind>-N"; returns the new path, empty on failure (logged).
    static std::filesystem::path Keep(const std::filesystem::path& file, const std::string& kind);
};

} // namespace Korvane::Velotrix
