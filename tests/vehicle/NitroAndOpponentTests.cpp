// Nitro for both cars and the opponent's driver: gear decision with its boost and the nitro roll.
#include "CarAccess.h"
#include "CarRig.h"

#include <gtest/gtest.h>

namespace Korvane::Velotrix {
namespace {

using Access = VehicleControllerTestAccess;
using Testing::CarRig;

// The listeners capture this, so a counter must stay where it was made: a copy or a move would
// leave the race counting into the old object. It is made after Boot and before the first press,
// so that no event is missed.
struct NitroEvents {
    int starts = 0, ends = 0;
    explicit NitroEvents(GameManager& race) {
        race.startUsingNitroEvent.AddListener([this] { ++starts; });
        race.endUsingNitroEvent.AddListener([this] { ++ends; });
    }
};

TEST(Nitro, AThreeSecondTankBurnsThreeSecondsOfStepsThenGoesOutOnce) {
    CarRig rig;
    auto* car = rig.AddCar("car", {1000});
    rig.Boot();
    NitroEvents events(*rig.race);
    car->maxTransferSpeed = 1000;
    car->EnableNitro();
    EXPECT_EQ(events.starts, 1);
    EXPECT_TRUE(car->nitroAudioSource->IsPlaying());
    int burning = 0;
    for (int i = 0; i < 400; ++i) {
        Access::DriveStep(*car);
        if (car->isNitro) ++burning;
    }
    // 3 s of 0.02 s steps, plus at most one step of rounding left in the tank.
    EXPECT_GE(burning, 150);
    EXPECT_LE(burning, 151);
    // 400 steps are 8 s, about 5 s more than the tank holds, so an end event raised again on later
    // steps would show here.
    EXPECT_EQ(events.ends, 1);
    EXPECT_FALSE(car->nitroAudioSource->IsPlaying());
}

TEST(Nitro, LightingAnEmptyTankGivesOneStartAndOneEndButNoSpeed) {
    CarRig rig;
    auto* car = rig.AddCar("car", {1000});
    rig.Boot();
    NitroEvents events(*rig.race);
    // The press itself is not refused on an empty tank: it raises the start event, and by the end
    // of the next step nitro is off and the end event has been raised.
    car->currentNitro = 0;
    car->maxTransferSpeed = 1000;
    car->currentSpeed = 10;
    car->EnableNitro();
    Access::DriveStep(*car);
    EXPECT_FALSE(car->isNitro);
    // A plain step at this speed adds 1/3; any nitro gain on top would break the tolerance.
    EXPECT_NEAR(car->currentSpeed, 10.0f + 1.0f / 3.0f, 1e-5f) << "the plain gain only";
    EXPECT_EQ(events.starts, 1);
    EXPECT_EQ(events.ends, 1);
}

TEST(Nitro, AfterTheFinishPressingDoesNothingButABurningTankStillDrains) {
    {
        CarRig rig;
        auto* car = rig.AddCar("car", {1000});
        rig.Boot();
        NitroEvents events(*rig.race);
        // Finishing first makes the press a no-op, with no start event; the second half of the
        // test turns the order round.
        car->Finish();
        car->EnableNitro();
        EXPECT_FALSE(car->isNitro);
        EXPECT_EQ(events.starts, 0);
    }
    // One engine at a time: the second rig is made after the first is gone.
    CarRig rig;
    auto* lit = rig.AddCar("car", {1000});
    rig.Boot();
    NitroEvents events(*rig.race);
    lit->currentSpeed = 100;
    lit->EnableNitro();
    lit->Finish();
    Access::DriveStep(*lit);
    EXPECT_FALSE(lit->nitroAudioSource->IsPlaying()) << "braking stops the sound";
    EXPECT_LT(lit->currentNitro, 3.0f);
    // Together with the step above these make 201 steps, or 4.02 s, enough to empty a 3 s tank
    // while the car brakes, and the end must be raised once only.
    for (int i = 0; i < 200; ++i) Access::DriveStep(*lit);
    EXPECT_EQ(events.ends, 1);
}

// A roll lights the nitro when it is above the threshold. No roll beats 99 or 100 and every roll
// beats -1, so those cases are exact; 90 leaves a small chance and is checked as a range.
TEST(OpponentNitro, RollsOnceAPeriodAgainstItsThreshold) {
    struct Case {
        int32_t threshold;
        int expectLit; // -1: some but not all
    } cases[] = {{99, 0}, {100, 0}, {-1, 100}, {90, -1}};
    for (const auto& c : cases) {
        // The fixed seed makes the rolls, and so the count for threshold 90, the same on each run.
        CarRig rig(77);
        auto* car = rig.AddCar("opponent", {1000}, true);
        rig.Boot();
        car->SetRandomNitroChance(c.threshold);
        // The 6000 steps below are 120 s, so a tank this large cannot run dry and switch off a
        // nitro that a roll has lit.
        car->currentNitro = 1e6f;
        car->maxTransferSpeed = 1000;
        int lit = 0;
        for (int roll = 0; roll < 100; ++roll) {
            // Cleared before each window so that a nitro lit in an earlier one is not counted
            // again.
            car->isNitro = false;
            for (int i = 0; i < 60; ++i) Access::DriveStep(*car); // at least one roll in each window
            if (car->isNitro) ++lit;
        }
        if (c.expectLit >= 0) {
            EXPECT_EQ(lit, c.expectLit) << c.threshold;
        } else {
            EXPECT_GT(lit, 0);
            EXPECT_LT(lit, 30);
        }
    }
}

TEST(OpponentNitro, PerfectStartOpponentRollsEveryEightSeconds) {
    CarRig rig;
    auto* car = rig.AddCar("opponent", {1000}, true);
    rig.Boot();
    // Every roll succeeds at -1, so the moment the nitro lights is the moment of the first roll.
    car->SetRandomNitroChance(-1);
    car->startNitroTimeout = 8;
    car->maxTransferSpeed = 1000;
    // 395 steps are 7.9 s and the ten more below bring it to 8.1 s, which brackets the 8 s timeout
    // without depending on rounding at the exact step.
    for (int i = 0; i < 395; ++i) Access::DriveStep(*car);
    EXPECT_FALSE(car->isNitro);
    for (int i = 0; i < 10; ++i) Access::DriveStep(*car);
    EXPECT_TRUE(car->isNitro);
}

TEST(OpponentDriver, ShiftsUpNearTheRedLineOfThePlayersDashboardAndNeverDown) {
    CarRig rig;
    auto* car = rig.AddCar("opponent", {60, 100, 140}, true);
    rig.Boot();
    // A threshold of 100 keeps the nitro off, so each step's gain is the plain 1/3 the needle
    // angles below are worked out with.
    car->SetRandomNitroChance(100);
    car->maxTransferSpeed = 60;
    // The decision reads the speed after this step's gain of 1/3.
    car->currentSpeed = 40; // needle at -34: far from the red line at -100
    Access::DriveStep(*car);
    EXPECT_EQ(car->currentTransmission, 0);
    car->currentSpeed = 53; // needle at -77.8: still more than 20 away
    Access::DriveStep(*car);
    EXPECT_EQ(car->currentTransmission, 0);
    // In a gear limited to 60 the needle is at 100 - 200 * speed / 60, so it comes within 20 of
    // the red line at a speed of 54.
    car->currentSpeed = 55; // needle at -84.4: within 20
    Access::DriveStep(*car);
    EXPECT_EQ(car->currentTransmission, 1);
    EXPECT_FLOAT_EQ(car->maxTransferSpeed, 100.0f);
    EXPECT_EQ(rig.race->perfectShifts, 0) << "the opponent is never judged";

    car->currentSpeed = 5; // slow in second gear: no down-shift
    // Fifty steps take the speed only to about 22, where the needle of the 100 gear is still far
    // from the red line, so no up-shift can hide a down-shift.
    for (int i = 0; i < 50; ++i) Access::DriveStep(*car);
    EXPECT_EQ(car->currentTransmission, 1);
}

TEST(OpponentDriver, ANarrowTachometerScaleShiftsEveryDriveStepUpToTheLastGear) {
    CarRig rig;
    auto* car = rig.AddCar("opponent", {60, 100, 140, 180, 220, 250}, true);
    rig.Boot();
    car->SetRandomNitroChance(100);
    // The whole scale spans 10 degrees, so even a standing needle is within 20 of the red line and
    // the driver shifts at each step.
    rig.dash().tachometerLimits = {5, -5};
    car->maxTransferSpeed = 60;
    car->currentSpeed = 1;
    for (int i = 1; i <= 5; ++i) {
        Access::DriveStep(*car);
        EXPECT_EQ(car->currentTransmission, i);
    }
    // Index 5 is the last of six gears, so a further step must leave it alone, not run past the
    // list.
    Access::DriveStep(*car);
    EXPECT_EQ(car->currentTransmission, 5);
}

TEST(OpponentDriver, BoostsWithAboutHalfOfItsShiftsAtTwelvePercent) {
    int boosted = 0;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        CarRig rig(seed);
        auto* car = rig.AddCar("opponent", {60, 100}, true);
        rig.Boot();
        car->SetRandomNitroChance(100);
        // A default below 1 makes a target engine volume of 1.0 the mark of a boosted shift; with
        // a default of 1 the two cases could not be told apart.
        car->defaultEngineVolume = 0.5f;
        car->maxTransferSpeed = 60;
        car->currentSpeed = 55;
        Access::DriveStep(*car);
        ASSERT_EQ(car->currentTransmission, 1);
        // The step adds its gain before it shifts, so a boost works on 55.33 and ends near 61.97.
        const float atShift = 55.0f + 1.0f / 3.0f;
        const bool boost = car->targetEngineVolume == 1.0f;
        rig.Frames(120); // the race has not started: only the boost can move the speed
        if (boost) {
            ++boosted;
            EXPECT_NEAR(car->currentSpeed, atShift * 1.12f, 0.5f);
        } else {
            EXPECT_FLOAT_EQ(car->currentSpeed, atShift);
        }
    }
    // Half of 40 shifts is 20, and the bounds leave about 12 either way. The seeds are fixed, so
    // the count does not vary between runs.
    EXPECT_GT(boosted, 8);
    EXPECT_LT(boosted, 32);
}

} // namespace
} // namespace Korvane::Velotrix
