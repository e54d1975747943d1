// The catalogue and the input asset as authored in content: every kind of field arrives, the car
// entries point into their templates, and the race reads car parameters from the one shared catalogue.
#include "data/GameAssets.h"
#include "data/GameHelper.h"
#include "data/InputSettings.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "vehicle/VehicleController.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Korvane::Velotrix {
// Every test needs this call before its first Load, so the fixture makes it in SetUp.
void RegisterGameTypes();
}

using namespace Korvane::Velotrix;

namespace {

const std::filesystem::path kCatalogue = std::filesystem::path(VELOTRIX_TEST_DIR) / "data" / "catalogue";

// Joins the loader's errors, one per line, for use as an assertion message; with no errors the
// text is empty.
std::string Errors(Platform::Resources& resources) {
    std::string text;
    for (const auto& e : resources.Errors()) text += e.ToString() + "\n";
    return text;
}

// SetUp runs before each test, so registration is repeated whenever several of these tests run in
// one process, and both calls have to tolerate that.
struct Catalogue : ::testing::Test {
    void SetUp() override {
        RegisterGameTypes();
        Platform::TypeRegistry::Get().RegisterComponent<VehicleController>(); // the templates carry one
    }
};

} // namespace

TEST_F(Catalogue, LoadsEveryAuthoredFieldOnce) {
    Platform::Resources resources(kCatalogue);
    const auto catalogue = resources.Load<GameAssets>("GameAssets");
    ASSERT_TRUE(catalogue) << Errors(resources);
    EXPECT_TRUE(resources.Errors().empty()) << Errors(resources);
    // A second Load of the same name has to give back the same object. The race test below depends
    // on this, because it changes the catalogue through one handle and reads it through another
    // path.
    EXPECT_EQ(resources.Load<GameAssets>("GameAssets"), catalogue) << "one shared object";

    ASSERT_EQ(catalogue->carsList.size(), 1u);
    const GameHelper::Car& car = catalogue->carsList[0];
    ASSERT_TRUE(car.vehicleController);
    EXPECT_EQ(car.vehicleController->carId, "gt");
    EXPECT_EQ(car.vehicleController->carInfo.Mass, 1200);
    EXPECT_EQ(car.price, 0);
    ASSERT_EQ(catalogue->opponentCarsList.size(), 1u);
    const GameHelper::Car& rival = catalogue->opponentCarsList[0];
    EXPECT_EQ(rival.name, "Rex");
    EXPECT_EQ(rival.level, 2);
    ASSERT_TRUE(rival.avatar);
    EXPECT_EQ(rival.avatar->name, "face");
    ASSERT_EQ(catalogue->avatarsList.size(), 2u);
    // The rival and the avatar list refer to the same picture, and both references must resolve to
    // one object.
    EXPECT_EQ(catalogue->avatarsList[0], rival.avatar);
    // An entry left unset keeps its place as an empty reference. Dropping it would shift the
    // positions that an index such as selectedAvatar counts by.
    EXPECT_FALSE(catalogue->avatarsList[1]);

    EXPECT_EQ(catalogue->scoreValues->distanceBonus, 2);
    EXPECT_EQ(catalogue->scoreValues->perfectShift, 15);
    EXPECT_EQ(catalogue->moneyValues->winRace, 300);
    EXPECT_EQ(catalogue->moneyValues->loseRace, 0);
    ASSERT_EQ(catalogue->levels.size(), 2u);
    EXPECT_EQ(catalogue->levels[1].limits, glm::vec2(100, 300));
    EXPECT_EQ(catalogue->selectedAvatar, 1);
    EXPECT_TRUE(catalogue->randomOpponents);

    const ValuesToSave& v = catalogue->valuesToSave;
    EXPECT_EQ(v.currentMoney, 1000);
    EXPECT_EQ(v.selectedCar, -1);
    EXPECT_EQ(v.nickname, "Authored");
    // The authored map arrives through its two lists; a repeated key keeps its first value.
    const std::vector<UpgradesDictionary::Entry> entries = {{"gtspeed", 301}, {"gtengineStage", -1}};
    // The comparison covers order as well as content: gtspeed stays first with 301, and the stage
    // of -1 is kept as a real value.
    EXPECT_EQ(v.installedUpgrades.Entries(), entries);
}

// The position in each list matters, so a NotUse entry must hold its slot instead of being
// skipped.
TEST_F(Catalogue, InputManagerHoldsItsBindings) {
    Platform::Resources resources(kCatalogue);
    const auto input = resources.Load<InputSettings>(InputSettings::kAssetName);
    ASSERT_TRUE(input) << Errors(resources);
    using Pad = InputHelper::GamepadButtons;
    using Key = InputHelper::KeyboardCodes;
    EXPECT_EQ(input->gamepadButtonsInProjectSettings,
              (std::vector<Pad>{Pad::SouthButton, Pad::NotUse, Pad::RightTrigger, Pad::NotUse, Pad::SelectButton}));
    EXPECT_EQ(input->keyboardButtonsInProjectSettings,
              (std::vector<Key>{Key::Space, Key::W, Key::_1, Key::RightArrow, Key::LeftMouseButton}));
    // Nothing is asserted after these two calls; they only have to accept the authored bindings
    // without throwing.
    InputHelper::InitializeKeyboardAndMouseButtons(*input);
    InputHelper::InitializeGamepadButtons(*input);
}

// The loading calls below are given no catalogue, so they must find the engine's own. The saved
// speed of 311 differs from the authored 301, so a separately loaded copy would show up at once.
TEST_F(Catalogue, RaceReadsCarParametersFromTheSharedCatalogue) {
    Platform::Engine engine({.contentDir = kCatalogue, .dataDir = {}, .seed = 1});
    const auto catalogue = engine.resources().Load<GameAssets>("GameAssets");
    ASSERT_TRUE(catalogue);
    VehicleController shown, player, opponent;
    shown.carId = player.carId = "gt";
    opponent.carId = "rival";
    // The order is top speed, acceleration, power, nitro time, mass.
    shown.carInfo = {311, 111, 99, 5, 1001};
    GameHelper::SaveCarParameters(*catalogue, shown);

    GameHelper::LoadCarParameters(player);
    EXPECT_EQ(player.carInfo.MaxSpeed, 311);
    EXPECT_EQ(player.carInfo.Mass, 1001);
    // No keys are saved under "rival"; the opponent receives the values that belong to the
    // player's car.
    GameHelper::LoadOpponentCarParameters(opponent, player);
    EXPECT_EQ(opponent.carInfo.Acceleration, 111);
    EXPECT_EQ(opponent.carInfo.nitroTime, 5);
}
