// The catalogue's records: constructor defaults, field lists in declaration order, enumeration names.
#include "data/GameAssets.h"
#include "data/InputSettings.h"
#include "vehicle/VehicleController.h"

#include <gtest/gtest.h>

using namespace Korvane::Velotrix;

namespace {

// Collects the top-level field names a record lists.
struct NameCollector : Platform::FieldVisitor {
    // Holds the names in the order the record reported them, which is what the order test
    // compares.
    std::vector<std::string> names;
    // Copies the characters, because a string_view does not own its text and may not outlive the
    // callback.
    void Add(std::string_view n) { names.emplace_back(n); }
    // This and the overloads below note the name and leave the value alone, so collecting names
    // does not alter the record.
    void Value(std::string_view n, int32_t&) override { Add(n); }
    void Value(std::string_view n, float&) override { Add(n); }
    void Value(std::string_view n, bool&) override { Add(n); }
    void Value(std::string_view n, std::string&) override { Add(n); }
    void Value(std::string_view n, glm::vec2&) override { Add(n); }
    void Value(std::string_view n, glm::vec3&) override { Add(n); }
    void Value(std::string_view n, glm::quat&) override { Add(n); }
    void Enum(std::string_view n, int32_t&, const Platform::EnumInfo&) override { Add(n); }
    void Reference(std::string_view n, Platform::RefBase&) override { Add(n); }
    void Asset(std::string_view n, Platform::AssetRefBase&) override { Add(n); }
    // Does not go into the nested record, so valuesToSave counts as one name in the catalogue and
    // its own fields need a separate check.
    void Record(std::string_view n, Platform::RecordAccess&) override { Add(n); }
    // The elements are not visited either, so an empty list is still reported by name.
    void List(std::string_view n, Platform::ListAccess&) override { Add(n); }
};

// Takes a record that is not const because the visitor receives references it could write through;
// this is why the order test declares its records without const.
template <class T> std::vector<std::string> FieldNames(T& record) {
    NameCollector c;
    record.Fields(c);
    return c.names;
}

using Names = std::vector<std::string>;

} // namespace

// These defaults are what a record holds when nothing has been filled in, so changing one also
// changes every record that relies on it.
TEST(Records, ConstructorDefaults) {
    const GameHelper::UpgradeParameter stage;
    // A stage that nobody fills in still has an effect: it adds 10 nitro and takes 1 off the mass.
    // Comparing whole vectors shows all seven values when one is wrong.
    EXPECT_EQ((std::vector<int32_t>{stage.price, stage.level, stage.addSpeedValue, stage.addAccelerationValue,
                                    stage.addPowerValue, stage.addNitroValue, stage.addMassValue}),
              (std::vector<int32_t>{500, 1, 1, 1, 1, 10, -1}));
    const CarHelper::CarInfo info;
    EXPECT_EQ((std::vector<int32_t>{info.MaxSpeed, info.Acceleration, info.Power, info.nitroTime, info.Mass}),
              (std::vector<int32_t>{250, 100, 100, 3, 1100}));
    const CarHelper::Gear gear;
    EXPECT_EQ(gear.enginePitch, 1.0f);
    EXPECT_EQ(gear.maxTransferSpeed, 0);
    EXPECT_FALSE(gear.specificEngineSound);
    const GameHelper::Car car;
    EXPECT_EQ(car.price, 100);
    EXPECT_EQ(car.level, 1);
    EXPECT_TRUE(car.name.empty());
    EXPECT_FALSE(car.vehicleController);
    const GameHelper::CameraPosition pose;
    EXPECT_EQ(pose.position, glm::vec3(0.0f));
    // The default rotation is all zeros, not the identity, whose w would be 1. Code that uses a
    // pose must set the rotation first.
    EXPECT_EQ(glm::vec4(pose.rotation.x, pose.rotation.y, pose.rotation.z, pose.rotation.w), glm::vec4(0.0f));
    const GameHelper::ScoreAndMoneyValues table;
    EXPECT_EQ(table.winRace + table.loseRace + table.perfectStart + table.goodStart + table.perfectShift +
                  table.distanceBonus,
              0);

    const InputSettings input;
    // Both lists start with five slots already in place, so an index from 0 to 4 is valid before
    // any binding is authored.
    EXPECT_EQ(input.gamepadButtonsInProjectSettings,
              std::vector<InputHelper::GamepadButtons>(5, InputHelper::GamepadButtons::NotUse));
    EXPECT_EQ(input.keyboardButtonsInProjectSettings.size(), 5u);
    for (auto key : input.keyboardButtonsInProjectSettings) EXPECT_EQ(static_cast<int32_t>(key), 0);

    const ValuesToSave v;
    EXPECT_EQ(v.currentMoney, 0);
    // The value is -1 because 0 would already be a valid position in a list of cars.
    EXPECT_EQ(v.selectedCar, -1);
    EXPECT_EQ(v.nickname, "Nickname");
    EXPECT_TRUE(v.installedUpgrades.Empty());
}

// All eight fields are given values other than the defaults first, so a field that ResetAllData
// forgot would make the comparison fail.
TEST(Records, ResetAllDataGivesTheNewPlayersState) {
    ValuesToSave v;
    v.currentScore = 9;
    v.currentMoney = 3;
    v.currentLevel = 2;
    v.selectedCar = 1;
    v.currentOpponent = 4;
    v.nickname = "x";
    v.purchasedCars = {"gt"};
    v.installedUpgrades.Set("gtspeed", 1);
    // Fills the key and value lists from the map. Without this call they would be empty from the
    // start and the last two checks would prove nothing.
    v.installedUpgrades.OnBeforeSerialize();
    v.ResetAllData();
    ValuesToSave expected;
    // A new player differs from a default record only in the money: 1000 instead of 0.
    expected.currentMoney = 1000;
    EXPECT_EQ(v, expected);
    // The two lists are checked separately, so leftovers in them are noticed whatever the record's
    // own equality compares.
    EXPECT_TRUE(v.installedUpgrades._keys.empty());
    EXPECT_TRUE(v.installedUpgrades._values.empty());
}

// The vectors are compared in order, so moving a field fails here just as adding, dropping or
// renaming one does.
TEST(Records, FieldsAreListedInDeclarationOrder) {
    GameAssets catalogue;
    EXPECT_EQ(FieldNames(catalogue), (Names{"carsList", "opponentCarsList", "avatarsList", "scoreValues", "moneyValues",
                                            "levels", "selectedAvatar", "randomOpponents", "valuesToSave"}));
    EXPECT_EQ(FieldNames(catalogue.valuesToSave),
              (Names{"currentScore", "currentMoney", "currentLevel", "selectedCar", "currentOpponent", "nickname",
                     "purchasedCars", "installedUpgrades"}));
    GameHelper::Car car;
    EXPECT_EQ(FieldNames(car), (Names{"vehicleController", "price", "level", "name", "avatar"}));
    GameHelper::UpgradeParameter stage;
    EXPECT_EQ(FieldNames(stage), (Names{"price", "level", "addSpeedValue", "addAccelerationValue", "addPowerValue",
                                        "addNitroValue", "addMassValue"}));
    GameHelper::AllUpgradeParameters lists;
    EXPECT_EQ(FieldNames(lists),
              (Names{"engineUpgrades", "turboUpgrades", "transmissionUpgrades", "nitroUpgrades", "weightUpgrades"}));
    GameHelper::ScoreAndMoneyValues table;
    EXPECT_EQ(FieldNames(table),
              (Names{"winRace", "loseRace", "perfectStart", "goodStart", "perfectShift", "distanceBonus"}));
    InputSettings input;
    EXPECT_EQ(FieldNames(input), (Names{"gamepadButtonsInProjectSettings", "keyboardButtonsInProjectSettings"}));
}

// The name table is indexed by the numeric value of the enumerator, so the two must stay in step:
// a name inserted in the middle of one alone would shift all that follow.
TEST(Records, EnumerationNamesFollowTheirValues) {
    using Platform::EnumNames;
    const auto& keys = EnumNames<InputHelper::KeyboardCodes>::info.names;
    ASSERT_EQ(keys.size(), 54u);
    EXPECT_EQ(keys[static_cast<size_t>(InputHelper::KeyboardCodes::Q)], "Q");
    // The numbers fix where each group lies: Q at 3 and M at 28 span 26 values, 1 at 29 and 0 at
    // 38 span ten, with 0 after the other digits.
    EXPECT_EQ(static_cast<int32_t>(InputHelper::KeyboardCodes::Q), 3);
    EXPECT_EQ(static_cast<int32_t>(InputHelper::KeyboardCodes::M), 28);
    EXPECT_EQ(static_cast<int32_t>(InputHelper::KeyboardCodes::_1), 29);
    EXPECT_EQ(static_cast<int32_t>(InputHelper::KeyboardCodes::_0), 38);
    EXPECT_EQ(keys[static_cast<size_t>(InputHelper::KeyboardCodes::RightArrow)], "RightArrow");
    // With 54 names the last valid index is 53, so RightArrow closes the table.
    EXPECT_EQ(static_cast<int32_t>(InputHelper::KeyboardCodes::RightArrow), 53);
    const auto& pads = EnumNames<InputHelper::GamepadButtons>::info.names;
    ASSERT_EQ(pads.size(), 17u);
    EXPECT_EQ(pads[static_cast<size_t>(InputHelper::GamepadButtons::SelectButton)], "SelectButton");
    EXPECT_EQ(EnumNames<GameHelper::UpgradesType>::info.names[static_cast<size_t>(GameHelper::UpgradesType::AddValue)],
              "AddValue");
    EXPECT_EQ(EnumNames<GameHelper::RoadType>::info.names[static_cast<size_t>(GameHelper::RoadType::SetManually)],
              "SetManually");
}

// Each listener appends its own letter, so the text shows both the order and that each one ran
// exactly once.
TEST(Records, HookEventCallsListenersInTheOrderAdded) {
    GameHelper::VelotrixEvent hook;
    std::string calls;
    hook.AddListener([&] { calls += 'a'; });
    hook.AddListener([&] { calls += 'b'; });
    hook.AddListener([&] { calls += 'c'; });
    hook.Invoke();
    EXPECT_EQ(calls, "abc");
}
