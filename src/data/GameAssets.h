// GameAssets: the content catalogue (asset "GameAssets"), one object shared by every scene for the
// whole run, and the player's save record ValuesToSave with its file "GameData.json".
// Includes the game records (GameHelper) and the engine's resources, file system and log.
// Loaded by the garage and race controllers; the garage reads and writes the file, the race writes it.
//
// The file is one compact line of UTF-8 JSON with the record's members in declaration order; the map
// travels as "_keys" then "_values". Reading is lenient per member and never loses the player's data:
// a file that cannot be parsed is moved aside to "GameData.json.corrupt-N" and the record is kept; one
// whose members had to be replaced is copied to "GameData.json.repaired-N" (SaveKeeper).
#pragma once
#include "data/GameHelper.h"
#include "data/UpgradesDictionary.h"
#include "platform/Fields.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Widgets.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Korvane::Velotrix {

class SaveKeeper;

class GameAssets final : public Platform::RecordAsset {
public:
    static constexpr const char* kTypeName = "GameAssets";
    static constexpr const char* kSaveFileName = "GameData.json";

    // The player's progress: everything the save file holds.
    struct ValuesToSave {
        int32_t currentScore = 0;
        int32_t currentMoney = 0;
        int32_t currentLevel = 0;    // index into levels; the player sees it + 1
        int32_t selectedCar = -1;    // index into carsList; -1: none chosen yet
        int32_t currentOpponent = 0; // index into opponentCarsList; may equal its length
        std::string nickname = "Nickname";
        std::vector<std::string> purchasedCars; // carId of every bought car, in order of purchase
        UpgradesDictionary installedUpgrades;

        // The money a new player starts with (the one value where a reset differs from a new record).
        static constexpr int32_t kStartingMoney = 1000;

        // The one list of the record's members, in declaration order, which is the file's order: the
        // file's writer and reader, the content fields and the reset all walk it. Calls
        // fn(name, member) for each.
        template <class Self, class Fn> static void ForEachMember(Self& self, Fn&& fn) {
            fn("currentScore", self.currentScore);
            fn("currentMoney", self.currentMoney);
            fn("currentLevel", self.currentLevel);
            fn("selectedCar", self.selectedCar);
            fn("currentOpponent", self.currentOpponent);
            fn("nickname", self.nickname);
            fn("purchasedCars", self.purchasedCars);
            fn("installedUpgrades", self.installedUpgrades);
        }

        // Back to a new player's state: every member as a new record has it, but kStartingMoney.
        void ResetAllData();
        void Fields(Platform::FieldVisitor& v);
        bool operator==(const ValuesToSave&) const = default;
    };

    // What the garage starts: a race against an opponent, a practice run alone on the chosen track
    // (no search, no rewards), or a replay of the last race from its journal. Not saved.
    enum class RaceMode { Race, Practice, Replay };

    // The last race as it was driven: where it started (the random source, the loop's timer, the save
    // record and the countdown as the race controller found them) and what the player did, frame by
    // frame, so that a replay runs it again exactly; and the results page as it was shown, to return to.
    struct RaceJournal {
        enum class Act : uint8_t { GasDown, GasUp, ShiftUp, ShiftDown, Nitro };
        struct Frame {
            double seconds = 0; // game seconds the frame advanced (frames that held still are left out)
            std::vector<Act> acts;
        };
        // One object of the results page as it was shown: by its path under the page.
        struct Shown {
            std::string path;
            bool active = false;
            std::string text; // the object's label, if it has one
            Platform::Color color{1, 1, 1, 1};
            Platform::AssetRef<Platform::Picture> texture;
        };
        bool complete = false; // the race reached its results: the journal can be replayed
        std::string scene;     // the race scene's name
        bool practice = false;
        Platform::Random random = Platform::Random(0);
        double accumulator = 0;
        float deltaTime = 0; // the frame time the scene's first start steps see (the frame before's)
        float countdown = 5;
        ValuesToSave values;
        std::vector<Frame> frames;
        std::vector<Shown> results;
    };

    // What LoadDataFromFile found.
    enum class LoadResult {
        NoFile,      // nothing to read (first run, or no data folder): the slot is unchanged
        Loaded,      // the slot holds the record read from the file (bad members logged, defaults kept)
        Unreadable,  // could not be read or parsed: the slot is unchanged, the file was moved aside
        LeftInPlace, // as Unreadable, but the file could not be moved aside: it must not be written over
        Newer,       // the slot holds progress a failed save did not store: it was saved again, not read
    };

    std::vector<GameHelper::Car> carsList;
    std::vector<GameHelper::Car> opponentCarsList;
    std::vector<Platform::AssetRef<Platform::Picture>> avatarsList;
    Platform::Shared<GameHelper::ScoreAndMoneyValues> scoreValues; // shared: the garage assigns its own table
    Platform::Shared<GameHelper::ScoreAndMoneyValues> moneyValues;
    std::vector<GameHelper::LevelParameters> levels;
    int32_t selectedAvatar = 0; // not saved: lives only while the app runs
    bool randomOpponents = false;
    ValuesToSave valuesToSave;
    RaceMode raceMode = RaceMode::Race; // set by the garage (and the results' Replay) before a race loads
    int32_t practiceTrack = 0;          // the race scene a practice run takes: 0 for the first
    RaceJournal lastRace;               // the last race driven, kept while the app runs

    const char* TypeName() const override { return kTypeName; }
    void Fields(Platform::FieldVisitor& v) override;

    // The game's save and load of valuesToSave in the engine's data folder, through the keeper that
    // decides whether the file may be written (see SaveKeeper). Save returns false when it was not
    // written; the keeper tries again at the next scene change and at quit.
    bool SaveProgress();
    LoadResult LoadProgress();
    // After a failed save: tries again (the scene controllers call it when they end).
    void RetryFailedSave();
    SaveKeeper& Keeper();

    // The bare file writer: the record to folder's "GameData.json" through an atomic replace, with no
    // guard. A failed write logs the path and the reason and returns false.
    static bool SaveDataToFile(ValuesToSave& valuesToSave, const std::filesystem::path& folder);
    // Replaces the record in the slot with the file's, when the file exists and can be parsed (one
    // fresh keeper's Load: an unreadable file is moved aside, a repaired one copied).
    static LoadResult LoadDataFromFile(ValuesToSave& valuesToSave, const std::filesystem::path& folder);

    // The file's text for a record (runs the map's before-write hook).
    static std::string ToJson(ValuesToSave& valuesToSave);
    // Reads a record from text; false when the text is not a JSON object (reason in error, with its
    // position). Bad members are read as their defaults, each with a log line naming source and member,
    // and listed in replaced (when given): what the next save would not carry over.
    static bool FromJson(std::string_view text, ValuesToSave& out, std::string_view source, std::string* error,
                         std::vector<std::string>* replaced = nullptr);

private:
    std::shared_ptr<SaveKeeper> keeper_; // made for the engine's data folder on first use
};

using ValuesToSave = GameAssets::ValuesToSave;

// Registers the data record assets (GameAssets, InputSettings) with the content loader.
void RegisterDataTypes();

} // namespace Korvane::Velotrix
