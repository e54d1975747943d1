// SaveKeeper: the guard between the player's progress and "GameData.json". It decides when the file
// may be written: never over a file that could not be read nor moved aside, never over a file whose
// members the reader had to replace before a copy of it is kept, and again after a failed save, at the
// next scene change and at quit. It keeps the copy before a data reset and the one line the screen
// shows while progress is not being saved.
// Includes the save record (GameAssets) and the engine's file system. Owned by the catalogue
// (GameAssets); called by the garage and race controllers through it.
#pragma once
#include "data/GameAssets.h"

#include <filesystem>
#include <optional>
#include <string>

namespace Korvane::Velotrix {

class SaveKeeper {
public:
    SaveKeeper() = default; // no folder: nothing is read or written
    explicit SaveKeeper(std::filesystem::path folder) : folder_(std::move(folder)) {}

    const std::filesystem::path& Folder() const { return folder_; }
    std::filesystem::path File() const { return folder_ / GameAssets::kSaveFileName; }

    // Replaces the slot with the file's record. After a failed save the slot is newer than the file:
    // then it is saved again instead of read. A file whose members were replaced is copied to
    // "GameData.json.repaired-N" before anything writes over it.
    GameAssets::LoadResult Load(GameAssets::ValuesToSave& slot);
    // Writes the record when the file may be written; false (logged, and shown by Notice) otherwise.
    bool Save(GameAssets::ValuesToSave& record);
    // Writes the record again when the last save failed (a scene change, quit); true when all is saved.
    bool RetryFailedSave(GameAssets::ValuesToSave& record);
    // Before a data reset writes over a file that holds progress: a copy "GameData.json.before-reset-N"
    // written as the save is. False, with the reason in why, when the copy was needed and not written:
    // the reset must then not happen.
    bool KeepCopyBeforeReset(std::string* why);

    // True while the record in memory holds progress the file does not.
    bool SavePending() const { return pending_; }
    // One short line for the screen while progress is not being saved; empty when all is well.
    const std::string& Notice() const { return notice_; }
    // Shows a line about the player's data (a refused reset) until the next save succeeds.
    void SayOnScreen(std::string line) { notice_ = std::move(line); }

    // True when a record differs from a new player's in anything a reset would lose.
    static bool HoldsProgress(const GameAssets::ValuesToSave& record);

private:
    bool WriteRepairCopy();
    void Failed(const std::string& reason, int errorNumber);

    std::filesystem::path folder_;
    bool leftInPlace_ = false;              // an unreadable file that could not be moved aside
    std::optional<std::string> repairText_; // a repaired file as read, until its copy is written
    bool pending_ = false;
    std::string notice_;
};

} // namespace Korvane::Velotrix
