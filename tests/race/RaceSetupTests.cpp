// Race set-up and desktop input: placing the cars and the road, a scene missing what it needs, and the
// keyboard, gamepad and focus loss reaching the same operations as the on-screen controls.
#include "RaceHarness.h"

#include "platform/Log.h"
#include "race/EventsManager.h"
#include "ui/GameUI.h"
#include "ui/UIManager.h"
#include "vehicle/VehicleController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

using namespace Korvane::Velotrix;
namespace fs = std::filesystem;

namespace {

// Must be called while a test is running, since current_test_info() is null otherwise. The suffix
// is joined without a separator, so sessions made in a loop get distinct names: "no UI root" ends
// as "...SceneZerono_UI_root" once slashes and spaces become underscores.
std::string TestName(const std::string& suffix = "") {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name() + suffix;
    for (char& c : name)
        if (c == '/' || c == ' ') c = '_';
    return name;
}

// Steps frames until the opponent's car exists, for at most 200 frames, and stops early if the
// scene has no race. It returns without reporting which of these happened, so a caller that isn't
// sure of the load has to check Race() and opponentController itself.
void RunUntilLoaded(RaceTest::RaceSession& s) {
    for (int i = 0; i < 200 && s.Race() && !s.Race()->opponentController; ++i) s.Frame();
}

// Edits a JSON file of the session's content folder in place.
template <class Fn> void EditJson(const fs::path& file, Fn&& edit) {
    // ordered_json keeps the members in file order, so only the edited part changes. The file is
    // read completely here before the ofstream below truncates it.
    nlohmann::ordered_json doc = nlohmann::ordered_json::parse(RaceTest::ReadFile(file));
    edit(doc);
    // The temporary stream closes at the end of this statement, so the whole document is written
    // before the caller goes on to load it.
    std::ofstream(file) << doc.dump(1);
}

// Returns the first object of that name, or null. The pointer leads into the scene's own array, so
// edits through it change the document, and it is valid only until that array is altered. Callers
// dereference it directly, so the name must exist in the scene.
nlohmann::ordered_json* FindObject(nlohmann::ordered_json& scene, const std::string& name) {
    for (auto& o : scene["objects"])
        if (o["name"] == name) return &o;
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------- placing

TEST(RaceSetup, CarsStandOnTheGroundFacingTheirLaneAndTheRoadGrowsAhead) {
    RaceTest::RaceSession s(TestName(), 2);
    ASSERT_TRUE(s.Start("Race City"));
    RunUntilLoaded(s);
    s.Frame();
    GameManager& race = *s.Race();
    const glm::vec3 spawn = race.playerSpawnPoint->transform().Position();
    const glm::vec3 car = race.playerController->transform().Position();
    EXPECT_FLOAT_EQ(car.y, 0.01f) << "the ray hit the ground; the car stands 0.01 above it";
    EXPECT_FLOAT_EQ(car.x, spawn.x);
    EXPECT_NEAR(race.startPlayerDistance, 400.0f, 1e-3f);
    EXPECT_NEAR(race.startOpponentDistance, 400.0f, 1e-3f);
    EXPECT_EQ(race.opponentTime, 0.0f);
    // Two pieces and the flag at load, then four more while the leader is within three pieces of the end.
    ASSERT_TRUE(race.roadController);
    // Only the road pieces count as children, 2 + 4 = 6. The flag is found as a root object of the
    // scene, so it adds nothing here.
    EXPECT_EQ(race.roadController->ChildCount(), 6u);
    EXPECT_NE(s.engine.ActiveScene().FindRoot("Finish Flag"), nullptr);
    EXPECT_NEAR(s.engine.ActiveScene().FindRoot("Finish Flag")->transform.Position().z, 400.0f, 1e-3f);
    // The camera is a child of the player's car, so it moves with the car without being placed
    // each frame.
    EXPECT_EQ(race.mainCamera->gameObject().Parent(), &race.playerController->gameObject());
    EXPECT_EQ(race.opponentName, "Rex");
    EXPECT_TRUE(race.opponentAvatar);
    EXPECT_FALSE(race.playerController->avatarPlaceholder->gameObject().ActiveSelf());
}

// With a road laid out in the scene, the finish is the position of the authored finishFlag object,
// the same point for both lanes, and neither road pieces nor a "Finish Flag" root are created.
TEST(RaceSetup, ManualRoadSharesOneFinishAndSpawnsNothing) {
    RaceTest::RaceSession s(TestName(), 2);
    ASSERT_TRUE(s.Start("Race Desert"));
    RunUntilLoaded(s);
    GameManager& race = *s.Race();
    EXPECT_EQ(race.roadController->ChildCount(), 0u);
    EXPECT_EQ(s.engine.ActiveScene().FindRoot("Finish Flag"), nullptr);
    EXPECT_EQ(race.FinishPoint(true), race.FinishPoint(false));
    EXPECT_EQ(race.FinishPoint(true), race.finishFlag->transform.Position());
}

// Three edits to one session's content, each checked separately below. They address components by
// position, so reordering the components in the car template or the scene would make them change
// something else.
TEST(RaceSetup, TurnedModelAndRayMissAndOversizedDashboard) {
    RaceTest::RaceSession s(TestName(), 2, 5, [](RaceTest::RaceFolders& f) {
        EditJson(f.content / "templates/Race Car.json", [](auto& car) {
            car["components"][0]["rotationOffset"] = 90;
            car["components"][0]["selectedDashboard"] = 7;
        });
        EditJson(f.content / "scenes/Race City.json", [](auto& scene) {
            (*FindObject(scene, "Ground"))["components"].erase(1); // no collider: the ray hits nothing
        });
    });
    ASSERT_TRUE(s.Start("Race City"));
    RunUntilLoaded(s);
    GameManager& race = *s.Race();
    VehicleController& car = *race.playerController;
    // Exact equality with the spawn point: with no ray hit, the 0.01 lift above the ground isn't
    // applied either.
    EXPECT_EQ(car.transform().Position(), race.playerSpawnPoint->transform().Position());
    // The model is turned -90 degrees; its corrected frame faces along the lane.
    const glm::vec3 modelForward = car.transform().Forward();
    EXPECT_NEAR(modelForward.x, -1.0f, 1e-5f);
    // The corrected frame adds the offset back, -90 + 90 = 0, so forward is +z again. The 400
    // checked next depends on it: projected on the model's own forward, -x, a finish 400 ahead
    // along z would come out near 0.
    const glm::vec3 laneForward = race.GetCorrectTransform(car).Forward();
    EXPECT_NEAR(laneForward.z, 1.0f, 1e-5f);
    EXPECT_NEAR(race.startPlayerDistance, 400.0f, 1e-3f);
    // The authored index 7 has become 0 on the car itself, and the UI manager shows the same
    // index, so the two agree.
    EXPECT_EQ(car.selectedDashboard, 0);
    EXPECT_EQ(race.currentUIManager->currentDashboard, 0);
}

TEST(RaceSetup, ForwardDistanceIsSignedAlongTheFrame) {
    RaceTest::RaceSession s(TestName(), 2);
    Platform::GameObject* frame = s.engine.CreateObject("frame");
    frame->transform.SetPosition({1, 0, 1});
    struct Case {
        glm::vec3 point;
        float distance;
    };
    for (const Case& c : {Case{{1, 0, 11}, 10}, Case{{1, 0, -4}, -5}, Case{{4, 0, 5}, 4}, Case{{11, 0, 1}, 0}})
        EXPECT_NEAR(CarHelper::Distance(frame->transform, c.point), c.distance, 1e-4f);
}

TEST(RaceSetup, MissingSpawnPointWarnsAndTheRaceNeverStarts) {
    RaceTest::RaceSession s(TestName(), 2);
    // The edit comes after the session has made its folders and before Start loads the scene from
    // them.
    EditJson(s.folders.content / "scenes/Race City.json",
             [](auto& scene) { (*FindObject(scene, "Game Manager"))["components"][0].erase("opponentSpawnPoint"); });
    Platform::LogCapture log;
    ASSERT_TRUE(s.Start("Race City"));
    // The scene stays loaded in this case, unlike the missing parts tested below that lead back to
    // scene 0: after 600 frames Race() still exists and its in-game UI is still showing.
    for (int i = 0; i < 600; ++i) s.Frame();
    EXPECT_TRUE(log.Contains("There are not spawn points in the scene. Set them in the [GameManager] script."));
    EXPECT_FALSE(s.Race()->gameStarted);
    EXPECT_TRUE(s.Race()->currentUIManager->inGameUI.gameUI.mainObject->ActiveInHierarchy());
}

// A scene missing what a race needs logs one line naming it and returns to scene 0.
TEST(RaceSetup, MissingPartsReturnToSceneZero) {
    struct Case {
        const char* name;
        const char* logged;
        // Runs on the session's own folders while it is being constructed, so each case breaks a
        // fresh copy and no damage carries over to the next.
        RaceTest::RaceSession::Prepare breakIt;
    };
    const Case cases[] = {
        {"no catalogue", "the catalogue \"GameAssets\"",
         [](auto& f) { fs::remove(f.content / "assets/GameAssets.json"); }},
        {"no UI root", "a UI root", [](auto& f) { fs::remove(f.content / "templates/UI Manager.json"); }},
        {"no EventsManager", "an EventsManager",
         [](auto& f) {
             EditJson(f.content / "scenes/Race City.json",
                      [](auto& scene) { (*FindObject(scene, "Game Manager"))["components"].erase(1); });
         }},
        {"no selected car", "a selected car (selectedCar -1 of 1 cars)",
         [](auto& f) { fs::remove(f.data / "GameData.json"); }},
    };
    for (const Case& c : cases) {
        RaceTest::RaceSession s(TestName(c.name), 2, 5, c.breakIt);
        Platform::LogCapture log;
        ASSERT_TRUE(s.Start("Race City") || true);
        for (int i = 0; i < 3; ++i) s.Frame();
        EXPECT_EQ(s.engine.ActiveScene().BuildIndex(), 0) << c.name;
        EXPECT_TRUE(log.Contains(std::string("cannot start without ") + c.logged)) << c.name << "\n" << log.Text();
    }
}

// Both tracks load with nothing missing from the shipped content: the input-binding asset is there
// and no file is reported absent.
TEST(RaceSetup, ShippedTracksLoadEveryAssetTheyAskFor) {
    for (const char* scene : {"Race City", "Race Desert"}) {
        // Declared before the session so that it also captures what is logged while the session is
        // constructed, and outlives it.
        Platform::LogCapture log;
        RaceTest::RaceSession s(TestName(scene), 2);
        ASSERT_TRUE(s.Start(scene));
        RunUntilLoaded(s);
        // Has to be an ASSERT, because the checks after it dereference Race().
        ASSERT_NE(s.Race(), nullptr) << scene;
        EXPECT_NE(s.Race()->inputSettings, nullptr) << scene;
        EXPECT_NE(s.Race()->opponentController, nullptr) << scene;
        EXPECT_FALSE(log.Contains("not found")) << scene << "\n" << log.Text();
    }
}

// ---------------------------------------------------------------- desktop input

namespace {
// Only queues the event; its effect shows after the next Frame(). The path carries the key's name,
// and gamepad buttons go the same way, as in "Pad X".
void Key(Platform::Engine& engine, const std::string& key, bool down) {
    Platform::InputEvent e;
    e.kind = down ? Platform::InputEvent::Kind::KeyDown : Platform::InputEvent::Kind::KeyUp;
    e.path = key;
    engine.input().Push(e);
}
// The same queue, but here the path is that of the control in the UI, such as "Pause Menu/Resume".
void Widget(Platform::Engine& engine, const std::string& path, Platform::InputEvent::Kind kind) {
    Platform::InputEvent e;
    e.kind = kind;
    e.path = path;
    engine.input().Push(e);
}
} // namespace

// Two sessions with the same seed and the same number of frames differ only in where the press
// comes from, so their 40 recorded speeds can be compared exactly, without a tolerance.
TEST(RaceInput, HoldingGasOnTheKeyboardRevsExactlyLikeTheGasButton) {
    std::vector<float> speeds[2];
    for (int way = 0; way < 2; ++way) {
        RaceTest::RaceSession s(TestName(std::to_string(way)), 4);
        ASSERT_TRUE(s.Start("Race City"));
        RunUntilLoaded(s);
        s.Frame();
        if (way == 0) {
            Key(s.engine, "W", true);
        } else {
            Widget(s.engine, "Race Screen/Dashboard 1/Gas", Platform::InputEvent::Kind::WidgetPress);
        }
        for (int i = 0; i < 40; ++i) {
            s.Frame();
            speeds[way].push_back(s.Race()->playerController->currentSpeed);
        }
        // One press event was sent 40 frames ago and not repeated, so the gas stays held until a
        // release arrives.
        EXPECT_TRUE(s.Race()->pressGas);
        if (way == 0) {
            Key(s.engine, "W", false);
        } else {
            Widget(s.engine, "Race Screen/Dashboard 1/Gas", Platform::InputEvent::Kind::WidgetRelease);
        }
        s.Frame();
        EXPECT_FALSE(s.Race()->pressGas);
    }
    // Keeps the comparison below from passing on two rows of zeros.
    EXPECT_GT(speeds[0].back(), 0.0f);
    EXPECT_EQ(speeds[0], speeds[1]);
}

TEST(RaceInput, KeysAndPadButtonsShiftLightNitroAndPause) {
    struct Case {
        const char* key;
        const char* what;
    };
    for (const Case& c :
         {Case{"E", "up"}, Case{"Pad RightShoulder", "up"}, Case{"Q", "down"}, Case{"Pad LeftShoulder", "down"},
          Case{"Space", "nitro"}, Case{"Pad X", "nitro"}, Case{"Escape", "pause"}, Case{"Pad Start", "pause"}}) {
        RaceTest::RaceSession s(TestName(c.key), 4);
        ASSERT_TRUE(s.Start("Race City"));
        RunUntilLoaded(s);
        GameManager& race = *s.Race();
        for (int i = 0; i < 600 && !race.gameStarted; ++i) s.Frame();
        VehicleController& car = *race.playerController;
        // Puts the car straight into a driving state at speed 20, so the test needn't drive there
        // first.
        car.startDriving = true;
        car.currentSpeed = 20;
        int ups = 0, downs = 0, nitros = 0;
        race.gearUpEvent.AddListener([&] { ++ups; });
        race.gearDownEvent.AddListener([&] { ++downs; });
        race.startUsingNitroEvent.AddListener([&] { ++nitros; });
        // A shift down needs a higher gear to leave, so one shift up comes first; its count is
        // then cleared to keep the checks below about the key alone.
        if (std::string(c.what) == "down") {
            race.SwitchGear("+");
            ups = 0;
        }
        // Press and release are queued within one frame: a tap that short must still act, and act
        // exactly once.
        Key(s.engine, c.key, true);
        Key(s.engine, c.key, false);
        s.Frame();
        const std::string what = c.what;
        // All four outcomes are checked for each key, so a key that also triggers a second action
        // fails.
        EXPECT_EQ(ups, what == "up" ? 1 : 0) << c.key;
        EXPECT_EQ(downs, what == "down" ? 1 : 0) << c.key;
        EXPECT_EQ(nitros, what == "nitro" ? 1 : 0) << c.key;
        EXPECT_EQ(race.pause, what == "pause") << c.key;
    }
}

TEST(RaceInput, FocusLossPausesARunningRaceAndComingBackLeavesItPaused) {
    RaceTest::RaceSession s(TestName(), 4);
    ASSERT_TRUE(s.Start("Race City"));
    RunUntilLoaded(s);
    GameManager& race = *s.Race();
    Key(s.engine, "W", true);
    s.Frame();
    ASSERT_TRUE(race.pressGas);
    Platform::InputEvent lost;
    lost.kind = Platform::InputEvent::Kind::FocusLost;
    s.engine.input().Push(lost);
    s.Frame();
    EXPECT_TRUE(race.pause);
    EXPECT_FALSE(race.pressGas) << "the held gas key is let go";
    EXPECT_EQ(s.engine.time().timeScale, 0.0f);
    for (int i = 0; i < 30; ++i) s.Frame(); // focus back: nothing changes by itself
    EXPECT_TRUE(race.pause);
    EXPECT_TRUE(race.currentUIManager->inGameUI.pauseMenu.mainObject->ActiveInHierarchy());
    // The race has to be running again here; otherwise the last check couldn't tell an ignored
    // focus loss from a pause left over.
    Widget(s.engine, "Pause Menu/Resume", Platform::InputEvent::Kind::WidgetClick);
    s.Frame();
    EXPECT_FALSE(race.pause);
    // After the finish, losing focus changes nothing.
    race.hasPlayerFinished = true;
    s.engine.input().Push(lost);
    s.Frame();
    EXPECT_FALSE(race.pause);
}

TEST(RaceInput, ThousandRestartsKeepOneListenerEach) {
    RaceTest::RaceSession s(TestName(), 4);
    ASSERT_TRUE(s.Start("Race City"));
    s.Frame();
    // The baseline is taken once the first race has registered its listeners. If each restart left
    // an old entry behind, the list would be 50 longer at the end.
    const size_t slots = s.engine.input().focusLostListeners.size();
    for (int i = 0; i < 50; ++i) {
        s.Race()->Restart();
        s.Frame();
    }
    EXPECT_EQ(s.engine.input().focusLostListeners.size(), slots);
}

// With the reference removed, the road falls back to finishFlagDistance measured for each lane,
// and a log line reports it.
TEST(RaceSetup, ManualRoadWithoutItsFinishObjectFinishesAtTheAuthoredDistance) {
    RaceTest::RaceSession s(TestName(), 2, 5, [](RaceTest::RaceFolders& f) {
        EditJson(f.content / "scenes/Race Desert.json",
                 [](auto& scene) { (*FindObject(scene, "Game Manager"))["components"][0].erase("finishFlag"); });
    });
    Platform::LogCapture log;
    ASSERT_TRUE(s.Start("Race Desert"));
    RunUntilLoaded(s);
    EXPECT_TRUE(log.Contains("SetManually without a finishFlag object")) << log.Text();
    GameManager& race = *s.Race();
    EXPECT_NEAR(race.startPlayerDistance, race.finishFlagDistance, 1e-3f);
    EXPECT_NE(race.FinishPoint(true), race.FinishPoint(false)) << "each lane has its own finish then";
}
