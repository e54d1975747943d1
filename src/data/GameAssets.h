// GameAssets: the content catalogue (asset "GameAssets"), one object shared by every scene for the
// whole run, and the player's save record ValuesToSave with its file "GameData.json".
// Includes the game records (GameHelper) and the engine's resources, file system and log.
// Loaded by the garage and race controllers; the garage reads and writes the file, the race writes it.
//
// The file is one compact line of UTF-8 JSON with the record's members in declaration order; the map
// travels as "_keys" then "_values". Reading is lenient per member and never loses the player's data:
// a file that cannot be parsed is moved aside to "GameData.json.corrupt-N" and the record is kept.
#pragma once
#include "data/GameHelper.h"
#include "data/UpgradesDictionary.h"
#include "platform/Fields.h"
#include "platform/Resources.h"
#include "platform/Widgets.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Korvane::Velotrix {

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

        // Back to a new player's state: 1000 money, no car, no purchases, no upgrade keys.
        void ResetAllData();
        void Fields(Platform::FieldVisitor& v);
        bool operator==(const ValuesToSave&) const = default;
    };

    // What LoadDataFromFile found.
    enum class LoadResult {
        NoFile,     // nothing to read (first run, or no data folder): the slot is unchanged
        Loaded,     // the slot holds the record read from the file (bad members logged, defaults kept)
        Unreadable, // could not be read or parsed: the slot is unchanged, the file was moved aside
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

    const char* TypeName() const override { return kTypeName; }
    void Fields(Platform::FieldVisitor& v) override;

    // Writes the record to the data folder's "GameData.json" through an atomic replace. A failed write
    // logs a warning with the path and the reason and returns false; the record is not changed beyond
    // its map's carrier lists. Without an engine data folder nothing is written.
    static bool SaveDataToFile(ValuesToSave& valuesToSave);
    static bool SaveDataToFile(ValuesToSave& valuesToSave, const std::filesystem::path& folder);
    // Replaces the record in the slot with the file's, when the file exists and can be parsed.
    static LoadResult LoadDataFromFile(ValuesToSave& valuesToSave);
    static LoadResult LoadDataFromFile(ValuesToSave& valuesToSave, const std::filesystem::path& folder);

    // The file's text for a record (runs the map's before-write hook).
    static std::string ToJson(ValuesToSave& valuesToSave);
    // Reads a record from text; false when the text is not a JSON object (reason in error, with its
    // position). Bad members keep their defaults, each with a log line naming source and member.
    static bool FromJson(std::string_view text, ValuesToSave& out, std::string_view source, std::string* error);
};

using ValuesToSave = GameAssets::ValuesToSave;

// Registers the data record assets (GameAssets, InputSettings) with the content loader.
void RegisterDataTypes();

} // namespace Korvane::Velotrix
