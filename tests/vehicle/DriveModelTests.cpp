// The drive model, the launch rev, gear changes with the perfect-shift judgement and boost, braking.
#include "CarAccess.h"
#include "CarRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Korvane::Velotrix {
namespace {

using Access = VehicleControllerTestAccess;
using Testing::CarRig;

// Eight entries, so that each gear index from 0 to 7 used below is valid.
const std::vector<int32_t> kWideGears(8, 1000); // eight gears whose limit is never reached

// The gear is a zero-based index; the failure message prints it plus one.
struct GainCase {
    int32_t acceleration, power, mass, gear;
    float gain;
};

// The expected gains fit (Acceleration / 200 + 10 × ratio) / (1.5 × gear number), with Power /
// Mass cut to a whole number. 2199 / 1100 counts as 1 and gives 10.5 / 1.5 = 7, while 2300 / 1100
// counts as 2 and gives 20.5 / 1.5 = 41/3. A mass of 0 acts as a ratio of 0 rather than dividing
// by zero.
TEST(DriveModel, GainPerStepFollowsGearAndWholeNumberPowerRatio) {
    const GainCase cases[] = {
        {100, 100, 1100, 0, 1.0f / 3.0f}, {100, 100, 1100, 1, 1.0f / 6.0f},
        {100, 100, 1100, 2, 1.0f / 9.0f}, {100, 1100, 1100, 0, 7.0f},
        {100, 2199, 1100, 0, 7.0f},       {100, 2300, 1100, 0, 41.0f / 3.0f},
        {100, 100, 0, 0, 1.0f / 3.0f},    {300, 1100, 1100, 3, (1.5f + 10.0f) / 6.0f},
    };
    for (const auto& c : cases) {
        CarRig rig;
        auto* car = rig.AddCar("car", kWideGears);
        // The start step has to run before the fields are written, so that it cannot overwrite the
        // values of the case.
        rig.Boot();
        car->carInfo.Acceleration = c.acceleration;
        car->carInfo.Power = c.power;
        car->carInfo.Mass = c.mass;
        car->currentTransmission = c.gear;
        // Writing the gear index directly bypasses the gear change, which would otherwise set this
        // limit too.
        car->maxTransferSpeed = 1000;
        car->currentSpeed = 10;
        Access::DriveStep(*car);
        EXPECT_NEAR(car->currentSpeed - 10.0f, c.gain, 1e-5f)
            << c.acceleration << "/" << c.power << "/" << c.mass << " gear " << c.gear + 1;
    }
}

// Each gear takes 0.1225 off the drag: index 0 loses 5 × 0.1225 = 0.6125 per step, index 5 loses
// nothing and index 6 gains 0.1225. The speed is put back to 200 for each gear so the cases do not
// build on each other.
TEST(DriveModel, AboveTheLimitDragFallsWithTheGearAndTurnsIntoAGainFromSeventh) {
    const float expected[] = {-0.6125f, -0.49f, -0.3675f, -0.245f, -0.1225f, 0.0f, 0.1225f, 0.245f};
    CarRig rig;
    auto* car = rig.AddCar("car", kWideGears);
    rig.Boot();
    for (int g = 0; g < 8; ++g) {
        car->currentTransmission = g;
        car->maxTransferSpeed = 100;
        car->currentSpeed = 200;
        Access::DriveStep(*car);
        EXPECT_NEAR(car->currentSpeed - 200.0f, expected[g], 1e-4f) << "gear " << g + 1;
    }
}

TEST(DriveModel, NitroAddsHalfTheGainBelowTheLimitAndTakesItAwayAbove) {
    CarRig rig;
    auto* car = rig.AddCar("car", kWideGears);
    rig.Boot();
    car->isNitro = true;
    struct Case {
        // A speed equal to the limit still counts as below it: 100 at a limit of 100 gains 0.5.
        float speed, limit, delta;
    } cases[] = {{50, 100, 0.5f}, {100, 100, 0.5f}, {150, 100, -0.5f}};
    for (const auto& c : cases) {
        car->currentSpeed = c.speed;
        car->maxTransferSpeed = c.limit;
        Access::DriveStep(*car);
        EXPECT_NEAR(car->currentSpeed - c.speed, c.delta, 1e-5f) << c.speed;
        EXPECT_TRUE(car->isNitro);
    }
    // The tank starts at 3 and drains by the step time, 0.02, in each of the three steps,
    // including the one in which nitro costs speed.
    EXPECT_NEAR(car->currentNitro, 3.0f - 3 * 0.02f, 1e-5f);
}

TEST(DriveModel, LaunchRevClimbsAt25PerSecondToTheFirstGearLimitAndFallsAt10) {
    CarRig rig;
    auto* car = rig.AddCar("car", {60, 100, 140});
    rig.Boot();
    rig.race->pressGas = true;
    // 50 steps of 0.02 s are one second, hence 25. The next 200 steps would add 100 more, but the
    // first gear's limit holds the revs at 60.
    for (int i = 0; i < 50; ++i) car->FixedUpdate();
    EXPECT_NEAR(car->currentSpeed, 25.0f, 1e-3f);
    EXPECT_FLOAT_EQ(car->CurrentAngle(), car->drivingRotation);
    for (int i = 0; i < 200; ++i) car->FixedUpdate();
    EXPECT_FLOAT_EQ(car->currentSpeed, 60.0f);
    EXPECT_EQ(car->transform().Position(), glm::vec3(0.0f)) << "the car revs in place";

    rig.race->pressGas = false;
    for (int i = 0; i < 50; ++i) car->FixedUpdate();
    EXPECT_NEAR(car->currentSpeed, 50.0f, 1e-3f);
    EXPECT_FLOAT_EQ(car->CurrentAngle(), 0.0f);
    // Eight seconds at 10 per second would take off 80 from the remaining 50, so this also shows
    // that the revs stop at 0 and do not go negative.
    for (int i = 0; i < 400; ++i) car->FixedUpdate();
    EXPECT_FLOAT_EQ(car->currentSpeed, 0.0f);
}

TEST(DriveModel, APausedStepStillMovesThePlayerButNeitherCarDrives) {
    CarRig rig;
    auto* player = rig.AddCar("player", {100});
    auto* opponent = rig.AddCar("opponent", {100}, true);
    rig.Boot();
    rig.race->gameStarted = true;
    rig.race->pause = true;
    for (auto* car : {player, opponent}) {
        car->startDriving = true;
        car->currentSpeed = 40;
        car->FixedUpdate();
        EXPECT_FLOAT_EQ(car->currentSpeed, 40.0f) << "no drive model while paused";
    }
    // World distance is a quarter of the speed times the step: 40 × 0.25 × 0.02 = 0.2 units. The
    // player's step moves the car before it looks at the pause, the opponent's looks first.
    EXPECT_NEAR(player->transform().Position().z, 40 * 0.25f * 0.02f, 1e-6f) << "the player advances first";
    EXPECT_FLOAT_EQ(opponent->transform().Position().z, 0.0f) << "the opponent stops before advancing";
}

struct UpShiftCase {
    int32_t gear;
    float speed;
    bool shifts;
};

// The bound follows the car's top speed of 250, not the gear limits, and includes its end: 245
// still shifts and 245.01 does not. Index 2 is the last of the three gears.
TEST(Gearbox, UpShiftIsRefusedInTheLastGearAndAboveMaxSpeedMinusFive) {
    const UpShiftCase cases[] = {{0, 30, true}, {0, 245, true}, {0, 245.01f, false}, {2, 30, false}};
    for (const auto& c : cases) {
        CarRig rig;
        auto* car = rig.AddCar("car", {60, 100, 140});
        rig.Boot();
        int ups = 0;
        rig.race->gearUpEvent.AddListener([&] { ++ups; });
        car->currentTransmission = c.gear;
        car->maxTransferSpeed = float(car->gears[size_t(c.gear)].maxTransferSpeed);
        car->currentSpeed = c.speed;
        car->NextTransmission();
        const int32_t expectedGear = c.shifts ? c.gear + 1 : c.gear;
        EXPECT_EQ(car->currentTransmission, expectedGear) << c.speed;
        // A refused shift must leave the limit alone as well as the gear.
        EXPECT_FLOAT_EQ(car->maxTransferSpeed, float(car->gears[size_t(expectedGear)].maxTransferSpeed));
        EXPECT_EQ(ups, c.shifts ? 1 : 0);
        EXPECT_EQ(car->LowerEngineSound(), c.shifts);
    }
}

struct JudgementCase {
    float tacho;
    glm::vec2 window;
    bool gearText;
    bool perfect;
};

// Both ends of the window count as perfect and a reversed window works the same. The last case has
// the needle in the middle but no gear label: the car still shifts, without being judged.
TEST(Gearbox, UpShiftWithTheNeedleInsideTheWindowIsPerfectAndCounted) {
    const JudgementCase cases[] = {
        {0, {-50, 50}, true, true},      {-50, {-50, 50}, true, true},  {50, {-50, 50}, true, true},
        {50.5f, {-50, 50}, true, false}, {-60, {-50, 50}, true, false}, {10, {50, -50}, true, true},
        {0, {-50, 50}, false, false},
    };
    for (const auto& c : cases) {
        CarRig rig;
        auto* car = rig.AddCar("car", {60, 100, 140});
        rig.Boot();
        rig.dash().perfectShiftRange = c.window;
        if (!c.gearText) rig.dash().currentGearText.Reset();
        int perfectEvents = 0;
        rig.race->perfectShiftEvent.AddListener([&] { ++perfectEvents; });
        car->currentTacho = c.tacho;
        car->currentSpeed = 30;
        car->NextTransmission();

        SCOPED_TRACE(c.tacho);
        EXPECT_EQ(car->currentTransmission, 1);
        EXPECT_EQ(rig.race->perfectShifts, c.perfect ? 1 : 0);
        EXPECT_EQ(perfectEvents, c.perfect ? 1 : 0);
        // A perfect shift aims the engine at twice its default volume; an ordinary one aims it at
        // silence while the gear changes.
        EXPECT_FLOAT_EQ(car->targetEngineVolume, c.perfect ? 2.0f * car->defaultEngineVolume : 0.0f);
        // The rig hides the popup's parent, so the check has to look at the whole hierarchy rather
        // than the popup's own flag.
        EXPECT_EQ(rig.popup().gameObject().ActiveInHierarchy(), c.perfect);
        if (c.perfect) {
            EXPECT_EQ(rig.popup().text, "Perfect Shift");
        }
        if (c.gearText) {
            EXPECT_EQ(rig.dash().currentGearText->text, "2");
        }
    }
}

TEST(Gearbox, OpponentShiftsSilentlyWithoutEventsOrJudgement) {
    CarRig rig;
    auto* car = rig.AddCar("opponent", {60, 100, 140}, true);
    rig.Boot();
    int ups = 0;
    rig.race->gearUpEvent.AddListener([&] { ++ups; });
    // The play count is compared with this baseline, so sounds played before the shift do not
    // matter.
    const uint32_t plays = car->switchGearAudioSource->PlayCount();
    car->currentTacho = 0;
    car->NextTransmission();
    EXPECT_EQ(car->currentTransmission, 1);
    EXPECT_EQ(ups, 0);
    EXPECT_EQ(rig.race->perfectShifts, 0);
    EXPECT_EQ(car->switchGearAudioSource->PlayCount(), plays);
    // The dashboard belongs to the player, so the opponent's gear must not be written to it.
    EXPECT_EQ(rig.dash().currentGearText->text, "");
}

TEST(Gearbox, DownShiftInFirstGearReappliesTheGearButFiresNothing) {
    CarRig rig;
    auto* car = rig.AddCar("car", {60, 100, 140});
    const std::shared_ptr<const Platform::AudioClip> clip = std::make_shared<Platform::AudioClip>();
    car->gears[0].specificEngineSound = clip;
    rig.Boot();
    int downs = 0;
    rig.race->gearDownEvent.AddListener([&] { ++downs; });
    const uint32_t plays = car->switchGearAudioSource->PlayCount();
    // A deliberately wrong limit: its return to 60 shows that the gear was applied again although
    // the index stayed at 0.
    car->maxTransferSpeed = 999;
    car->PreviousTransmission();
    EXPECT_EQ(car->currentTransmission, 0);
    EXPECT_FLOAT_EQ(car->maxTransferSpeed, 60.0f);
    EXPECT_EQ(car->engineAudioSource->clip.Get(), clip.get());
    EXPECT_EQ(rig.dash().currentGearText->text, "1");
    EXPECT_EQ(downs, 0);
    EXPECT_EQ(car->switchGearAudioSource->PlayCount(), plays);

    car->currentSpeed = 10;
    // Up twice and down once takes the index from 0 to 2 and back to 1, so the limit is 100 and
    // the label, which shows the index plus one, reads "2".
    car->NextTransmission();
    car->NextTransmission();
    car->PreviousTransmission();
    EXPECT_EQ(car->currentTransmission, 1);
    EXPECT_FLOAT_EQ(car->maxTransferSpeed, 100.0f);
    EXPECT_EQ(rig.dash().currentGearText->text, "2");
    EXPECT_EQ(downs, 1);
}

// Holds the car at the start line with the race running: nothing but the boost moves its speed.
VehicleController* StandingCarInRace(CarRig& rig) {
    auto* car = rig.AddCar("car", {60, 100, 140, 180, 220, 260});
    rig.Boot();
    // Without this the car would still be in its launch rev, which lowers the speed by 10 per
    // second when no gas is pressed. startDriving stays false, so the drive model does not add
    // speed either.
    rig.race->gameStarted = true;
    return car;
}

TEST(Boost, PerfectShiftPullsTheSpeedTenPercentUpOverFramesThenEnds) {
    CarRig rig;
    auto* car = StandingCarInRace(rig);
    car->currentSpeed = 50;
    car->currentTacho = 0;
    car->NextTransmission();
    ASSERT_EQ(rig.race->perfectShifts, 1);
    EXPECT_FLOAT_EQ(car->SwitchGearBodyRotation(), car->drivingRotation * -0.5f);
    float last = car->currentSpeed;
    int frames = 0;
    // The target is 50 × 1.1 = 55. Each frame closes 3 / 60 = 5 % of the gap, so the gap of 5
    // falls below 0.5 after about 45 frames. The cap of 300 ends the loop if the boost stalls.
    while (std::fabs(car->currentSpeed - 55.0f) >= 0.5f && frames < 300) {
        rig.Frame();
        EXPECT_GE(car->currentSpeed, last);
        last = car->currentSpeed;
        ++frames;
    }
    EXPECT_LT(frames, 120) << "a 3-per-second blend closes the gap within about a second";
    // The boost stops once it is within half a unit and does not snap to 55, so the test compares
    // with the speed reached.
    const float settled = car->currentSpeed;
    rig.Frames(10);
    EXPECT_FLOAT_EQ(car->currentSpeed, settled) << "the boost ended";
    rig.Frames(60);
    EXPECT_FLOAT_EQ(car->SwitchGearBodyRotation(), 0.0f) << "lean recovered after one second";
    EXPECT_FLOAT_EQ(car->targetEngineVolume, car->defaultEngineVolume);
}

TEST(Boost, NeverHoldsBackACarWhoseOwnGainCarriesItPastTheTarget) {
    CarRig rig;
    auto* car = StandingCarInRace(rig);
    car->carInfo.Acceleration = 300; // 0.5 per step in second gear: faster than the boost closes in
    car->startDriving = true;
    car->currentSpeed = 20;
    car->currentTacho = 0;
    car->NextTransmission();
    ASSERT_EQ(rig.race->perfectShifts, 1);
    rig.Frames(120); // 2 s: 100 steps of 0.5
    // The boost's target is only 22, and a blend still running would drag the car back to it. Its
    // own gain brings about 50 in 100 steps, so it reaches about 70, above the 62 required and
    // below second gear's limit of 100.
    EXPECT_GT(car->currentSpeed, 20.0f * 1.1f + 40.0f) << "the car kept accelerating after the boost";
}

TEST(Boost, PopupHidesTwoSecondsAfterTheLatestPerfectShift) {
    CarRig rig;
    auto* car = StandingCarInRace(rig);
    car->currentSpeed = 20;
    car->currentTacho = 0;
    car->NextTransmission();
    EXPECT_TRUE(rig.popup().gameObject().ActiveInHierarchy());
    rig.Frames(90); // 1.5 s
    // The needle has moved during the frames, so it is put back to make the second shift perfect
    // too.
    car->currentTacho = 0;
    car->NextTransmission(); // restarts the hide timer
    // Now 2.5 s after the first shift but 1 s after the second. The next 66 frames bring the
    // second to 2.1 s, just past its hide time.
    rig.Frames(60);
    EXPECT_TRUE(rig.popup().gameObject().ActiveInHierarchy()) << "the first hide was cancelled";
    rig.Frames(66);
    EXPECT_FALSE(rig.popup().gameObject().ActiveInHierarchy());
}

TEST(Finish, BrakesToAStopWithinOneSecondPerSixtySpeedUnitsAndLevelsTheBody) {
    CarRig rig;
    auto* car = StandingCarInRace(rig);
    car->startDriving = true;
    car->currentSpeed = 100;
    car->Finish();
    EXPECT_TRUE(car->isFinished);
    // Braking takes 60 units per second, 1.2 per step: 100 units need 83.3 steps, rounded up to
    // 84, plus one spare step, so 85.
    const int maxSteps = int(std::ceil(100.0f / 60.0f / 0.02f)) + 1;
    int steps = 0;
    while (car->currentSpeed > 0.0f && steps < 1000) {
        car->FixedUpdate();
        // The step that reaches 0 is left out, since the braking lean is required only while the
        // car still moves.
        if (car->currentSpeed > 0.0f) {
            EXPECT_FLOAT_EQ(car->CurrentAngle(), car->brakingRotation);
        }
        ++steps;
    }
    EXPECT_LE(steps, maxSteps);
    car->FixedUpdate();
    EXPECT_FLOAT_EQ(car->currentSpeed, 0.0f);
    car->FixedUpdate();
    EXPECT_FLOAT_EQ(car->CurrentAngle(), 0.0f);
}

TEST(Finish, StopsABoostAndAPendingPopupHide) {
    CarRig rig;
    auto* car = StandingCarInRace(rig);
    car->currentSpeed = 50;
    car->currentTacho = 0;
    car->NextTransmission();
    // One frame lets the boost begin, so that Finish has a running boost to stop.
    rig.Frame();
    car->Finish();
    const float speed = car->currentSpeed;
    // 2.5 s, longer than the popup's two-second hide time, so a hide that was still pending would
    // have run by now.
    rig.Frames(150);
    EXPECT_FLOAT_EQ(car->currentSpeed, speed) << "no boost, no drive step: the car stands";
    EXPECT_TRUE(rig.popup().gameObject().ActiveInHierarchy()) << "the car's hide was dropped";
}

} // namespace
} // namespace Korvane::Velotrix
