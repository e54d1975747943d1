/*
 * Passes the save record between memory and the save file, and holds back any write that would
 * destroy data not yet kept elsewhere. Load sets the state that Save later obeys: leftInPlace_
 * blocks writing while the unreadable file exists, and repairText_ must first reach a copy. A
 * failed write raises pending_, which turns the next Load into another save and lets
 * RetryFailedSave act. A successful Save clears pending_ and the notice.
 */
#include "data/SaveKeeper.h"

#include "platform/Engine.h"
#include "platform/FileSystem.h"
#include "platform/Log.h"

#include <cerrno>

namespace Korvane::Velotrix {

namespace fs = std::filesystem;
using Platform::FileSystem;
using Platform::Log;

namespace {
// Why saving fails, as a player reads it.
std::string PlainReason(int errorNumber, const std::string& fallback) {
    // An exhausted quota (EDQUOT) reads as a full disk. Error number 0, used where no system error
    // is known, falls through to the fallback text.
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
        return "the disk is full";
    case EROFS:
    case EACCES:
    case EPERM:
        return "the data folder is read-only";
    default:
        return fallback;
    }
}
} // namespace

bool SaveKeeper::HoldsProgress(const GameAssets::ValuesToSave& record) {
    GameAssets::ValuesToSave fresh;
    fresh.ResetAllData();
    GameAssets::ValuesToSave withoutMap = record;
    withoutMap.installedUpgrades.Clear();
    if (withoutMap != fresh) return true;
    // Stage keys at -1 are what the reset itself adds; anything else was bought or raced for.
    for (const auto& entry : record.installedUpgrades)
        if (entry.second != -1) return true;
    // Reached when every entry is -1 or the map is empty; a stage of 0 already counts as progress.
    return false;
}

GameAssets::LoadResult SaveKeeper::Load(GameAssets::ValuesToSave& slot) {
    using Result = GameAssets::LoadResult;
    if (folder_.empty()) return Result::NoFile;
    const fs::path path = File();
    if (pending_) {
        // The file is older than the record: reading it would bring back what the failed save lost.
        Log::Line(path.string() +
                  ": the progress in memory is newer than the file; saving it again instead of reading");
        // The result is not passed on: Newer is returned even if this save fails too, and pending_
        // then stays set for another try.
        RetryFailedSave(slot);
        return Result::Newer;
    }
    // The file is judged afresh on each read, so an earlier verdict must not go on blocking Save.
    leftInPlace_ = false;
    if (!FileSystem::Exists(path)) return Result::NoFile;
    std::string problem;
    // Parsing fills a separate record, so a failure leaves the caller's slot untouched.
    GameAssets::ValuesToSave record;
    std::vector<std::string> replaced;
    const auto text = FileSystem::ReadWholeFile(path, &problem);
    if (text && GameAssets::FromJson(*text, record, path.string(), &problem, &replaced)) {
        slot = std::move(record);
        if (!replaced.empty()) {
            // Keeps the raw text rather than the parsed record, because the replaced values
            // survive nowhere else once the file is overwritten.
            repairText_ = *text;
            // A failure here does not fail the load: repairText_ stays set, and Save tries the
            // copy again before it writes.
            WriteRepairCopy();
        }
        return Result::Loaded;
    }
    // Keep what is in memory, and move the file out of the way so the next save cannot destroy what the
    // player might still recover from it; if it cannot be moved, it is not written over at all.
    const fs::path aside = FileSystem::MoveAside(path);
    if (aside.empty()) {
        leftInPlace_ = true;
        notice_ = "Progress is not being saved: GameData.json could not be read and is kept as it is";
        Log::Warning(path.string() + ": cannot read the save file (" + problem +
                     "); it could not be moved aside and was left in place; the game runs without writing it");
        return Result::LeftInPlace;
    }
    Log::Warning(path.string() + ": cannot read the save file (" + problem + "); moved aside to " + aside.string() +
                 "; the progress in memory is kept");
    return Result::Unreadable;
}

bool SaveKeeper::WriteRepairCopy() {
    // Nothing is owed, which is the usual case when Save calls this.
    if (!repairText_) return true;
    const fs::path copy = FileSystem::FirstFreeName(File(), ".repaired-");
    const Platform::FileResult r =
        copy.empty() ? Platform::FileResult{false, "no free name", 0} : FileSystem::WriteAtomic(copy, *repairText_);
    if (!r.ok) {
        Log::Warning(File().string() + ": cannot keep a copy of the file as read (" + r.error +
                     "); it is not written over until the copy is kept");
        // Counts as a failed save, so the next Load does not read the file again and
        // RetryFailedSave gets another chance at the copy.
        Failed(r.error, r.errorNumber);
        return false;
    }
    Log::Line(File().string() + ": members were replaced as read; the file as read is kept as " + copy.string());
    // Dropped only after the copy is written, so each repaired text is copied once and a failed
    // attempt can be repeated.
    repairText_.reset();
    return true;
}

// Leaves the record and the file alone; it only records that memory is ahead and words the notice.
void SaveKeeper::Failed(const std::string& reason, int errorNumber) {
    pending_ = true;
    notice_ = "Progress is not being saved: " + PlainReason(errorNumber, reason);
}

bool SaveKeeper::Save(GameAssets::ValuesToSave& record) {
    if (folder_.empty()) return false; // a run without a data folder persists nothing
    const fs::path path = File();
    if (leftInPlace_) {
        if (FileSystem::Exists(path)) {
            Log::Warning(path.string() + ": not saved; the unreadable file was left in place and is not written over");
            return false;
        }
        leftInPlace_ = false; // the player took it away: the folder is ours again
    }
    // Must come before the write below, which replaces the file still holding the original
    // members.
    if (!WriteRepairCopy()) return false;
    const Platform::FileResult r = FileSystem::WriteAtomic(path, GameAssets::ToJson(record));
    if (!r.ok) {
        Log::Warning(path.string() + ": cannot write the save file (" + r.error +
                     "); the progress stays in memory and is saved again at the next scene change and at quit");
        Failed(r.error, r.errorNumber);
        return false;
    }
    if (pending_) Log::Line(path.string() + ": saved again; the progress is in the file");
    pending_ = false;
    // Also removes a line set through SayOnScreen.
    notice_.clear();
    return true;
}

bool SaveKeeper::RetryFailedSave(GameAssets::ValuesToSave& record) {
    if (!pending_) return true;
    return Save(record);
}

bool SaveKeeper::KeepCopyBeforeReset(std::string* why) {
    if (folder_.empty()) return true;
    const fs::path file = File();
    if (!FileSystem::Exists(file) || leftInPlace_) return true; // nothing the reset writes over
    std::string problem;
    const auto text = FileSystem::ReadWholeFile(file, &problem);
    GameAssets::ValuesToSave onDisk;
    if (text && !GameAssets::FromJson(*text, onDisk, file.string(), nullptr)) return true; // the reader moves it
    // A file without progress needs no copy, so repeated resets do not pile up copies.
    if (text && !HoldsProgress(onDisk)) return true;
    const fs::path copy = FileSystem::FirstFreeName(file, ".before-reset-");
    // Starts as a failure carrying the read problem, so an unreadable file and a missing free name
    // both end in the refusal below without a write being tried.
    Platform::FileResult r{false, problem, 0};
    if (text && !copy.empty()) r = FileSystem::WriteAtomic(copy, *text);
    if (!r.ok) {
        const std::string reason = PlainReason(r.errorNumber, r.error.empty() ? "no free name" : r.error);
        Log::Warning(file.string() + ": cannot keep a copy before the reset (" + r.error + "); the data is not reset");
        if (why) *why = reason;
        return false;
    }
    Log::Line(file.string() + ": holds progress; kept a copy as " + copy.string() + " before the reset");
    return true;
}

} // namespace Korvane::Velotrix
