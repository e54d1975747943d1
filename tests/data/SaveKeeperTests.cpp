// The save keeper: what may write over the player's file, and what happens when the disk fails at
// each system call of a save, a copy and a move-aside.
#include "DataTestSupport.h"
#include "data/SaveKeeper.h"
#include "platform/FileSystem.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

using namespace Korvane::Velotrix;
using namespace DataTest;
using Platform::FileSystem;

namespace {

ValuesToSave Player(int32_t score) {
    ValuesToSave v;
    v.ResetAllData();
    v.currentScore = score;
    v.nickname = "Ana";
    v.installedUpgrades.Set("gtengineStage", 1);
    return v;
}

std::string Text(ValuesToSave v) { return GameAssets::ToJson(v); }

// Every file of the folder but the save file itself, with its bytes.
std::map<std::string, std::string> Others(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename() != GameAssets::kSaveFileName) files[e.path().filename().string()] = ReadBytes(e.path());
    return files;
}

struct FaultedError {
    int error;
    const char* onScreen; // what the notice says about it
};
const FaultedError kErrors[] = {
    {ENOSPC, "the disk is full"}, {EIO, "Input/output error"}, {EROFS, "the data folder is read-only"}};

} // namespace

// A save fails at each of its system calls in turn: the file then holds the old or (when only the
// folder's sync failed) the new record, never a part; the screen says why; the next save stores it.
TEST(WriteFaults, EveryStepOfASave) {
    for (const FaultedError& e : kErrors) {
        for (int step = 0;; ++step) {
            SCOPED_TRACE("errno " + std::to_string(e.error) + " at call " + std::to_string(step));
            TempDir dir;
            const std::string before = Text(Player(10));
            WriteBytes(dir.SaveFile(), before);
            SaveKeeper keeper(dir.path);
            ValuesToSave record = Player(20);
            Platform::LogCapture log;
            FileSystem::InjectFault(step, e.error);
            const bool saved = keeper.Save(record);
            const bool met = !FileSystem::FaultPending();
            FileSystem::ClearFault();
            if (!met) {
                EXPECT_TRUE(saved);
                break; // past the last system call of a save
            }
            EXPECT_FALSE(saved);
            const std::string now = ReadBytes(dir.SaveFile());
            EXPECT_TRUE(now == before || now == Text(Player(20))) << now;
            EXPECT_TRUE(Others(dir.path).empty()) << "a temporary file was left behind";
            EXPECT_TRUE(keeper.SavePending());
            EXPECT_NE(keeper.Notice().find(e.onScreen), std::string::npos) << keeper.Notice();
            EXPECT_TRUE(log.Contains(dir.SaveFile().string() + ": cannot write the save file")) << log.Text();
            // Back in the garage the older file is not read over the newer record: it is saved again.
            ValuesToSave slot = record;
            EXPECT_EQ(keeper.Load(slot), GameAssets::LoadResult::Newer);
            EXPECT_EQ(slot, record);
            EXPECT_EQ(ReadBytes(dir.SaveFile()), Text(Player(20)));
            EXPECT_EQ(keeper.Notice(), "");
        }
    }
}

namespace {
// An operation that keeps a copy of the file, and what its copy is called.
struct CopyCase {
    const char* name;
    std::string file;                           // the save file as it is on disk
    std::function<bool(SaveKeeper&)> operation; // false: the operation says it did not happen
    std::function<bool(SaveKeeper&)> retry;     // with the disk back: true when it went through
    const char* copyName;
};

ValuesToSave loaded;

const CopyCase kCopies[] = {
    // The reader replaced a member: the file as read is kept before anything writes over it.
    {"repair",
     R"({"currentScore":"5000000","currentMoney":70,"nickname":"Ana","installedUpgrades":{"_keys":["a"],"_values":[1]}})",
     [](SaveKeeper& k) {
         loaded = {};
         k.Load(loaded);
         return k.Save(loaded);
     },
     [](SaveKeeper& k) { return k.RetryFailedSave(loaded); }, "GameData.json.repaired-1"},
    // A reset keeps the progress it is about to replace.
    {"reset", Text(Player(30)), [](SaveKeeper& k) { return k.KeepCopyBeforeReset(nullptr); },
     [](SaveKeeper& k) { return k.KeepCopyBeforeReset(nullptr); }, "GameData.json.before-reset-1"},
};
} // namespace

// The copies a save keeps fail at each system call in turn: the file is not written over without its
// copy, a copy is whole or absent, and once the disk works the copy and then the save are made.
TEST(WriteFaults, EveryStepOfACopy) {
    for (const CopyCase& c : kCopies) {
        for (const FaultedError& e : kErrors) {
            for (int step = 0;; ++step) {
                SCOPED_TRACE(std::string(c.name) + ": errno " + std::to_string(e.error) + " at call " +
                             std::to_string(step));
                TempDir dir;
                WriteBytes(dir.SaveFile(), c.file);
                SaveKeeper keeper(dir.path);
                Platform::LogCapture log;
                FileSystem::InjectFault(step, e.error);
                const bool done = c.operation(keeper);
                const bool met = !FileSystem::FaultPending();
                FileSystem::ClearFault();
                if (!met) {
                    EXPECT_TRUE(done);
                    break;
                }
                const auto others = Others(dir.path);
                const auto copy = others.find(c.copyName);
                if (copy == others.end()) {
                    EXPECT_FALSE(done);
                    EXPECT_EQ(ReadBytes(dir.SaveFile()), c.file) << "written over without its copy";
                    EXPECT_TRUE(others.empty()) << "a temporary file was left behind";
                } else {
                    EXPECT_EQ(copy->second, c.file) << "a torn copy";
                }
                EXPECT_TRUE(c.retry(keeper));
                EXPECT_EQ(ReadBytes(dir.path / c.copyName), c.file);
            }
        }
    }
}

// A file that cannot be read is moved aside; when the move fails, the file is never written over.
TEST(WriteFaults, AFailedMoveAsideLeavesTheFileAlone) {
    for (const FaultedError& e : kErrors) {
        SCOPED_TRACE("errno " + std::to_string(e.error));
        TempDir dir;
        WriteBytes(dir.SaveFile(), "{\"currentScore\": 12");
        SaveKeeper keeper(dir.path);
        ValuesToSave slot = Player(5);
        Platform::LogCapture log;
        FileSystem::InjectFault(0, e.error, FileSystem::Step::Rename);
        EXPECT_EQ(keeper.Load(slot), GameAssets::LoadResult::LeftInPlace);
        FileSystem::ClearFault();
        EXPECT_TRUE(log.Contains("could not be moved aside and was left in place")) << log.Text();
        EXPECT_EQ(slot, Player(5));
        EXPECT_FALSE(keeper.Save(slot));
        EXPECT_EQ(ReadBytes(dir.SaveFile()), "{\"currentScore\": 12");
        EXPECT_NE(keeper.Notice().find("not being saved"), std::string::npos) << keeper.Notice();
        // Once the player takes the file away, saving works again.
        fs::rename(dir.SaveFile(), dir.path / "mine.json");
        EXPECT_TRUE(keeper.Save(slot));
        EXPECT_EQ(keeper.Notice(), "");
    }
}

// Each member the reader has to replace (wrong type, out of range, a fraction) costs the stored value
// only once a copy of the file as read is kept; a second repair gets a copy of its own.
TEST(SaveKeeper, ARepairedFileIsCopiedBeforeTheFirstSave) {
    const char* const kRepaired[] = {
        R"({"currentMoney":"5000000"})",
        R"({"currentMoney":"NaN"})",
        R"({"currentScore":2147483648})",
        R"({"currentScore":12.5})",
        R"({"nickname":7})",
        R"({"purchasedCars":["gt",3]})",
        R"({"installedUpgrades":{"_keys":["a","a"],"_values":[1,2]}})",
    };
    for (const char* file : kRepaired) {
        SCOPED_TRACE(file);
        TempDir dir;
        WriteBytes(dir.SaveFile(), file);
        Platform::LogCapture log;
        ValuesToSave slot;
        EXPECT_EQ(GameAssets::LoadDataFromFile(slot, dir.path), GameAssets::LoadResult::Loaded);
        EXPECT_EQ(ReadBytes(dir.path / "GameData.json.repaired-1"), file);
        EXPECT_TRUE(log.Contains("which the next save stores in its place") || log.Contains("left out") ||
                    log.Contains("first value is kept"))
            << log.Text();
        EXPECT_TRUE(log.Contains("the file as read is kept as " + (dir.path / "GameData.json.repaired-1").string()))
            << log.Text();
        WriteBytes(dir.SaveFile(), file);
        EXPECT_EQ(GameAssets::LoadDataFromFile(slot, dir.path), GameAssets::LoadResult::Loaded);
        EXPECT_EQ(ReadBytes(dir.path / "GameData.json.repaired-2"), file);
    }
    // A file read without replacing anything gets no copy.
    TempDir dir;
    ValuesToSave v = Player(3);
    WriteBytes(dir.SaveFile(), Text(v));
    EXPECT_EQ(GameAssets::LoadDataFromFile(v, dir.path), GameAssets::LoadResult::Loaded);
    EXPECT_EQ(Others(dir.path).size(), 0u);
}
