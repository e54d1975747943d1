// The ghost of the best run: a first race on the city track sets the best, the car is upgraded, and
// the second race shows the stored run step for step beside a car that now drives otherwise; the
// same second race without the ghost goes exactly the same way.
#include "RaceHarness.h"
#include "data/GameHelper.h"
#include "data/PersonalBests.h"
#include "platform/Physics.h"
#include "platform/Widgets.h"
#include "race/GhostCar.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

using namespace Korvane::Velotrix;

namespace {

std::string TestName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "-" + info->name();
}

// What a second race left behind.
struct SecondRace {
    std::vector<float> player, opponent; // the two runs' distances after each step from the signal
    std::string ghostLine, bestLine;
    bool hadGhost = false;
};

// The first race sets the best; then the selected car is upgraded and the race restarts; check sees
// each frame of the second race.
SecondRace RaceTwice(const std::string& name, bool ghostOn, const std::function<void(RaceTest::RaceSession&)>& check) {
    RaceTest::RaceSession s(name, 7);
    s.engine.prefs().SetInt(GhostCar::kPreferenceKey, ghostOn ? 1 : 0);
    EXPECT_TRUE(s.Start("Race City"));
    EXPECT_TRUE(RaceTest::PlayToResults(s));
    for (int i = 0; i < 10; ++i) s.Frame();
    EXPECT_EQ(s.engine.FindComponent<GhostCar>(), nullptr) << "no best yet, no ghost";
    GameManager* race = s.Race();
    const std::string car = race->playerController->carId;
    // An engine and a turbo stage, as the shop installs them: the stages and the raised values it writes.
    UpgradesDictionary& saved = s.catalogue->valuesToSave.installedUpgrades;
    saved[GameHelper::KeyOf(car, GameHelper::kEngineStage)] += 1;
    saved[GameHelper::KeyOf(car, GameHelper::kTurboStage)] += 1;
    saved[GameHelper::KeyOf(car, GameHelper::kAcceleration)] += 30;
    saved[GameHelper::KeyOf(car, GameHelper::kPower)] += 60;
    race->Restart();
    EXPECT_TRUE(RaceTest::PlayToResults(s, 20000, [&] { check(s); }));
    for (int i = 0; i < 10; ++i) s.Frame();
    race = s.Race();
    SecondRace out;
    out.player = race->playerController->runTrace.distance;
    out.opponent = race->opponentController->runTrace.distance;
    auto text = [race](const char* line) {
        Platform::GameObject* slip = race->currentUIManager->inGameUI.gameOver.mainObject->Find("Slip");
        const Platform::GameObject* o = slip ? slip->Find(line) : nullptr;
        const Platform::Text* t = o ? o->GetComponent<Platform::Text>() : nullptr;
        return t ? t->text : std::string("(none)");
    };
    out.ghostLine = text("Ghost");
    out.bestLine = text("Best");
    out.hadGhost = s.engine.FindComponent<GhostCar>() != nullptr;
    return out;
}

} // namespace

TEST(GhostRun, StandsAtTheStoredDistanceAfterEveryStepEvenAfterAnUpgrade) {
    std::vector<float> stored; // the best as the records file holds it
    std::set<size_t> seen;
    glm::vec3 grid{0.0f};
    const SecondRace second = RaceTwice(TestName(), true, [&](RaceTest::RaceSession& s) {
        GameManager* race = s.Race();
        GhostCar* ghost = s.engine.FindComponent<GhostCar>();
        if (!race || !race->playerController || !ghost) return;
        const VehicleController& player = *race->playerController;
        if (stored.empty()) {
            const PersonalBests records = PersonalBests::Load(s.folders.data);
            const PersonalBest* best = records.Find(player.carId, "Race City");
            ASSERT_NE(best, nullptr);
            stored = best->ghost;
            grid = player.transform().Position() - player.drivingDirection * player.distance;
            // Nothing of a car's working is copied: no controller, no collider for the ray casts.
            EXPECT_EQ(ghost->gameObject().GetComponentInChildren<VehicleController>(true), nullptr);
            EXPECT_EQ(ghost->gameObject().GetComponentInChildren<Platform::BoxCollider>(true), nullptr);
            // What is drawn of the car is, see-through.
            const Platform::GameObject& shape = ghost->gameObject();
            EXPECT_TRUE(shape.GetComponentInChildren<Platform::ModelRenderer>() ||
                        shape.GetComponentInChildren<Platform::MeshRenderer>());
            const auto* tint = ghost->gameObject().GetComponent<Platform::Tint>();
            ASSERT_NE(tint, nullptr);
            EXPECT_LT(tint->color.a, 1.0f);
        }
        if (!race->gameStarted) return;
        // Until the finish the player's own record counts the steps since the signal, one sample each.
        const size_t steps = static_cast<size_t>(ghost->StepsSinceSignal());
        if (player.runTrace.recording) {
            ASSERT_EQ(steps, player.runTrace.distance.size() - 1);
        }
        if (steps >= stored.size()) return;
        const float along = glm::dot(ghost->transform().Position() - grid, player.drivingDirection);
        ASSERT_NEAR(along, stored[steps], 1e-3f) << "step " << steps;
        seen.insert(steps);
    });
    ASSERT_FALSE(stored.empty());
    // Every step from the signal on was looked at, at least up to the player's finish.
    const size_t upTo = std::min(stored.size(), second.player.size());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(*seen.begin(), 0u);
    EXPECT_EQ(seen.size(), *seen.rbegin() + 1);
    EXPECT_GE(seen.size(), upTo);
    // The upgraded car drives another run than the one the ghost repeats.
    float apart = 0;
    for (size_t i = 0; i < upTo; ++i) apart = std::max(apart, std::fabs(second.player[i] - stored[i]));
    EXPECT_GT(apart, 1.0f);
    // The results give the gap to it.
    EXPECT_EQ(second.ghostLine.rfind("Ghost: ", 0), 0u) << second.ghostLine;
    EXPECT_NE(second.ghostLine.find(" s"), std::string::npos);
}

TEST(GhostRun, ChangesNothingInTheRace) {
    const auto none = [](RaceTest::RaceSession&) {};
    const SecondRace with = RaceTwice(TestName() + "-on", true, none);
    const SecondRace without = RaceTwice(TestName() + "-off", false, none);
    EXPECT_TRUE(with.hadGhost);
    EXPECT_FALSE(without.hadGhost);
    EXPECT_EQ(with.player, without.player);
    EXPECT_EQ(with.opponent, without.opponent);
    EXPECT_EQ(with.bestLine, without.bestLine);
    EXPECT_EQ(without.ghostLine, "");
}

TEST(GhostRun, GapAndPaceAfterTheStoredRun) {
    GhostCar ghost;
    ghost.run.step = 0.02f;
    ghost.run.startOffset = -0.01f;
    ghost.run.distance = {0.0f, 1.0f, 3.0f, 6.0f};
    EXPECT_EQ(ghost.DistanceAfter(0), 0.0f);
    EXPECT_EQ(ghost.DistanceAfter(3), 6.0f);
    EXPECT_EQ(ghost.DistanceAfter(5), 12.0f); // on at the last step's 3 m a step
    // 4.5 m lies half-way through the third step: 2.5 steps after sample 0, itself 0.01 s early.
    ASSERT_TRUE(ghost.TimeAt(4.5f));
    EXPECT_NEAR(*ghost.TimeAt(4.5f), 0.04f, 1e-6f);
    EXPECT_FALSE(ghost.TimeAt(7.0f));
}
