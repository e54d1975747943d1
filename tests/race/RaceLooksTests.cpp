// The strip's looks that follow the race: the start tree's lamps through the countdown, the tyre
// smoke, the nitro flame and the camera kick, and that none of them changes the race.
#include "RaceHarness.h"
#include "race/RaceEffects.h"
#include "race/StartLights.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

using namespace Korvane::Velotrix;

namespace {

TEST(StartLights, AmberRowForTheCountdownsNumber) {
    // `row` counts from 0 in the order the ambers light, and -1 means none is lit. With three
    // rows, 3.5 rounds to 4 and stays dark, while 3.4 rounds to 3 and gives row 0. At 0.4 the
    // number is 0, one past the last row, so the result is held at row 2.
    struct Case {
        float remaining;
        int row;
    };
    // Three rows: dark until "3" shows, then one row for each number, the last through "GO!".
    // The numbers round half away from zero, as the countdown's label does.
    const Case cases[] = {{5.0f, -1}, {3.5f, -1}, {3.4f, 0}, {2.5f, 0}, {2.4f, 1},
                          {1.5f, 1},  {1.4f, 2},  {0.4f, 2}, {0.0f, 2}, {-0.29f, 2}};
    for (const Case& c : cases) EXPECT_EQ(StartLights::AmberFor(c.remaining, 3), c.row) << c.remaining;
    EXPECT_EQ(StartLights::AmberFor(1.0f, 0), -1); // a tree without ambers
}

// What the tree shows: "-" all dark, "1".."3" that amber row alone, "G" the green row alone.
std::string TreeState(const StartLights& tree) {
    // A missing row, or one without a renderer, reads as dark. Brightness does not matter: any
    // emission above zero counts as lit.
    auto lit = [](const Platform::GameObject* row) {
        const auto* mr = row ? row->GetComponent<Platform::MeshRenderer>() : nullptr;
        return mr && (mr->emission.r + mr->emission.g + mr->emission.b) > 0;
    };
    // Every lit row adds its mark, so two rows lit together give "12" or "3G". Such a string
    // matches none of the expected states, which is how an overlap shows up.
    std::string s;
    for (size_t i = 0; i < tree.ambers.size(); ++i)
        if (lit(tree.ambers[i].Get())) s += std::to_string(i + 1);
    if (lit(tree.green.Get())) s += "G";
    return s.empty() ? "-" : s;
}

TEST(StartLights, LampsFollowTheCountdownOnBothStrips) {
    for (const char* scene : {"Race City", "Race Desert"}) {
        RaceTest::RaceSession s(std::string("tree-") + scene, 7, 5);
        ASSERT_TRUE(s.Start(scene));
        std::vector<std::string> seen;
        std::string countdownAtThree;
        // 840 frames are 14 seconds, enough for the opponent search, the five-second countdown and
        // some of the race after it.
        for (int f = 0; f < 60 * 14; ++f) {
            s.Frame();
            const auto* tree = s.engine.FindComponent<StartLights>();
            ASSERT_NE(tree, nullptr) << scene;
            const std::string state = TreeState(*tree);
            // Only changes are kept, so `seen` holds the order of the states and not how long each
            // lasted.
            if (seen.empty() || seen.back() != state) {
                seen.push_back(state);
                const GameManager* race = s.Race();
                // Each amber lights with its number, the green only with the start signal.
                if (state == "1") {
                    // "3" appears when the time left drops below 3.5. The tolerance of 0.05 s is
                    // three frames at 60 a second.
                    EXPECT_NEAR(race->countdownValue - race->currentTimerValue, 3.5f, 0.05f);
                }
                // Checked both ways at each change: the green row without a started race fails,
                // and so does a started race without the green row.
                EXPECT_EQ(race->gameStarted, state == "G") << state;
            }
        }
        // The whole sequence must match, so a row skipped, lit twice, or a dark gap between two
        // rows fails too.
        EXPECT_EQ(seen, (std::vector<std::string>{"-", "1", "2", "3", "G"})) << scene;
    }
}

// The first argument is the time since the kick began, the second its full length. The strength
// peaks at 1 after 0.06 s and falls from there. It must be exactly 0 at the end and beyond,
// because the camera is later compared with its old pose without tolerance.
TEST(RaceEffects, KickRisesFastAndSettlesAtNothing) {
    EXPECT_EQ(RaceEffects::KickAt(0.0f, 0.4f), 0.0f);
    EXPECT_FLOAT_EQ(RaceEffects::KickAt(0.06f, 0.4f), 1.0f);
    EXPECT_GT(RaceEffects::KickAt(0.03f, 0.4f), 0.4f);
    EXPECT_LT(RaceEffects::KickAt(0.3f, 0.4f), RaceEffects::KickAt(0.1f, 0.4f));
    EXPECT_EQ(RaceEffects::KickAt(0.4f, 0.4f), 0.0f);
    EXPECT_EQ(RaceEffects::KickAt(1.0f, 0.4f), 0.0f);
}

TEST(RaceEffects, MoreSmokeTheWorseTheLaunch) {
    RaceEffects effects;
    EXPECT_LT(effects.PuffsFor(true, false), effects.PuffsFor(false, true));
    EXPECT_LT(effects.PuffsFor(false, true), effects.PuffsFor(false, false));
}

// Counts only the children that are switched on. Without a "Tyre Smoke" root the answer is also 0,
// so a zero alone does not prove that the smoke exists; the check for more than zero at the launch
// does that.
int LivePuffs(Platform::Engine& engine) {
    int n = 0;
    for (const auto& root : engine.ActiveScene().Roots())
        if (root->name == "Tyre Smoke")
            for (const auto& puff : root->Children()) n += puff->ActiveSelf() ? 1 : 0;
    return n;
}

TEST(RaceEffects, SmokeAtTheLaunchFlameWhileNitroBurnsKickAtAPerfectShift) {
    RaceTest::RaceSession s("effects", 11, 3);
    ASSERT_TRUE(s.Start("Race Desert"));
    GameManager* race = nullptr;
    // `race` stays null until the first frame has run, hence the null tests in the condition. The
    // loop leaves in the very frame the race starts, so the smoke is watched from its beginning.
    for (int f = 0; f < 60 * 10 && !(race && race->gameStarted); ++f) {
        s.Frame();
        race = s.Race();
        if (race && !race->gameStarted) {
            EXPECT_EQ(LivePuffs(s.engine), 0);
        }
    }
    ASSERT_TRUE(race && race->gameStarted);
    // The highest count over half a second is taken, since the number of puffs changes from frame
    // to frame.
    int most = 0;
    for (int f = 0; f < 30; ++f) {
        s.Frame();
        most = std::max(most, LivePuffs(s.engine));
    }
    EXPECT_GT(most, 0) << "no smoke at the launch";
    for (int f = 0; f < 60 * 4; ++f) s.Frame();
    EXPECT_EQ(LivePuffs(s.engine), 0) << "the smoke clears";

    VehicleController* car = race->playerController.Get();
    Platform::GameObject* flame = car->gameObject().Find("Nitro Flame");
    ASSERT_NE(flame, nullptr);
    EXPECT_FALSE(flame->ActiveSelf());
    // Nitro is ignored until the race has started, so this call has to come after the loop above.
    race->EnableNitro();
    for (int f = 0; f < 5; ++f) s.Frame();
    EXPECT_TRUE(car->isNitro);
    EXPECT_TRUE(flame->ActiveSelf());
    for (int f = 0; f < 60 * 12 && car->isNitro; ++f) s.Frame();
    // One more frame lets the flame follow the flag, whichever of the car and the effects is
    // updated first.
    s.Frame();
    EXPECT_FALSE(flame->ActiveSelf()) << "the flame goes out with the nitro";

    Platform::Camera* camera = race->mainCamera.Get();
    // The resting view is read only now, with the nitro out, so that nothing but the kick can move
    // it.
    const float fov = camera->fieldOfView;
    const glm::vec3 pose = camera->transform().LocalPosition();
    // Raising the counter by hand is enough to set off the kick, so no gear change has to be
    // timed.
    ++race->perfectShifts;
    float widest = fov;
    for (int f = 0; f < 60; ++f) {
        s.Frame();
        widest = std::max(widest, camera->fieldOfView);
    }
    EXPECT_GT(widest, fov + 3);
    // Equal without tolerance: a kick that left even a tiny remainder would let the camera drift
    // with each perfect shift.
    EXPECT_EQ(camera->fieldOfView, fov);
    EXPECT_EQ(camera->transform().LocalPosition(), pose);
}

// The race and its results are the same to the last bit with the tree and the effects as without.
TEST(RaceEffects, ChangeNothingOfTheRace) {
    auto play = [](bool looks) {
        RaceTest::RaceSession s(looks ? "looks-on" : "looks-off", 5, 3, [looks](RaceTest::RaceFolders& f) {
            if (looks) return;
            const auto file = f.content / "scenes" / "Race City.json";
            auto scene = nlohmann::ordered_json::parse(RaceTest::ReadFile(file));
            for (auto& o : scene["objects"]) {
                // Indexing a JSON object with a missing key would add that key, so objects without
                // components are passed over first.
                if (!o.contains("components")) continue;
                auto& components = o["components"];
                // Going from the back keeps the indices still to be visited valid after an erase.
                // The test before the decrement also ends the unsigned loop cleanly: three
                // components are visited as 2, 1, 0.
                for (size_t i = components.size(); i-- > 0;)
                    if (components[i]["type"] == "RaceEffects") components.erase(i);
            }
            std::ofstream(file) << scene.dump(1);
            const auto tree = f.content / "templates" / "Scenery Start Lights.json";
            auto lights = nlohmann::ordered_json::parse(RaceTest::ReadFile(tree));
            auto& components = lights["components"];
            for (size_t i = components.size(); i-- > 0;)
                if (components[i]["type"] == "StartLights") components.erase(i);
            std::ofstream(tree) << lights.dump(1);
        });
        EXPECT_TRUE(s.Start("Race City"));
        EXPECT_TRUE(RaceTest::PlayToResults(s));
        const GameManager* race = s.Race();
        // Guards the comparison itself: if the component were still there in the stripped run, two
        // equal results would prove nothing.
        EXPECT_EQ(s.engine.FindComponent<RaceEffects>() != nullptr, looks);
        return std::tuple(race->playerTime, race->opponentTime, race->perfectShifts, RaceTest::ReadFile(s.SaveFile()));
    };
    // Both runs share seed and countdown. The tuples compare the times without tolerance and the
    // save file as a whole text.
    EXPECT_EQ(play(true), play(false));
}

} // namespace
