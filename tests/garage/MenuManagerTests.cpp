// The garage controller's rules that a player cannot see directly: the camera glide, which pages close
// the first-run boards, the profile's level labels, the moments of the designer hooks, and the content
// check of the garage's car list.
#include "GarageRun.h"

#include "garage/DemoInfo.h"
#include "platform/Log.h"
#include "vehicle/VehicleController.h"

#include <gtest/gtest.h>

#include <glm/gtx/quaternion.hpp>

using namespace Korvane::Velotrix;
using GarageTest::GarageRun;

namespace {
glm::vec3 CameraPosition(GarageRun& run) { return run.Menu()->defaultCamera->transform.Position(); }
// The place the "cars" page sends the default camera to. It is read from the scene each time, so
// moving the shop camera in the content does not break the tests.
glm::vec3 ShopPose(GarageRun& run) { return run.Menu()->carsShopCamera->transform.Position(); }
float Distance(const glm::vec3& a, const glm::vec3& b) { return glm::length(a - b); }
} // namespace

// Each case compares one frame of movement with a straight line from the start pose to the shop
// pose. The fraction is speed times frame time, capped at 1: speed 5 gives 5/60, about 0.083 of
// the way, while speed 1000 would give about 16.7 and so lands on the target.
TEST(MenuCamera, GlidesAFractionOfTheWayCappedAtTheTarget) {
    struct Case {
        const char* what;
        float speed;
        bool immediately;
        float expectedFraction; // of the first frame's way (1/60 s)
    };
    const Case cases[] = {
        {"default speed: 5/60 of the way", 5.0f, false, 5.0f / 60.0f},
        {"a speed past one frame is capped at the target", 1000.0f, false, 1.0f},
        {"speed 0 never moves", 0.0f, false, 0.0f},
        {"the immediate switch lands in the same frame", 0.0f, true, 1.0f},
    };
    for (const Case& c : cases) {
        GarageRun run("two_cars.json");
        run.Launch();
        run.Frames(1);
        MenuManager* menu = run.Menu();
        // Both settings have to be in place before OpenMenu, because the single frame after it is
        // the one measured.
        menu->cameraTransitionSpeed = c.speed;
        menu->switchCamerasImmediately = c.immediately;
        const glm::vec3 start = CameraPosition(run);
        const glm::vec3 target = ShopPose(run);
        // The two poses must lie well apart, or every fraction would pass: at more than 1 unit,
        // 5/60 of the way is over 0.083, far above the tolerance of 0.001.
        ASSERT_GT(Distance(start, target), 1.0f);
        menu->OpenMenu("cars");
        run.Frames(1);
        const glm::vec3 expected = start + (target - start) * c.expectedFraction;
        EXPECT_LT(Distance(CameraPosition(run), expected), 1e-3f) << c.what;
        // Rotation is compared only where the camera has arrived. The absolute value is needed
        // because a quaternion and its negative describe the same rotation, so a dot product near
        // -1 is a match too.
        if (c.expectedFraction == 1.0f) {
            const glm::quat seen = menu->defaultCamera->transform.Rotation();
            const glm::quat want = menu->carsShopCamera->transform.Rotation();
            EXPECT_GT(std::abs(glm::dot(seen, want)), 0.9999f) << c.what;
        }
        // One still frame could hide a very slow drift. Thirty more with exact equality show that
        // speed 0 holds the camera in place.
        run.Frames(30);
        if (c.speed == 0.0f && !c.immediately) {
            EXPECT_EQ(CameraPosition(run), start) << c.what;
        }
    }
}

// The camera is first sent to the shop, away from its starting pose. A page that wrongly pulled it
// back to the main menu's pose would then show up, and with the immediate switch it would do so
// within the ten frames.
TEST(MenuCamera, AvatarsAndSettingsLeaveTheCameraWhereItWas) {
    for (const char* page : {"avatars", "settings"}) {
        GarageRun run("two_cars.json");
        run.Launch();
        run.Frames(1);
        run.Menu()->switchCamerasImmediately = true;
        run.Menu()->OpenMenu("cars");
        run.Frames(1);
        const glm::vec3 atShop = CameraPosition(run);
        run.Menu()->OpenMenu(page);
        run.Frames(10);
        EXPECT_EQ(CameraPosition(run), atShop) << page;
    }
}

TEST(MenuNavigation, AnUnknownPageHidesEveryPanel) {
    GarageRun run("two_cars.json");
    run.Launch();
    run.Frames(1);
    // "garage" matches none of the page names. The panels are checked without running a frame, so
    // OpenMenu itself must have hidden them.
    run.Menu()->OpenMenu("garage");
    const MenuUI& ui = run.Ui().menuUI;
    for (const auto* o :
         {ui.mainMenu.mainObject.Get(), ui.selectCarMenu.mainObject.Get(), ui.profileMenu.mainObject.Get(),
          ui.settingsMenu.mainObject.Get(), ui.upgradeMenu.mainObject.Get(), ui.avatarsMenu.mainObject.Get()})
        EXPECT_FALSE(o->ActiveSelf()) << o->name;
}

TEST(InfoBoards, ClosedByTheShopProfileUpgradeAndSettingsButNotByAvatarsOrTheMainMenu) {
    struct Case {
        const char* page;
        bool closes;
    };
    const Case cases[] = {{"cars", true},     {"profile", true},  {"upgrade", true},
                          {"settings", true}, {"avatars", false}, {"menu", false}};
    for (const Case& c : cases) {
        // A fresh run for each page, so that boards closed by one case cannot make the next one
        // pass.
        GarageRun run;
        run.Launch();
        run.Frames(1);
        DemoInfo* boards = run.engine->FindComponent<DemoInfo>(true);
        ASSERT_TRUE(boards->mainCanvas->ActiveSelf()) << "a new player sees the boards";
        run.Menu()->OpenMenu(c.page);
        run.Frames(1);
        EXPECT_EQ(boards->mainCanvas->ActiveSelf(), !c.closes) << c.page;
    }
}

TEST(InfoBoards, HiddenForAPlayerWithACarAndBackAfterAReset) {
    GarageRun run("two_cars.json");
    run.Launch();
    run.Frames(1);
    EXPECT_FALSE(run.engine->FindComponent<DemoInfo>(true)->mainCanvas->ActiveSelf());
    // The boards are looked for only after another launch, and the component is looked up again
    // there rather than kept from the first one.
    run.Menu()->ResetAllData();
    run.Launch();
    run.Frames(1);
    EXPECT_TRUE(run.engine->FindComponent<DemoInfo>(true)->mainCanvas->ActiveSelf());
}

// The fill is (score - current band) / (next band - current band), taken after the level has
// risen. Score 200 from stored level 0 moves to level 1, so (200 - 100) / (300 - 100) = 0.5. Score
// 50 with stored level 1 stays there and gives (50 - 100) / 200 = -0.25, so the value is not
// clamped at zero.
TEST(ProfilePage, LevelLabelsAndFillBar) {
    struct Case {
        int score;
        int level; // stored level before the page opens
        const char* current;
        const char* next;
        float fill;
    };
    // The shipped bands: 0, 100, 300, 600, 1000, 1500, 2200, 3000, 4000, 5500, 10000.
    const Case cases[] = {
        {50, 0, "lvl 1\n(0)", "lvl 2\n(100)", 0.5f},
        {200, 0, "lvl 2\n(100)", "lvl 3\n(300)", 0.5f}, // the level rises on the way
        {4750, 8, "lvl 9\n(4000)", "lvl 10\n(5500)", 0.5f},
        {7000, 9, "lvl 10\n(5500)", "", 1.0f},           // the last level: full bar, no next label
        {50, 1, "lvl 2\n(100)", "lvl 3\n(300)", -0.25f}, // the level never falls
    };
    for (const Case& c : cases) {
        GarageRun run("two_cars.json");
        run.Launch();
        run.Frames(1);
        // A reference into the live record: the score and level must be written before OpenMenu,
        // which fills in the labels and the bar.
        ValuesToSave& record = run.Menu()->gameAssets->valuesToSave;
        record.currentScore = c.score;
        record.currentLevel = c.level;
        run.Menu()->OpenMenu("profile");
        const ProfileMenu& page = run.Ui().menuUI.profileMenu;
        EXPECT_EQ(page.currentLevel->text, c.current) << c.score;
        EXPECT_EQ(page.nextLevel->text, c.next) << c.score;
        EXPECT_FLOAT_EQ(page.currentLevelFill->fillAmount, c.fill) << c.score;
        EXPECT_EQ(page.currentScore->text, std::to_string(c.score));
    }
}

// Each listener writes down the state it finds at the moment it is called. Comparing the whole
// list at the end therefore checks three things at once: the order of the hooks, that each fires
// exactly once, and how far the controller's work has got by then.
TEST(MenuHooks, FireAtTheirMoments) {
    GarageRun run;
    run.Launch();
    run.Frames(1);
    MenuManager* menu = run.Menu();
    ValuesToSave& record = menu->gameAssets->valuesToSave;
    std::vector<std::string> seen;
    menu->carPurchaseEvent.AddListener([&] {
        // Paid and owned, not yet selected or written.
        seen.push_back("purchase money=" + std::to_string(record.currentMoney) + " owned=" +
                       std::to_string(record.purchasedCars.size()) + " selected=" + std::to_string(record.selectedCar) +
                       " file=" + std::to_string(run.SaveFile().find("hatchback\"]") != std::string::npos));
    });
    // The record already holds the new selection here, but the button still reads "Buy": the label
    // is refreshed after the hook.
    menu->carSelectEvent.AddListener([&] {
        seen.push_back("select selected=" + std::to_string(record.selectedCar) +
                       " button=" + run.Ui().menuUI.selectCarMenu.selectButtonText->text);
    });
    // The stage is still -1 in this hook, so a listener that needs the new stage cannot read it
    // from the record yet.
    menu->upgradeInstallEvent.AddListener(
        [&] { seen.push_back("upgrade stage=" + std::to_string(record.installedUpgrades["hatchbackengineStage"])); });
    // At this point the money is back at 1000 and the stage map is empty, not yet refilled with -1
    // entries, while the old car is still on show.
    menu->resetAllDataEvent.AddListener([&] {
        seen.push_back("reset money=" + std::to_string(record.currentMoney) +
                       " keys=" + std::to_string(record.installedUpgrades.Count()) +
                       " car=" + std::to_string(menu->CarOnShow() != nullptr));
    });
    menu->OpenMenu("cars");
    run.Ui().menuUI.selectCarMenu.selectCarButton->onClick.Invoke();
    menu->OpenMenu("upgrade");
    // Buying the car left no money, so the stage has to be paid for from here.
    record.currentMoney = 300;
    menu->BuyUpgrade();
    menu->ResetAllData();
    EXPECT_EQ(seen,
              (std::vector<std::string>{"purchase money=0 owned=1 selected=-1 file=0", "select selected=0 button=Buy",
                                        "upgrade stage=-1", "reset money=1000 keys=0 car=1"}));
}

TEST(UpgradeShop, FirstViewOfAKindCreatesItsStageEntry) {
    GarageRun run("two_cars.json");
    run.Launch();
    run.Frames(1);
    MenuManager* menu = run.Menu();
    // A reference, so assigning the filtered copy below changes the record the controller works
    // on.
    UpgradesDictionary& map = menu->gameAssets->valuesToSave.installedUpgrades;
    // An older record that lacks the nitro entry of the selected car.
    UpgradesDictionary without;
    // The entry is left out by copying all the others into a second map.
    for (const auto& [key, value] : map)
        if (key != "hatchbacknitroStage") without.Add(key, value);
    map = without;
    menu->OpenMenu("upgrade");
    menu->ChooseUpgrade("nitro", true);
    EXPECT_EQ(map["hatchbacknitroStage"], -1);
    EXPECT_NE(run.SaveFile().find("hatchbacknitroStage"), std::string::npos) << "written at once";
    EXPECT_EQ(run.Ui().menuUI.upgradeMenu.nameText->text, "Nitro - Stage 1 | 3");
    // A hand-edited stage below -1 offers the first stage and buys exactly that one.
    map["hatchbackengineStage"] = -5;
    menu->ChooseUpgrade("engine", true);
    EXPECT_EQ(run.Ui().menuUI.upgradeMenu.nameText->text, "Engine - Stage 1 | 4");
    menu->gameAssets->valuesToSave.currentMoney = 300;
    // The purchase must store 0, the first stage, and not -5 + 1 = -4. The label shows the next
    // stage on offer, counted from 1, so stored stage 0 reads "Stage 2".
    menu->BuyUpgrade();
    EXPECT_EQ(map["hatchbackengineStage"], 0);
    EXPECT_EQ(run.Ui().menuUI.upgradeMenu.nameText->text, "Engine - Stage 2 | 4");
    // Puts the slot on nitro, index 3, so that the unknown name after it has a known slot to leave
    // alone.
    menu->ChooseUpgrade("nitro", false);
    // A text that names no kind keeps the slot and frees every kind button.
    menu->ChooseUpgrade("spoiler", false);
    EXPECT_EQ(menu->CurrentUpgradeSlot(), 3);
    EXPECT_TRUE(run.Ui().menuUI.upgradeMenu.nitroButton->interactable);
}

TEST(GarageContent, AGarageWithoutCarsIsRefusedNamingFileAndField) {
    GarageRun run("", [](GarageTest::Json& menu) { menu["cars"] = GarageTest::Json::array(); });
    // The content is checked without launching the game, so the test registers the component types
    // itself.
    RegisterGameTypes();
    const auto errors = Platform::CheckContent(run.content);
    // Exactly one error: the empty list must not set off further complaints about the same garage.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].file, "scenes/Garage.json");
    EXPECT_EQ(errors[0].field, "Garage.MenuManager.cars");
    EXPECT_NE(errors[0].reason.find("no cars"), std::string::npos);
}

TEST(GarageContent, TheShippedGarageIsComplete) {
    GarageRun run;
    RegisterGameTypes();
    EXPECT_TRUE(Platform::CheckContent(run.content).empty());
    run.Launch();
    const MenuManager* menu = run.Menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->cars.size(), 6u);
    EXPECT_GE(menu->opponentCars.size(), 6u);
    EXPECT_GE(menu->levels.size(), 10u);
    EXPECT_EQ(menu->defaultAvatars.size(), 8u);
    for (const auto* stages : {&menu->upgradeParameters.engineUpgrades, &menu->upgradeParameters.turboUpgrades,
                               &menu->upgradeParameters.transmissionUpgrades, &menu->upgradeParameters.nitroUpgrades,
                               &menu->upgradeParameters.weightUpgrades}) {
        EXPECT_GE(stages->size(), 3u);
        EXPECT_LE(stages->size(), 5u);
    }
    for (const auto& car : menu->cars) EXPECT_TRUE(car.vehicleController) << "every shop car has a template";
    for (const auto& car : menu->opponentCars) {
        EXPECT_TRUE(car.vehicleController);
        EXPECT_FALSE(car.name.empty());
        EXPECT_TRUE(car.avatar);
    }
}

TEST(RaceStart, DrawsEachOfTheTwoRaceScenes) {
    GarageRun run("two_cars.json");
    int seen[4] = {0, 0, 0, 0};
    // The seeds are fixed, and each scene must come up at least 4 times in the 24 launches, so a
    // draw that nearly always picks one scene fails.
    for (uint64_t seed = 1; seed <= 24; ++seed) {
        run.Launch(seed);
        run.Frames(1);
        run.Menu()->StartRace();
        run.Frames(1);
        const int scene = run.engine->ActiveScene().BuildIndex();
        // These two bounds also keep the scene number inside the four-element array that counts
        // it.
        ASSERT_GE(scene, 1);
        ASSERT_LE(scene, 2) << "only the garage's two race names count";
        ++seen[scene];
    }
    EXPECT_GT(seen[1], 3);
    EXPECT_GT(seen[2], 3);
}

TEST(GarageSetUp, ASelectionPastTheCarListIsDroppedWithALogLine) {
    GarageRun run("selected_out_of_range.json");
    // Capturing starts before the launch, since the line is logged while the garage sets itself
    // up.
    Platform::LogCapture log;
    run.Launch();
    run.Frames(1);
    EXPECT_TRUE(log.Contains("selectedCar 9 names no car"));
    EXPECT_EQ(run.Menu()->gameAssets->valuesToSave.selectedCar, -1);
    EXPECT_FALSE(run.Ui().menuUI.mainMenu.startGameButton->interactable) << "no race without a car on show";
    EXPECT_EQ(run.Menu()->gameAssets->valuesToSave.purchasedCars.size(), 2u) << "the purchases stay";
}

TEST(MenuNavigation, BackToTheMainMenuShowsTheSelectedCarOrNone) {
    struct Case {
        const char* save;
        const char* shownAfter; // "" = no car on show
    };
    const Case cases[] = {{"two_cars.json", "hatchback"}, {"", ""}};
    for (const Case& c : cases) {
        GarageRun run(c.save);
        run.Launch();
        run.Frames(1);
        MenuManager* menu = run.Menu();
        menu->OpenMenu("cars");
        // One step from the hatchback leads to the saloon in both cases, so the car being browsed
        // differs from the one expected afterwards.
        menu->ChangeCar("+");
        ASSERT_EQ(menu->CarOnShow()->carId, "saloon");
        menu->OpenMenu("menu");
        run.Frames(1);
        if (*c.shownAfter) {
            ASSERT_NE(menu->CarOnShow(), nullptr);
            EXPECT_EQ(menu->CarOnShow()->carId, c.shownAfter);
        } else {
            EXPECT_EQ(menu->CarOnShow(), nullptr) << "no car selected: none on show";
        }
        // Counting vehicles in the whole scene catches a browsed car that was left behind even
        // though CarOnShow no longer points to it.
        size_t cars = 0;
        run.engine->ActiveScene().ForEachObject(
            [&](Platform::GameObject& o) { cars += o.GetComponent<VehicleController>() != nullptr; });
        EXPECT_EQ(cars, *c.shownAfter ? 1u : 0u) << "the browsed car is gone from the scene";
    }
}

// The middle entry has no template and adds no keys: two cars with five kinds each make 10. The
// saloon's key shows that the empty entry is skipped and does not end the walk through the list.
TEST(DataReset, WritesTheFiveStageKeysOfEveryCarWithATemplate) {
    GarageRun run("", [](GarageTest::Json& menu) {
        menu["cars"] = GarageTest::Json::array({{{"vehicleController", "@Pipit Hatch"}},
                                                {{"vehicleController", nullptr}},
                                                {{"vehicleController", "@Solenne Saloon"}}});
    });
    run.Launch();
    const UpgradesDictionary& map = run.Menu()->gameAssets->valuesToSave.installedUpgrades;
    EXPECT_EQ(map.Count(), 10u);
    for (const auto& [key, value] : map) EXPECT_EQ(value, -1) << key;
    EXPECT_TRUE(map.ContainsKey("saloonweightStage"));
}
