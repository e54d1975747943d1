// The garage from launch, as a player uses it: scripts click the pages' buttons and compare the save
// file after each step; the tests then check what a script cannot see.
#include "GarageRun.h"

#include "garage/DemoInfo.h"
#include "platform/FileSystem.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Widgets.h"
#include "ui/SaveNotice.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace Korvane::Velotrix;
using GarageTest::GarageRun;
using GarageTest::Read;

namespace {
// The tag is opened here together with its bracket. The caller adds the value, the closing bracket
// and </color>, so kGreen + "current 1)</color>" gives a complete coloured part.
const char* kGreen = " <color=#00FF21FF>(";
const char* kRed = " <color=red>(";

// Looks the label up through the menu on each call, so it follows a relaunch. It returns a copy,
// which a test can hold while the page changes. Launch must have run first, because Ui() goes
// through the engine.
std::string Status(GarageRun& run) { return run.Ui().menuUI.selectCarMenu.carStatus->text; }
} // namespace

TEST(GarageJourney, FirstRunResetsBeforeAnyPanelAndShowsNoCar) {
    // Without a fixture the data folder starts empty, so the launch takes the first-start path.
    GarageRun run;
    run.Launch();
    // The reset is written while the scene is created, before the first frame draws a panel.
    EXPECT_EQ(run.SaveFile(), GarageTest::Expected("reset.json"));
    ASSERT_TRUE(run.Play("first_run.txt"));
    EXPECT_EQ(run.Menu()->CarOnShow(), nullptr);
    // The index is -1 when no car is on show; 0 would be the first car of the list.
    EXPECT_EQ(run.Menu()->CurrentCarInMenuIndex(), -1);
}

// Tests the edge where requirement and holding are equal: level 1 against 1, and a price of $1000
// against $1000. Both must count as enough, so both brackets are green.
TEST(GarageJourney, BuyingWithExactlyEnoughMoneyAndLevel) {
    GarageRun run;
    run.Launch();
    ASSERT_TRUE(run.Play("shop_open.txt"));
    // The status has two lines. Each gives the requirement first and then, in coloured brackets,
    // what the player has.
    EXPECT_EQ(Status(run), std::string("Required level 1") + kGreen + "current 1)</color>\n$1000" +
                               " <color=#00FF21FF>($" + "1000)</color>");
    ASSERT_TRUE(run.Play("shop_buy.txt"));
    VehicleController* car = run.Menu()->CarOnShow();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->carId, "hatchback");
    // It stands on the showroom floor under the spawn point, turned as the spawn point is.
    const Platform::Transform& spot = run.Menu()->carSpawnPoint->transform;
    // The floor height is measured with a ray down from the spawn point instead of being written
    // in as a number, so the check still holds if the showroom is moved up or down.
    const auto floor = Platform::Physics::RaycastDown(run.engine->ActiveScene(), spot.Position());
    ASSERT_TRUE(floor) << "the spawn point stands above the floor";
    // The car is set 0.01 above the point the ray hit, and the tolerance is far smaller than that
    // gap, so a car placed exactly on the floor would fail.
    EXPECT_NEAR(car->transform().Position().y, floor->point.y + 0.01f, 1e-4f);
    EXPECT_NEAR(car->transform().Position().x, spot.Position().x, 1e-4f);
    EXPECT_NEAR(car->transform().Position().z, spot.Position().z, 1e-4f);
    // A quaternion and its negative describe the same rotation, hence the absolute value. The dot
    // product is the cosine of half the angle between the two, so 0.9999 allows a difference of
    // about 1.6 degrees.
    EXPECT_GT(std::abs(glm::dot(car->transform().Rotation(), spot.Rotation())), 0.9999f);
    // A showroom car: the gas key neither revs nor drives it, and its engine stays silent.
    run.engine->input().KeyChanged("W", true);
    // Sixty frames of 1/60 s are one second with the key held down, long enough for a car that
    // responds to show some speed or revs.
    run.Frames(60);
    EXPECT_TRUE(car->IsMenu());
    EXPECT_EQ(car->currentSpeed, 0.0f);
    EXPECT_EQ(car->currentTacho, 0.0f);
    ASSERT_TRUE(car->engineAudioSource);
    EXPECT_FALSE(car->engineAudioSource->IsPlaying());
    EXPECT_EQ(run.engine->FindComponent<DemoInfo>(true)->mainCanvas->ActiveSelf(), false)
        << "the shop closes the first-run boards";
}

// The two requirements are coloured separately. Level 1 against 2 fails while $3000 against $2500
// passes, and the one failure is enough to disable the button.
TEST(GarageJourney, LevelTooLowShowsTheLevelInRedAndTheMoneyInGreen) {
    GarageRun run("level_low.json");
    run.Launch();
    ASSERT_TRUE(run.Play("shop_next.txt"));
    EXPECT_EQ(run.Ui().menuUI.selectCarMenu.nameText->text, "Solenne Saloon");
    EXPECT_EQ(Status(run),
              std::string("Required level 2") + kRed + "current 1)</color>\n$2500 <color=#00FF21FF>($3000)</color>");
    EXPECT_FALSE(run.Ui().menuUI.selectCarMenu.selectCarButton->interactable);
    // Both sides are read raw, without the trimming Expected() does, so the save must still match
    // the fixture byte for byte.
    EXPECT_EQ(run.SaveFile(), Read(GarageTest::Fixture("level_low.json"))) << "browsing changes nothing";
}

TEST(GarageJourney, BrowsingOneCarOrAnEntryWithoutATemplate) {
    struct Case {
        const char* what;
        std::vector<std::string> templates; // "" = an entry without a car template
        const char* script;
        const char* shown;
    };
    // With the list Pipit, empty, Solenne and the index at 0, forward meets the empty entry 1 and
    // stays at 0, while back wraps from 0 to 2 and never touches entry 1. With a single car, both
    // directions come back to index 0.
    const Case cases[] = {
        {"one car, forward", {"Solenne Saloon"}, "shop_next.txt", "Solenne Saloon"},
        {"one car, back", {"Solenne Saloon"}, "shop_previous.txt", "Solenne Saloon"},
        {"no template ahead: the index stays", {"Pipit Hatch", "", "Solenne Saloon"}, "shop_next.txt", "Pipit Hatch"},
        {"back wraps past it to the last",
         {"Pipit Hatch", "", "Solenne Saloon"},
         "shop_previous.txt",
         "Solenne Saloon"},
    };
    // Each case gets its own run. The folder is named after the test, so all cases share one path,
    // and a run must be destroyed before the next is built.
    for (const Case& c : cases) {
        // The constructor calls this patch after it has pinned prices and levels and before it
        // writes the scene, so the list built here replaces the pinned one entirely.
        GarageRun run("", [&](GarageTest::Json& menu) {
            GarageTest::Json cars = GarageTest::Json::array();
            for (const std::string& t : c.templates) {
                GarageTest::Json entry = {{"price", 500}, {"level", 1}};
                // An empty name becomes a JSON null, which leaves the entry without a car; any
                // other name becomes an "@" reference to the template.
                entry["vehicleController"] = t.empty() ? GarageTest::Json() : GarageTest::Json("@" + t);
                cars.push_back(entry);
            }
            menu["cars"] = cars;
        });
        run.Launch();
        ASSERT_TRUE(run.Play(c.script)) << c.what;
        EXPECT_EQ(run.Ui().menuUI.selectCarMenu.nameText->text, c.shown) << c.what;
        EXPECT_EQ(run.Ui().menuUI.selectCarMenu.selectButtonText->text, "Buy") << c.what << ": the page was refreshed";
    }
}

TEST(GarageJourney, SelectingAnOwnedCarShowsItInTheMainMenu) {
    GarageRun run("two_cars.json");
    run.Launch();
    ASSERT_TRUE(run.Play("select.txt"));
    ASSERT_NE(run.Menu()->CarOnShow(), nullptr);
    EXPECT_EQ(run.Menu()->CarOnShow()->carId, "saloon");
}

TEST(GarageJourney, UpgradePreviewsAndEveryStageOfOneKind) {
    GarageRun run("rich.json");
    run.Launch();
    ASSERT_TRUE(run.Play("upgrade_previews.txt"));
    const UpgradeMenu& page = run.Ui().menuUI.upgradeMenu;
    const Platform::Color green{0, 1, 0, 1}, red{1, 0, 0, 1}, white{1, 1, 1, 1};
    // Colours follow better or worse, not the sign of the change: a drop in mass is green, a rise
    // is red, and an unchanged value is white.
    EXPECT_EQ(page.massAdditionalText->color, green) << "less mass is better";
    EXPECT_EQ(page.maxSpeedAdditionalText->color, white);
    EXPECT_EQ(page.accelerationAdditionalText->color, green);
    run.Menu()->ChooseUpgrade("engine", true);
    EXPECT_EQ(page.massAdditionalText->color, red) << "more mass is worse";
    EXPECT_EQ(page.nitroTimeAdditionalText->color, white);
    ASSERT_TRUE(run.Play("upgrade_all_stages.txt"));
    // The car on show carries the bought stages at once.
    EXPECT_EQ(run.Menu()->CarOnShow()->carInfo.MaxSpeed, 185);
}

TEST(GarageJourney, RenameAndAvatars) {
    GarageRun run("two_cars.json");
    run.Launch();
    // The capture has to exist before the script runs, or the message about the empty name would
    // be missed.
    Platform::LogCapture log;
    ASSERT_TRUE(run.Play("profile.txt"));
    EXPECT_TRUE(log.Contains("Player name is empty"));
    const auto& buttons = run.Menu()->allDefaultAvatars;
    ASSERT_EQ(buttons.size(), 8u);
    EXPECT_TRUE(buttons[2]->interactable);
    EXPECT_FALSE(buttons[0]->interactable);
    // The indicator marks the choice by being made a child of the chosen button, so its parent
    // tells which avatar is selected. That same button is the one that cannot be clicked.
    EXPECT_EQ(run.Ui().menuUI.avatarsMenu.avatarSelectionIndicator->gameObject().Parent(), &buttons[0]->gameObject());
    EXPECT_EQ(run.Menu()->gameAssets->selectedAvatar, 0);
}

TEST(GarageJourney, TheChosenAvatarIsRememberedAtTheNextLaunch) {
    GarageRun run("two_cars.json");
    run.Launch();
    ASSERT_TRUE(run.Play("avatar_3.txt"));
    // Launch destroys the engine and builds a new one on the same data folder, so the avatar can
    // come back only from what was stored. Pointers taken before this are dead, which is why
    // Menu() is called again below.
    run.Launch();
    run.Frames(1);
    EXPECT_EQ(run.Menu()->gameAssets->selectedAvatar, 3);
    EXPECT_FALSE(run.Menu()->allDefaultAvatars[3]->interactable);
    EXPECT_EQ(run.Ui().menuUI.avatarsMenu.avatarSelectionIndicator->gameObject().Parent(),
              &run.Menu()->allDefaultAvatars[3]->gameObject());
    // A data reset leaves the avatar alone.
    run.Menu()->ResetAllData();
    EXPECT_EQ(run.Menu()->gameAssets->selectedAvatar, 3);
}

TEST(GarageJourney, ResetFromTheSettingsPageKeepsACopyOfTheProgress) {
    GarageRun run("rich.json");
    run.Launch();
    Platform::LogCapture log;
    ASSERT_TRUE(run.Play("reset.txt"));
    EXPECT_EQ(Read(run.data / "GameData.json.before-reset-1"), Read(GarageTest::Fixture("rich.json")));
    EXPECT_TRUE(log.Contains("GameData.json.before-reset-1"));
    EXPECT_TRUE(log.Contains("All player's data and purchases have been reset."));
    EXPECT_EQ(run.Menu()->CarOnShow(), nullptr);
    // A second reset has no progress left to keep.
    ASSERT_TRUE(run.Play("reset.txt"));
    EXPECT_FALSE(GarageTest::fs::exists(run.data / "GameData.json.before-reset-2"));
}

TEST(GarageJourney, AnOlderFileWithoutStagesIsCopiedAsideBeforeTheFirstRunReset) {
    GarageRun run("old_progress.json");
    // An earlier copy is never overwritten.
    std::ofstream(run.data / "GameData.json.before-reset-1") << "an earlier copy";
    // The first-start reset happens inside Launch, so the capture must begin before it.
    Platform::LogCapture log;
    run.Launch();
    EXPECT_EQ(Read(run.data / "GameData.json.before-reset-1"), "an earlier copy");
    // The copy takes the next free number: 1 is occupied, so the old progress goes to 2.
    EXPECT_EQ(Read(run.data / "GameData.json.before-reset-2"), Read(GarageTest::Fixture("old_progress.json")));
    EXPECT_TRUE(log.Contains("before-reset-2"));
    EXPECT_EQ(run.SaveFile(), GarageTest::Expected("reset.json"));
}

TEST(GarageJourney, StartRaceHandsOverTheShownCarAndLoadsARaceScene) {
    GarageRun run("rich.json");
    run.Launch();
    MenuManager* menu = run.Menu();
    // The tables' addresses are noted before the script leaves the garage, to be compared later by
    // identity, not by content.
    const auto scores = menu->scoreValues.ptr;
    const auto money = menu->moneyValues.ptr;
    int fired = 0;
    menu->startRaceEvent.AddListener([&] { ++fired; });
    ASSERT_TRUE(run.Play("start_race.txt"));
    EXPECT_EQ(fired, 1);
    // The catalogue is loaded by name, as the menu belongs to the garage scene that the script has
    // left.
    auto catalogue = run.engine->resources().Load<GameAssets>("GameAssets");
    ASSERT_TRUE(catalogue);
    EXPECT_EQ(catalogue->carsList.size(), 6u);
    EXPECT_EQ(catalogue->opponentCarsList.size(), 8u);
    EXPECT_EQ(catalogue->avatarsList.size(), 8u);
    EXPECT_EQ(catalogue->levels.size(), 10u);
    EXPECT_FALSE(catalogue->randomOpponents);
    EXPECT_EQ(catalogue->scoreValues.ptr, scores) << "the reward tables are shared, not copied";
    EXPECT_EQ(catalogue->moneyValues.ptr, money);
    EXPECT_EQ(catalogue->valuesToSave.installedUpgrades["hatchbackpower"], 315);
}

TEST(GarageJourney, KeyboardReturnAndEscape) {
    GarageRun run;
    run.Launch();
    ASSERT_TRUE(run.Play("keyboard.txt"));
    EXPECT_EQ(run.Menu()->gameAssets->valuesToSave.selectedCar, 0);
}

TEST(GarageJourney, ANicknameFieldLeftWithEscapeLetsGoOfTheKeyboard) {
    GarageRun run;
    run.Launch();
    ASSERT_TRUE(run.Play("nickname_escape.txt"));
    // Focus is kept in two places, the UI's focused object and the field's own flag, and Escape
    // has to clear both.
    EXPECT_EQ(run.engine->ui().Focused(), nullptr);
    EXPECT_FALSE(run.Ui().menuUI.profileMenu.nickname->focused) << "the field still edits, hidden";
}

TEST(GarageJourney, QuitEndsTheGame) {
    GarageRun run("two_cars.json");
    run.Launch();
    // The run stops at the quit, before the script's later lines (which would fail) are reached.
    ASSERT_TRUE(run.Play("quit.txt"));
    EXPECT_TRUE(run.engine->QuitRequested());
}

// What the player earned is never written over when the disk fails: each case launches the garage on
// a failing folder, acts as a player, and checks the file, its copies and the line on screen.
TEST(GarageJourney, AFailingDiskNeverCostsTheProgress) {
    using Platform::FileSystem;
    {
        SCOPED_TRACE("an unreadable file that cannot be moved aside, then the first-start reset");
        GarageRun run;
        // The object is cut off after a comma, so the file cannot be parsed.
        std::ofstream(run.data / "GameData.json") << "{\"currentScore\": 4500,";
        // The fault is set before Launch because both the attempt to move the file aside and the
        // reset happen during it.
        FileSystem::InjectFault(0, EROFS, FileSystem::Step::Rename, true);
        run.Launch();
        run.Frames(2);
        FileSystem::ClearFault();
        EXPECT_EQ(run.SaveFile(), "{\"currentScore\": 4500,");
        EXPECT_EQ(run.engine->FindComponent<SaveNotice>(true)->gameObject().GetComponent<Platform::Text>()->text,
                  "Progress is not being saved: GameData.json could not be read and is kept as it is");
    }
    {
        SCOPED_TRACE("the player's reset when its copy cannot be written");
        GarageRun run("rich.json");
        run.Launch();
        FileSystem::InjectFault(0, ENOSPC, FileSystem::Step::Write, true);
        // The result is kept and checked after ClearFault, so a failing script cannot leave the
        // fault on for later tests.
        const bool played = run.Play("reset_refused.txt");
        FileSystem::ClearFault();
        EXPECT_TRUE(played);
        // Without a copy the reset is refused as a whole, so the money in memory is also
        // unchanged.
        EXPECT_EQ(run.Menu()->gameAssets->valuesToSave.currentMoney, 10000);
        EXPECT_FALSE(GarageTest::fs::exists(run.data / "GameData.json.before-reset-1"));
    }
    {
        SCOPED_TRACE("a save that failed is made at the next scene change");
        GarageRun run("rich.json");
        run.Launch();
        // Set after Launch, so loading is undisturbed and the rename's save is what fails.
        FileSystem::InjectFault(0, ENOSPC, FileSystem::Step::Write, true);
        const bool played = run.Play("rename_on_a_full_disk.txt");
        FileSystem::ClearFault();
        EXPECT_TRUE(played);
        // The disk still holds the old bytes, and the new name lives in memory until the scene
        // change below writes it with the fault cleared.
        EXPECT_EQ(run.SaveFile(), Read(GarageTest::Fixture("rich.json")));
        ASSERT_TRUE(run.Play("start_only.txt"));
        EXPECT_NE(run.SaveFile().find("\"nickname\":\"Bo\""), std::string::npos) << run.SaveFile();
    }
}
