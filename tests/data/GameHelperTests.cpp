// Levels from score, and car parameters from installed upgrade stages.
#include "DataTestSupport.h"
#include "data/GameAssets.h"
#include "data/GameHelper.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "vehicle/VehicleController.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Korvane::Velotrix;
using namespace DataTest;
using UpgradesType = GameHelper::UpgradesType;

namespace {

// Builds adjoining bands in which each upper mark is the next band's lower one: {100, 300, 600}
// gives 0 to 100, 100 to 300 and 300 to 600. The marks must be passed in rising order.
GameAssets WithLevels(std::initializer_list<float> uppers) {
    GameAssets g;
    float lower = 0;
    for (float upper : uppers) {
        g.levels.push_back({{lower, upper}});
        lower = upper;
    }
    return g;
}

// One row of the level table; saved is the value CalculateLevel is expected to return.
struct LevelCase {
    int32_t score, levelBefore, levelAfter;
    bool saved;
};

// Sets all five amounts because their defaults are not zero: an untouched stage would add 10 nitro
// and take 1 off the mass. Price and level keep their defaults.
GameHelper::UpgradeParameter Stage(int32_t speed, int32_t accel, int32_t power, int32_t nitro, int32_t mass) {
    GameHelper::UpgradeParameter p;
    p.addSpeedValue = speed;
    p.addAccelerationValue = accel;
    p.addPowerValue = power;
    p.addNitroValue = nitro;
    p.addMassValue = mass;
    return p;
}

// The arguments follow the member order of CarInfo, since they are passed straight into its
// braces: speed, acceleration, power, nitro time, mass.
CarHelper::CarInfo Info(int32_t s, int32_t a, int32_t p, int32_t n, int32_t m) { return {s, a, p, n, m}; }

// Compares field by field so that a failure names the parameter that differs; the actual values
// come first, the expected ones second.
void ExpectInfo(const CarHelper::CarInfo& i, const CarHelper::CarInfo& e) {
    EXPECT_EQ(i.MaxSpeed, e.MaxSpeed);
    EXPECT_EQ(i.Acceleration, e.Acceleration);
    EXPECT_EQ(i.Power, e.Power);
    EXPECT_EQ(i.nitroTime, e.nitroTime);
    EXPECT_EQ(i.Mass, e.Mass);
}

// Stores the same stage under every stage key of one car. A stage of -1 means nothing is
// installed, which differs from a missing key: a missing key is logged.
void AllStages(GameAssets& g, const std::string& carId, int32_t stage) {
    for (const char* suffix : GameHelper::kStageSuffixes)
        g.valuesToSave.installedUpgrades.Set(GameHelper::KeyOf(carId, suffix), stage);
}

} // namespace

// The result tells whether a save was made, not whether the level changed: a score of 99 at level
// 0 stays at level 0 and still returns true.
TEST(CalculateLevel, FollowsTheScoreBandsAndNeverFalls) {
    const LevelCase cases[] = {
        {99, 0, 0, true},                       // inside the first band
        {100, 0, 1, true},                      // an upper mark already counts for the next level
        {300, 0, 2, true},  {650, 0, 2, true},  // beyond the last mark: the last level
        {600, 2, 2, false},                     // exactly the last mark: no band matches, nothing saved
        {50, 1, 1, true},                       // the level does not fall, but the file is written
        {-20, 0, 0, true},  {700, 5, 5, false}, // already past the table
        {150, -3, 1, true},                     // a negative level is searched from the first band
    };
    for (const LevelCase& c : cases) {
        // All rows share the same two expectations, so the trace is what tells which row failed.
        SCOPED_TRACE("score " + std::to_string(c.score) + " from level " + std::to_string(c.levelBefore));
        // A fresh catalogue for each row keeps the level reached in one row from becoming the
        // floor of the next.
        GameAssets g = WithLevels({100, 300, 600});
        g.valuesToSave.currentScore = c.score;
        g.valuesToSave.currentLevel = c.levelBefore;
        EXPECT_EQ(GameHelper::CalculateLevel(g), c.saved);
        EXPECT_EQ(g.valuesToSave.currentLevel, c.levelAfter);
    }
    // With no levels at all there is no band to search and no last level to fall back on, so the
    // call must return false without indexing the empty list.
    GameAssets none;
    EXPECT_FALSE(GameHelper::CalculateLevel(none));
}

TEST(CalculateLevel, WritesTheSaveFileIntoTheDataFolder) {
    // Declared before the engine, so the folder is removed only after the engine has been
    // destroyed.
    TempDir dir;
    // CalculateLevel takes no path; it is the running engine that supplies the data folder, so the
    // engine must exist during the call even though the test never names it again.
    Platform::Engine engine({.contentDir = {}, .dataDir = dir.path, .seed = 1});
    GameAssets g = WithLevels({100, 300, 600});
    g.valuesToSave.currentScore = 100;
    ASSERT_TRUE(GameHelper::CalculateLevel(g));
    ValuesToSave onDisk;
    // Reading into a fresh record shows that the new level was set before the file was written. A
    // score of 100 is the first band's upper mark, so level 0 must already be 1 on disk.
    ASSERT_EQ(GameAssets::LoadDataFromFile(onDisk, dir.path), GameAssets::LoadResult::Loaded);
    EXPECT_EQ(onDisk.currentLevel, 1);
    EXPECT_EQ(onDisk.currentScore, 100);
}

// Saved games depend on this exact arithmetic: the factor is a 32-bit float and the product is cut
// towards zero, so 250 with 1% is 252.5 and becomes 252. Integer or double arithmetic would turn
// 100 with 5% into 105 where 104 is expected.
TEST(UpgradeArithmetic, PercentStepsAreTruncated32BitFloats) {
    struct Case {
        int32_t value, percent, expected;
    };
    const Case cases[] = {
        {250, 10, 275},
        {1100, -1, 1089},
        {3, 10, 3},
        {3, 50, 4},
        {250, 1, 252},
        {100, -100, 0},
        {100, 5, 104}, // 1.05f * 100 falls just below 105
        {100, 0, 100},
        {-50, 10, -55},
        {0, 300, 0},
        {2000000000, 100, std::numeric_limits<int32_t>::max()}, // beyond 32 bits stops at the end
        {-2000000000, 100, std::numeric_limits<int32_t>::min()},
    };
    for (const Case& c : cases) {
        // AddPercent changes its argument in place, so it works on a copy and the row stays
        // available for the failure message.
        int32_t v = c.value;
        GameHelper::AddPercent(v, c.percent);
        EXPECT_EQ(v, c.expected) << c.value << " with " << c.percent << "%";
    }
}

// The floor is 1: zero, -7 and the smallest 32-bit value all become 1, while the positive 5 and 1
// are left as they are.
TEST(UpgradeArithmetic, ClampRaisesOnlyParametersAtOrBelowZero) {
    VehicleController car;
    car.carInfo = Info(0, -7, 5, 1, std::numeric_limits<int32_t>::min());
    GameHelper::CheckCarParameters(car);
    ExpectInfo(car.carInfo, Info(1, 1, 5, 1, 1));
}

TEST(UpgradeArithmetic, NoStagesInstalledLeavesTheTemplateValues) {
    GameAssets g;
    VehicleController car;
    car.carId = "gt";
    car.carInfo = Info(300, 120, 90, 4, 1200);
    // Every stage key is written, because an absent one would be logged and break the expectation
    // of a silent log below.
    AllStages(g, "gt", -1);
    GameHelper::AllUpgradeParameters lists;
    // The engine list is deliberately not empty: a stage of -1 has to skip even its first entry,
    // otherwise each parameter would grow by 10.
    lists.engineUpgrades = {Stage(10, 10, 10, 10, 10)};
    Platform::LogCapture log;
    GameHelper::LoadCarParameters(car, g, lists, UpgradesType::AddValue);
    ExpectInfo(car.carInfo, Info(300, 120, 90, 4, 1200));
    EXPECT_EQ(log.Count(), 0) << log.Text();
}

// A stored stage is the index of the last installed entry, and all entries up to it count. Engine
// stage 1 therefore applies the first two entries and must leave out the third, whose hundreds
// would be obvious in the result.
TEST(UpgradeArithmetic, AddValueSumsEveryInstalledStage) {
    GameAssets g;
    VehicleController car;
    car.carId = "gt";
    AllStages(g, "gt", -1);
    g.valuesToSave.installedUpgrades.Set("gtengineStage", 1);
    g.valuesToSave.installedUpgrades.Set("gtweightStage", 0);
    GameHelper::AllUpgradeParameters lists;
    lists.engineUpgrades = {Stage(5, 1, 2, 0, 0), Stage(7, 3, 4, 1, 0), Stage(100, 100, 100, 100, 100)};
    lists.weightUpgrades = {Stage(0, 0, 0, 0, -150)};
    GameHelper::LoadCarParameters(car, g, lists, UpgradesType::AddValue);
    // The sums start from the default car values, giving a speed of 262, acceleration 104, power
    // 106, nitro time 4 and mass 950.
    ExpectInfo(car.carInfo, Info(250 + 5 + 7, 100 + 1 + 3, 100 + 2 + 4, 3 + 1, 1100 - 150));
}

// Each category works on the truncated result of the one before it. Adding the percentages first
// would give 250 with 50%, which is 375, and compounding without truncating would end at 402
// instead of 401.
TEST(UpgradeArithmetic, AddPercentWorksCategoryByCategoryInFixedOrder) {
    GameAssets g;
    VehicleController car;
    car.carId = "rs";
    // Stage 0 installs the first entry of a list, which is the only one each list has here.
    AllStages(g, "rs", 0);
    GameHelper::AllUpgradeParameters lists;
    // The speed and nitro steps are +10% and the mass step is -1%; mass runs 1089, 1078, 1067,
    // 1056, 1045. The zeros leave acceleration and power at 100.
    const auto stage = Stage(10, 0, 0, 10, -1);
    lists.engineUpgrades = lists.turboUpgrades = lists.transmissionUpgrades = lists.nitroUpgrades =
        lists.weightUpgrades = {stage};
    GameHelper::LoadCarParameters(car, g, lists, UpgradesType::AddPercent);
    // Five +10% steps on 250: 275, 302, 332, 365, 401 (each truncated); nitro 3 never grows.
    ExpectInfo(car.carInfo, Info(401, 100, 100, 3, 1045));
}

TEST(UpgradeArithmetic, MissingOrOutOfRangeStageKeysAreLoggedAndBounded) {
    GameAssets g;
    VehicleController car;
    car.carId = "gt";
    g.valuesToSave.installedUpgrades.Set("gtengineStage", 9); // past a list of two: both stages
    g.valuesToSave.installedUpgrades.Set("gtturboStage", -4); // below -1: none
    const std::vector<GameHelper::UpgradeParameter> engine = {Stage(1, 0, 0, 0, 0), Stage(2, 0, 0, 0, 0)};
    Platform::LogCapture log;
    // The same two-entry list is passed for all three categories, so a bad stage that was applied
    // anyway would raise the speed. Only the engine call may add to it: 250 + 1 + 2 = 253.
    GameHelper::AddParameters(GameHelper::kEngineStage, car, g, engine, UpgradesType::AddValue);
    GameHelper::AddParameters(GameHelper::kTurboStage, car, g, engine, UpgradesType::AddValue);
    GameHelper::AddParameters(GameHelper::kNitroStage, car, g, engine, UpgradesType::AddValue); // absent
    EXPECT_EQ(car.carInfo.MaxSpeed, 253);
    // Each of the three bad keys gives one line of its own.
    EXPECT_EQ(log.Count(), 3) << log.Text();
    EXPECT_TRUE(log.Contains("\"gtengineStage\" holds stage 9")) << log.Text();
    EXPECT_TRUE(log.Contains("\"gtturboStage\" holds -4")) << log.Text();
    EXPECT_TRUE(log.Contains("\"gtnitroStage\" is missing")) << log.Text();

    // Stage 0 is a valid stage, but the list has no entry 0 to read, so the list length must limit
    // the loop and the speed stays at 253.
    g.valuesToSave.installedUpgrades.Set("gtweightStage", 0);
    GameHelper::AddParameters(GameHelper::kWeightStage, car, g, {}, UpgradesType::AddValue); // empty list
    EXPECT_EQ(car.carInfo.MaxSpeed, 253);
}

// Here the finished values are stored under the car's id and read back. This is a separate path
// from the four-argument LoadCarParameters, which works the values out from upgrade stages.
TEST(CarParameters, SavedValuesLoadIntoThePlayerAndTheOpponent) {
    GameAssets g;
    VehicleController garageCar, player, opponent;
    garageCar.carId = player.carId = "gt";
    opponent.carId = "villain";
    // Values that occur nowhere else, so any field the opponent's load failed to replace would
    // stand out.
    opponent.carInfo = Info(999, 999, 999, 999, 999);
    garageCar.carInfo = Info(261, 104, 1, 13, 1089);
    // The stage key was there first and must survive both saves: the finished parameters use keys
    // of their own.
    g.valuesToSave.installedUpgrades.Set("gtengineStage", 0);
    GameHelper::SaveCarParameters(g, garageCar);
    // Only the power changes between the two saves, so the second must replace 1 with 77 in place
    // and leave six entries in their first order.
    garageCar.carInfo.Power = 77;
    GameHelper::SaveCarParameters(g, garageCar); // overwrites, adds nothing
    const std::vector<std::pair<std::string, int32_t>> expected = {{"gtengineStage", 0},    {"gtspeed", 261},
                                                                   {"gtacceleration", 104}, {"gtpower", 77},
                                                                   {"gtnitro", 13},         {"gtmass", 1089}};
    EXPECT_EQ(g.valuesToSave.installedUpgrades.Entries(), expected);

    GameHelper::LoadCarParameters(player, g);
    ExpectInfo(player.carInfo, Info(261, 104, 77, 13, 1089));
    GameHelper::LoadOpponentCarParameters(opponent, player, g);
    ExpectInfo(opponent.carInfo, Info(261, 104, 77, 13, 1089));
}

// Speed and mass have keys; acceleration, power and nitro time have none, so they keep 100, 100
// and 3 and cause one log line each.
TEST(CarParameters, MissingParameterKeyKeepsThatField) {
    GameAssets g;
    VehicleController car;
    car.carId = "gt";
    g.valuesToSave.installedUpgrades.Set("gtspeed", 300);
    // CheckCarParameters would raise this zero to 1, but loading has to return what was stored.
    g.valuesToSave.installedUpgrades.Set("gtmass", 0); // not clamped on load
    Platform::LogCapture log;
    GameHelper::LoadCarParameters(car, g);
    ExpectInfo(car.carInfo, Info(300, 100, 100, 3, 0));
    EXPECT_EQ(log.Count(), 3) << log.Text();
    EXPECT_TRUE(log.Contains("\"gtacceleration\"")) << log.Text();
}

// The two limits may come in either order and both belong to the range, so a range of one point,
// -3 to -3, still contains -3.
TEST(GameHelper, IsBetweenIncludesBoundsInEitherOrder) {
    EXPECT_TRUE(GameHelper::IsBetween(5, 1, 10));
    EXPECT_TRUE(GameHelper::IsBetween(5, 10, 1));
    EXPECT_TRUE(GameHelper::IsBetween(1, 10, 1));
    EXPECT_TRUE(GameHelper::IsBetween(-3, -3, -3));
    EXPECT_FALSE(GameHelper::IsBetween(10.001f, 1, 10));
    EXPECT_FALSE(GameHelper::IsBetween(0.999f, 10, 1));
}

// The keys are the save file's format: a changed suffix would lose every player's upgrades.
TEST(SaveKeys, TheTenSuffixesFollowTheCarIdWithoutASeparator) {
    using K = GameHelper::SaveKey;
    // NitroStage and Nitro differ only by the ending "Stage": one holds an installed stage, the
    // other a finished value. Mixing them up would load a stage index as a nitro time.
    const std::pair<K, const char*> cases[] = {
        {K::EngineStage, "roadsterengineStage"},
        {K::TurboStage, "roadsterturboStage"},
        {K::TransmissionStage, "roadstertransmissionStage"},
        {K::NitroStage, "roadsternitroStage"},
        {K::WeightStage, "roadsterweightStage"},
        {K::Speed, "roadsterspeed"},
        {K::Acceleration, "roadsteracceleration"},
        {K::Power, "roadsterpower"},
        {K::Nitro, "roadsternitro"},
        {K::Mass, "roadstermass"},
    };
    for (const auto& [key, expected] : cases) EXPECT_EQ(GameHelper::KeyOf("roadster", key), expected);
    // The form that takes a suffix must build the same key as the SaveKey form, since stages
    // written through one are read through the other.
    EXPECT_EQ(GameHelper::KeyOf("roadster", GameHelper::kTurboStage), "roadsterturboStage");
}
