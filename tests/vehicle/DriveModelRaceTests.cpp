// The drive model alone, with no engine, through a whole race: a plain loop of frames and physics
// steps (the loop's own timer) with the race's countdown, start judgement, launch blend and boost
// frames, driven as the game's race is driven, finishes on the same frame at the same speed.
#include "../race/RaceHarness.h"

#include "platform/FrameTimer.h"
#include "platform/Random.h"
#include "vehicle/DriveModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Korvane::Velotrix {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// The player: revs into the middle of the start window during the last two seconds, shifts up early
// in the shift window (waiting three frames after each press for the needle to follow), lights nitro
// after the second shift. Reads only the car's state, so both races get the same presses from it.
struct Driver {
    int settle = 0, shifts = 0;
    struct Press {
        bool gas = false, shift = false, nitro = false;
    };
    Press Decide(const DriveState& s, size_t gears, bool started, float remaining) {
        Press p;
        if (!started) {
            p.gas = remaining < 2.0f && s.currentTacho > 10.0f;
            return p;
        }
        if (settle > 0) --settle;
        if (s.startDriving && settle == 0 && size_t(s.currentTransmission) + 1 < gears && s.currentTacho <= 40.0f) {
            p.shift = true;
            settle = 3;
            p.nitro = ++shifts == 2;
        }
        return p;
    }
};

struct Finish {
    long long frame = -1;
    float time = 0, speed = 0;
    int32_t gear = 0;
    bool perfectStart = false;
};

TEST(DriveModelAlone, FinishesAWholeRaceOnTheSameFrameAsTheGamesRace) {
    RaceTest::RaceSession session("model-alone", 7, 3, {}, true);
    ASSERT_TRUE(session.Start("Race City"));
    GameManager* race = nullptr;
    for (int f = 0; f < 600 && !(race && race->playerController); ++f) {
        session.Frame();
        race = session.Race();
    }
    ASSERT_TRUE(race && race->playerController) << "the cars are on the grid";
    VehicleController& car = *race->playerController;
    ASSERT_NE(race->CurrentDial().dial, nullptr);

    // What the model alone is given: the car's parameters and state as placed, the dial's scales,
    // the race's length and countdown, and the loop timer where the game's stands.
    const DriveParameters parameters = car;
    DriveState alone = car;
    const CarRace::Dial shown = race->CurrentDial();
    const CarDial dial = *shown.dial;
    const float length = race->startPlayerDistance;
    const float countdown = float(int32_t(race->countdownValue));
    const long long gridFrame = session.engine.time().frameCount;
    Platform::FrameTimer timer;
    for (long long f = 0; f < gridFrame; ++f) timer.Advance(kFrame, 1.0f);

    // The game's race.
    Finish game;
    {
        Driver driver;
        for (long long f = 1; f < 60 * 120 && !race->hasPlayerFinished; ++f) {
            const auto press =
                driver.Decide(car, car.gears.size(), race->gameStarted, race->countdownValue - race->currentTimerValue);
            if (!race->gameStarted) race->PressGas(press.gas ? "+" : "-");
            if (press.shift) race->SwitchGear("+");
            if (press.nitro) race->EnableNitro();
            session.Frame();
            if (race->hasPlayerFinished)
                game = {f, race->playerTime, car.currentSpeed, car.currentTransmission, race->playerPerfectStart};
        }
    }
    ASSERT_GE(game.frame, 0) << "the game's race finished";

    // The same race, the model alone.
    Finish model;
    {
        Driver driver;
        Platform::Random random(1); // the player's draws only shake its needles
        CarGauges gauges;
        DriveModel::Reset(alone, parameters); // the car's start step
        bool started = false, perfect = false, good = false, finished = false;
        float countdownClock = 0, time = 0;
        for (long long f = 1; f < 60 * 120 && !finished; ++f) {
            const auto press = driver.Decide(alone, parameters.gears.size(), started, countdown - countdownClock);
            if (press.shift && started) DriveModel::ShiftUp(alone, parameters, &dial, shown.gearText, float(kFrame));
            if (press.nitro && started) DriveModel::EnableNitro(alone);
            DriveInputs in;
            in.dial = &dial;
            in.started = started;
            in.gas = !started && press.gas;
            in.launched = perfect || good;
            in.tachometerNeedle = shown.tachometerNeedle;
            in.speedometerNeedle = shown.speedometerNeedle;
            in.nitroNeedle = shown.nitroNeedle;
            in.frameTime = Platform::FrameTimer::kFixedStep; // the clock inside a physics step
            const Platform::FrameTiming t = timer.Advance(kFrame, 1.0f);
            for (int i = 0; i < t.steps; ++i)
                DriveModel::Step(alone, parameters, in, Platform::FrameTimer::kFixedStep, random, gauges);
            // The race's frame: clock, finish, then the countdown or the launch blend.
            if (started) time += t.frameTime;
            if (length - alone.distance <= 1.0f) {
                finished = true;
                model = {f, time, alone.currentSpeed, alone.currentTransmission, perfect};
                break;
            }
            if (started) {
                if (!alone.startDriving)
                    DriveModel::BlendLaunch(alone, perfect ? 10.0f : good ? 6.0f : 0.0f, t.frameTime);
            } else {
                countdownClock += t.frameTime;
                if (countdown - countdownClock <= -0.3f) {
                    started = true;
                    const glm::vec2 w = dial.perfectStartRange;
                    perfect = GameHelper::IsBetween(alone.currentTacho, w.x, w.y);
                    good = !perfect && GameHelper::IsBetween(alone.currentTacho, w.x - 20.0f, w.y + 20.0f);
                    if (perfect || good) alone.currentSpeed = 0;
                }
            }
            DriveModel::BoostFrame(alone, t.frameTime); // the boost's routine, after the frame's step
        }
    }
    EXPECT_TRUE(game.perfectStart) << "the driver launches inside the window";
    EXPECT_EQ(model.perfectStart, game.perfectStart);
    EXPECT_EQ(model.frame, game.frame);
    EXPECT_FLOAT_EQ(model.time, game.time);
    EXPECT_FLOAT_EQ(model.speed, game.speed);
    EXPECT_EQ(model.gear, game.gear);
}

} // namespace
} // namespace Korvane::Velotrix
