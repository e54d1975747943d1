// The dashboard needles: tachometer angle, creep and shake, speedometer, nitro gauge, GetArrowAngle.
#include "CarAccess.h"
#include "CarRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Korvane::Velotrix {
namespace {

using Testing::CarRig;

// A needle's angle as the race screen draws it from the car's gauges, brought into (-180, 180].
float Drawn(CarRig& rig, const VehicleController& car, const Platform::RawImage& needle) {
    // The car only holds its gauge values and the dashboard turns the needles from them, so a
    // gauge call on the car shows nothing until this runs. The angle read is the absolute one,
    // with every parent's turn in it.
    rig.dash().ShowGauges(car.Gauges());
    float z = needle.transform().EulerAngles().z;
    // A needle at -60 reads back as 300 and becomes -60 again here; exactly 180 is left as it is.
    if (z > 180.0f) z -= 360.0f;
    return z;
}

// limits.x is the angle at the red line and limits.y the angle at standstill, so the needle falls
// from y to x as the speed nears the limit.
struct TachoCase {
    glm::vec2 limits;
    float limit, speed, angle;
};

TEST(Tachometer, AngleRunsFromStandstillToTheRedLineAcrossTheGear) {
    // The angle is y - (y - x) * speed / limit: 75 of 100 on (-120, 120) gives 120 - 240 * 0.75 =
    // -60. A speed of 130 is held at the red line, and a limit of 0 gives the standstill angle
    // instead of a division.
    const TachoCase cases[] = {
        {{-120, 120}, 100, 50, 0},     {{-120, 120}, 100, 75, -60}, {{-120, 120}, 100, 0, 120},
        {{-120, 120}, 100, 130, -120}, {{-120, 120}, 0, 50, 120},   {{-100, 100}, 60, 15, 50},
        {{200, 170}, 100, 100, -160}, // past 180 wraps into (-180, 180]
    };
    for (const auto& c : cases) {
        CarRig rig;
        auto* car = rig.AddCar("car", {60, 100, 140});
        rig.Boot();
        rig.dash().tachometerLimits = c.limits;
        car->CalculateTachometerArrowAngle(c.limit, c.speed);
        EXPECT_NEAR(car->currentTacho, c.angle, 1e-4f) << c.speed << " of " << c.limit;
        EXPECT_FLOAT_EQ(car->EstimatedSpeed(), c.speed);
        // At or above the limit the drawn needle shakes, so only the stored angle can be compared
        // exactly there.
        if (c.speed < c.limit) {
            EXPECT_NEAR(Drawn(rig, *car, *rig.dash().tachometerArrow), c.angle, 1e-3f);
        }
    }
}

TEST(Tachometer, AtTheLimitTheNeedleShakesButTheStoredAngleDoesNot) {
    CarRig rig;
    auto* car = rig.AddCar("car", {60, 100, 140});
    rig.Boot();
    float lowest = 1e9f, highest = -1e9f;
    for (int i = 0; i < 200; ++i) {
        car->CalculateTachometerArrowAngle(60, 60);
        EXPECT_FLOAT_EQ(car->currentTacho, -100.0f);
        const float drawn = Drawn(rig, *car, *rig.dash().tachometerArrow);
        lowest = std::min(lowest, drawn);
        highest = std::max(highest, drawn);
    }
    // The shake takes the needle at most 2 degrees below the stored -100 and 1 degree above it.
    EXPECT_GE(lowest, -102.0f - 1e-3f);
    EXPECT_LE(highest, -99.0f + 1e-3f);
    EXPECT_LT(lowest, highest) << "the needle moves";
}

TEST(Tachometer, CreepsTenPerSecondAtTopSpeedAndSnapsBackBelowIt) {
    CarRig rig;
    auto* car = rig.AddCar("car", {300});
    rig.Boot();
    // 244 is still under the threshold of 245, so it is taken as given and becomes the value the
    // creep starts from.
    car->CalculateTachometerArrowAngle(300, 244);
    EXPECT_FLOAT_EQ(car->EstimatedSpeed(), 244.0f);
    for (int i = 0; i < 500; ++i) car->CalculateTachometerArrowAngle(300, 245); // 10 s at MaxSpeed - 5
    // 500 steps of 0.02 s add 10 a second to the stored 244, which gives 344; the 245 passed in on
    // each call does not reset it.
    EXPECT_NEAR(car->EstimatedSpeed(), 344.0f, 0.01f);
    car->CalculateTachometerArrowAngle(300, 200);
    EXPECT_FLOAT_EQ(car->EstimatedSpeed(), 200.0f);
}

TEST(Speedometer, MapsTheSpeedScaleOntoItsLimitsAndShakesAtTheLimit) {
    CarRig rig;
    auto* car = rig.AddCar("car", {60, 100, 140});
    rig.Boot();
    auto& needle = *rig.dash().speedometerArrow;
    car->maxTransferSpeed = 200;
    // 150 is below the gear limit of 200, so there is no shake and a tight tolerance holds.
    car->ShowSpeedometerArrowAngle(150); // halfway between minSpeed 20 and maxSpeed 280
    EXPECT_NEAR(Drawn(rig, *car, needle), 0.0f, 1e-3f);
    // A speed below minSpeed is held at the low end of the scale, at 100 degrees, not past it.
    car->ShowSpeedometerArrowAngle(0);
    EXPECT_NEAR(Drawn(rig, *car, needle), 100.0f, 1e-3f);
    for (int i = 0; i < 50; ++i) {
        car->ShowSpeedometerArrowAngle(200); // at the gear limit
        // 200 lies 180 above minSpeed on a scale 260 wide, so the middle of the shake is at about
        // -38.5, and the tolerance of 1 is the shake itself.
        EXPECT_NEAR(Drawn(rig, *car, needle), 100.0f - 200.0f * (180.0f / 260.0f), 1.0f + 1e-3f);
    }
    // A scale of no width must not be divided by: the needle rests at its low end even though 150
    // is above both ends.
    rig.dash().minSpeed = rig.dash().maxSpeed = 100;
    car->ShowSpeedometerArrowAngle(150);
    EXPECT_NEAR(Drawn(rig, *car, needle), 100.0f, 1e-3f);
}

TEST(NitroGauge, FollowsTheTankAndStandsAtEmptyWithoutOne) {
    struct Case {
        int32_t nitroTime;
        float left, angle;
    } cases[] = {{3, 3, -100}, {3, 1.5f, 0}, {3, 0, 100}, {3, -1, 100}, {0, 0, 100}};
    // The angle is 100 - 200 * left / nitroTime, so 1.5 of 3 stands at 0. A tank below zero and a
    // car with no nitro time both show empty.
    for (const auto& c : cases) {
        CarRig rig;
        auto* car = rig.AddCar("car", {60});
        rig.Boot();
        car->carInfo.nitroTime = c.nitroTime;
        car->currentNitro = c.left;
        car->ShowNitroArrowAngle();
        EXPECT_NEAR(Drawn(rig, *car, *rig.dash().nitrometerArrow), c.angle, 1e-3f) << c.left;
    }
}

// A needle that has not moved is left alone, but it must still show its angle when something else
// turned it, or when the gauge face it hangs from is turned.
TEST(NitroGauge, AnUnmovedNeedleStillShowsItsAngleAfterOutsideTurns) {
    CarRig rig;
    auto* car = rig.AddCar("car", {60});
    rig.Boot();
    car->carInfo.nitroTime = 3;
    car->currentNitro = 1.5f; // needle at 0
    auto& needle = *rig.dash().nitrometerArrow;
    car->ShowNitroArrowAngle();
    EXPECT_NEAR(Drawn(rig, *car, needle), 0.0f, 1e-3f);
    // The car's value is 0 before and after this turn, so comparing new value with old would not
    // reveal that the needle has to be written again.
    needle.transform().SetLocalEulerAngles({0, 0, 77}); // someone else turned it
    car->ShowNitroArrowAngle();
    EXPECT_NEAR(Drawn(rig, *car, needle), 0.0f, 1e-3f);
    // With the face at 40 the needle's local angle has to become -40 for the absolute angle to
    // stay 0. The repeated call below checks that this correction is not applied twice.
    needle.gameObject().Parent()->transform.SetLocalEulerAngles({0, 0, 40}); // the face turns
    car->ShowNitroArrowAngle();
    EXPECT_NEAR(Drawn(rig, *car, needle), 0.0f, 1e-3f) << "absolute angle under a turned face";
    car->ShowNitroArrowAngle();
    EXPECT_NEAR(Drawn(rig, *car, needle), 0.0f, 1e-3f);
}

TEST(GetArrowAngle, UsesTheSpeedAsGivenOnTheCurrentDashboard) {
    CarRig rig;
    rig.dash().tachometerLimits = {-120, 120};
    EXPECT_NEAR(CarHelper::GetArrowAngle(100, 75, rig.race), -60.0f, 1e-4f);
    // A speed far over the limit stops exactly at the red line, which is why the tolerance can
    // stay at 1e-4 with no room for a shake.
    EXPECT_NEAR(CarHelper::GetArrowAngle(100, 500, rig.race), -120.0f, 1e-4f) << "no creep, no shake";
    EXPECT_NEAR(CarHelper::GetArrowAngle(0, 50, rig.race), 120.0f, 1e-4f);
    // An index past the end of the list must not be read; the scale falls back to -100 to 100,
    // whose middle is 0.
    rig.ui->currentDashboard = 5; // no such dashboard: the default layout's scale
    EXPECT_NEAR(CarHelper::GetArrowAngle(100, 50, rig.race), 0.0f, 1e-4f);
}

TEST(Dashboard, DefaultRaceScreenHasOneDashboardNamedDashboard1) {
    GameUI screen;
    ASSERT_EQ(screen.dashboards.size(), 1u);
    const Dashboard& d = screen.dashboards[0];
    EXPECT_EQ(d.name, "Dashboard 1");
    EXPECT_EQ(d.perfectStartRange, glm::vec2(-50, 50));
    EXPECT_EQ(d.perfectShiftRange, glm::vec2(-50, 50));
    EXPECT_EQ(d.tachometerLimits, glm::vec2(-100, 100));
    EXPECT_EQ(d.speedometerLimits, glm::vec2(-100, 100));
    EXPECT_EQ(d.nitrometerLimits, glm::vec2(-100, 100));
    EXPECT_FLOAT_EQ(d.maxSpeed, 280.0f);
    EXPECT_FLOAT_EQ(d.minSpeed, 20.0f);
}

} // namespace
} // namespace Korvane::Velotrix
