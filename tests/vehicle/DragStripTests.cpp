// A whole headless drag race on the real engine loop: the player's car, driven by a test driver that
// revs into the start window and shifts inside the shift window, against the game's own opponent.
// The race controller's loop is stood in for by a small test component: countdown, start signal with
// the launch judgement, launch blend, finish at 400 world units.
#include "CarRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Korvane::Velotrix {
namespace {

using Testing::CarRig;

// World units along z; a car counts as finished once it is within 1 unit of this, so from z = 399
// on.
constexpr float kFinishDistance = 400.0f;
constexpr float kCountdown = 3.0f;

// Both ends count as inside, and the ends may come in either order, so a window written {50, -50}
// accepts the same needle positions as {-50, 50}.
bool Between(float v, glm::vec2 w) { return std::min(w.x, w.y) <= v && v <= std::max(w.x, w.y); }

// Stands in for the race loop: countdown, start signal, launch blend and the finish test.
class TestRaceLoop final : public Platform::Component {
    VELOTRIX_COMPONENT(TestRaceLoop)
public:
    GameManager* race = nullptr;
    VehicleController* cars[2] = {nullptr, nullptr}; // player, opponent
    // Starts with the first frame, not with the start signal, so the finish times below include
    // the countdown.
    float clock = 0;
    float finishTime[2] = {-1, -1};

    void Update() override {
        const float dt = Platform::Engine::Get().time().deltaTime;
        clock += dt;
        if (!race->gameStarted) {
            // The signal comes 0.3 s after the countdown reaches zero, at 3.3 s. The return leaves
            // the launch and finish tests to the next frame.
            if (clock >= kCountdown + 0.3f) StartRace();
            return;
        }
        for (int i = 0; i < 2; ++i) {
            VehicleController& car = *cars[i];
            if (!car.startDriving)
                Launch(car, dt, i == 0 ? LaunchTarget() : (race->opponentPerfectStart ? 10.0f : 0.0f));
            // The isFinished check makes Finish run once per car and keeps the first finish time.
            // The distance is sampled once per frame, so a fast car may already be past the line
            // here.
            if (!car.isFinished && kFinishDistance - car.transform().Position().z <= 1.0f) {
                car.Finish();
                finishTime[i] = clock;
            }
        }
    }

private:
    // Speed at which the drive model takes over: 10 after a perfect start, 6 after a good one, 0
    // after a missed one.
    float LaunchTarget() const { return race->playerPerfectStart ? 10.0f : (race->playerGoodStart ? 6.0f : 0.0f); }

    // Closes a share of the gap each frame, 1/6 at 60 frames per second. From 0 toward 10 the gap
    // after 13 frames is about 0.93, below 1, and the car starts driving at about 9.07. The clamp
    // keeps a frame longer than 0.1 s from overshooting the target.
    static void Launch(VehicleController& car, float dt, float target) {
        car.currentSpeed += (target - car.currentSpeed) * std::clamp(10.0f * dt, 0.0f, 1.0f);
        if (std::fabs(car.currentSpeed - target) < 1.0f) car.startDriving = true;
    }

    void StartRace() {
        race->gameStarted = true;
        for (VehicleController* car : cars) car->targetEngineVolume = car->defaultEngineVolume;
        // The draw comes from the engine's own generator, which the rig seeds, so the seed decides
        // whether the opponent gets a perfect start.
        if (Platform::Engine::Get().random().Range(0, 2) == 1) {
            cars[1]->startNitroTimeout = 8;
            race->opponentPerfectStart = true;
        }
        const glm::vec2 window = cars[0]->CurrentDashboard()->perfectStartRange;
        const float t = cars[0]->currentTacho;
        if (Between(t, window)) {
            race->playerPerfectStart = true;
            // Until now the speed held the launch revs. Zeroing it lets the launch blend climb
            // from a standstill; after a missed start the revs stay and the blend brings them down
            // toward 0.
            cars[0]->currentSpeed = 0;
        } else if (Between(t, {window.x - 20, window.y + 20})) {
            race->playerGoodStart = true;
            cars[0]->currentSpeed = 0;
        }
    }
};

// The player: holds the needle in the middle of the start window, then shifts up late inside the
// shift window and lights nitro after the second shift.
class TestDriver final : public Platform::Component {
    VELOTRIX_COMPONENT(TestDriver)
public:
    GameManager* race = nullptr;
    VehicleController* car = nullptr;
    int shifts = 0;
    float firstShiftClock = -1;
    float clock = 0;
    // Stays at -1 until sampled, as does the first shift's clock; the negative value means "not
    // yet".
    float speedOneSecondAfterFirstShift = -1;

    void Update() override {
        clock += Platform::Engine::Get().time().deltaTime;
        const glm::vec2 window = car->CurrentDashboard()->perfectShiftRange;
        const glm::vec2 limits = car->CurrentDashboard()->tachometerLimits;
        const float mid = 0.5f * (limits.x + limits.y);
        if (!race->gameStarted) {
            // The needle falls as the revs rise, so gas is pressed while the needle is above the
            // middle and released once it has passed it. Repeating this each frame keeps the
            // needle close to the middle.
            race->pressGas = car->currentTacho > mid; // rev up to the middle of the scale, and hold it there
            return;
        }
        race->pressGas = false;
        if (firstShiftClock >= 0 && speedOneSecondAfterFirstShift < 0 && clock >= firstShiftClock + 1.0f)
            speedOneSecondAfterFirstShift = car->currentSpeed;
        if (!car->startDriving || car->isFinished) return;
        // The size is cast to a signed type before the subtraction, so an empty gear list gives -1
        // and counts as the last gear instead of wrapping to a huge index.
        const bool lastGear = car->currentTransmission >= int32_t(car->gears.size()) - 1;
        // With a window of {-50, 50} the driver waits for -45 or lower: each gear is used almost
        // to its end, yet the shift still falls inside the window.
        const float lateInWindow = std::min(window.x, window.y) + 5.0f; // the needle falls toward the red line
        if (!lastGear && Between(car->currentTacho, window) && car->currentTacho <= lateInWindow) {
            car->NextTransmission();
            // Counts presses, not gear changes. A shift the car refused would show up as fewer
            // gear-up events than shifts.
            ++shifts;
            if (firstShiftClock < 0) firstShiftClock = clock;
            if (shifts == 2) car->EnableNitro();
        }
    }
};

// Hashes both cars' positions and speeds after every physics step (it is the last object stepped).
class StepHasher final : public Platform::Component {
    VELOTRIX_COMPONENT(StepHasher)
public:
    VehicleController* cars[2] = {nullptr, nullptr};
    uint64_t hash = 1469598103934665603ull;
    int steps = 0;
    void FixedUpdate() override {
        for (VehicleController* car : cars) {
            const glm::vec3 p = car->transform().Position();
            Mix(p.x);
            Mix(p.y);
            Mix(p.z);
            Mix(car->currentSpeed);
        }
        ++steps;
    }

private:
    // Mixes the exact bit pattern, low byte first, so the smallest rounding difference changes the
    // hash. For 1.0f, 0x3F800000, the bytes go in as 00, 00, 80, 3F.
    void Mix(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        for (int i = 0; i < 4; ++i) {
            hash ^= (bits >> (8 * i)) & 0xFFu;
            hash *= 1099511628211ull;
        }
    }
};

// Plain values copied out of the race, because the rig and its objects are gone when RunDragStrip
// returns.
struct RaceResult {
    uint64_t hash = 0;
    int steps = 0;
    int shifts = 0, perfectShifts = 0, gearUps = 0, nitroStarts = 0;
    bool perfectStart = false, finished[2] = {false, false}, stopped[2] = {false, false};
    float finishTime[2] = {-1, -1};
    float finalZ[2] = {0, 0};
    float speedOneSecondAfterFirstShift = -1;
    float topSpeed = 0;
};

RaceResult RunDragStrip(uint64_t seed, bool judged) {
    CarRig rig(seed);
    if (!judged) rig.dash().currentGearText.Reset(); // no gear label: shifts are not judged
    const std::vector<int32_t> gears{60, 100, 140, 180, 220, 250};
    VehicleController* player = rig.AddCar("Player", gears);
    VehicleController* opponent = rig.AddCar("Opponent", gears, true);
    player->transform().SetPosition({-2, 0, 0});
    opponent->transform().SetPosition({2, 0, 0});

    // The pointers of these three helpers must be set before the first frame, since their updates
    // use them without a null check.
    auto* loop = rig.engine.CreateObject("Race Loop")->AddComponent<TestRaceLoop>();
    loop->race = rig.race;
    loop->cars[0] = player;
    loop->cars[1] = opponent;
    auto* driver = rig.engine.CreateObject("Test Driver")->AddComponent<TestDriver>();
    driver->race = rig.race;
    driver->car = player;
    auto* hasher = rig.engine.CreateObject("Step Hasher")->AddComponent<StepHasher>();
    hasher->cars[0] = player;
    hasher->cars[1] = opponent;

    RaceResult r;
    // The opponent shifts without raising this event, so the count covers the player alone.
    rig.race->gearUpEvent.AddListener([&] { ++r.gearUps; });
    rig.race->startUsingNitroEvent.AddListener([&] { ++r.nitroStarts; });
    // At most 7200 frames, or 120 s of race time. A race that never ends leaves the loop with its
    // finished or stopped flags false, and the test fails instead of hanging.
    for (int frame = 0; frame < 60 * 120; ++frame) {
        rig.Frame();
        r.topSpeed = std::max(r.topSpeed, player->currentSpeed);
        // Speed alone is not enough: both cars also stand at 0 before the start. The exact
        // comparison works because braking ends at exactly 0.
        const bool done = player->isFinished && opponent->isFinished && player->currentSpeed == 0.0f &&
                          opponent->currentSpeed == 0.0f;
        if (done) break;
    }
    r.hash = hasher->hash;
    r.steps = hasher->steps;
    r.shifts = driver->shifts;
    r.perfectShifts = rig.race->perfectShifts;
    r.perfectStart = rig.race->playerPerfectStart;
    r.speedOneSecondAfterFirstShift = driver->speedOneSecondAfterFirstShift;
    const VehicleController* cars[2] = {player, opponent};
    for (int i = 0; i < 2; ++i) {
        r.finished[i] = cars[i]->isFinished;
        r.stopped[i] = cars[i]->currentSpeed == 0.0f;
        r.finishTime[i] = loop->finishTime[i];
        r.finalZ[i] = cars[i]->transform().Position().z;
    }
    return r;
}

TEST(DragStrip, PlayerLaunchesPerfectlyShiftsPerfectlyFinishesAndStops) {
    const RaceResult r = RunDragStrip(2024, true);
    EXPECT_TRUE(r.perfectStart) << "the driver held the needle inside the start window";
    // Six gears allow five up-shifts at most; four show that the car got at least into fifth.
    EXPECT_GE(r.shifts, 4) << "through the gearbox";
    EXPECT_EQ(r.perfectShifts, r.shifts) << "every up-shift inside the window is judged perfect";
    EXPECT_EQ(r.gearUps, r.shifts);
    EXPECT_EQ(r.nitroStarts, 1);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "player" : "opponent");
        EXPECT_TRUE(r.finished[i]);
        EXPECT_TRUE(r.stopped[i]);
        EXPECT_GE(r.finalZ[i], kFinishDistance - 1.0f);
        EXPECT_GT(r.finishTime[i], kCountdown);
    }
    EXPECT_LE(r.topSpeed, 250.0f + 1.0f);
}

// Both runs share the seed and the driver's rules, and the missing gear label first matters at the
// first shift. The speed one second later therefore shows what the boost added.
TEST(DragStrip, PerfectShiftBoostLiftsTheSpeedAndShortensTheRun) {
    const RaceResult judged = RunDragStrip(2024, true);
    const RaceResult unjudged = RunDragStrip(2024, false);
    EXPECT_EQ(unjudged.perfectShifts, 0);
    EXPECT_GE(unjudged.shifts, 4);
    EXPECT_GT(judged.speedOneSecondAfterFirstShift, unjudged.speedOneSecondAfterFirstShift + 1.0f);
    EXPECT_LT(judged.finishTime[0], unjudged.finishTime[0]);
    std::printf("one second after the first shift: %.2f judged, %.2f not; finish %.2f s against %.2f s\n",
                judged.speedOneSecondAfterFirstShift, unjudged.speedOneSecondAfterFirstShift, judged.finishTime[0],
                unjudged.finishTime[0]);
}

TEST(DragStrip, AFixedSeedRunsTheSameRaceTwice) {
    const RaceResult a = RunDragStrip(99, true);
    const RaceResult b = RunDragStrip(99, true);
    EXPECT_EQ(a.steps, b.steps);
    EXPECT_EQ(a.hash, b.hash);
    EXPECT_EQ(a.finishTime[1], b.finishTime[1]);
    // More than 500 steps of 0.02 s is over 10 s of race, so two runs that ended at once cannot
    // pass as equal.
    EXPECT_GT(a.steps, 500);
}

} // namespace
} // namespace Korvane::Velotrix
