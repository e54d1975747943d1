// The time slip's measurements against cars whose marks are worked out by hand: one at a constant
// speed, one at a constant acceleration from a standstill, sampled once a physics step as the race
// samples a car, with the start signal falling between two steps.
#include "vehicle/RunTrace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace Korvane::Velotrix {
namespace {

constexpr float kStep = 0.02f;
constexpr float kSinceLastStep = 0.007f; // the signal came 7 ms after the last step
constexpr float kFinish = 399.0f;

// A run sampled as the car records it: distance(t) metres and speed(t) speed units (4 per m/s),
// from the last step before the signal until past the finish.
RunTrace Sample(const std::function<float(float)>& distance, const std::function<float(float)>& speed) {
    RunTrace trace;
    const float t0 = -kSinceLastStep;
    trace.Begin(kSinceLastStep, kStep, distance(t0), speed(t0));
    for (int i = 1;; ++i) {
        const float t = t0 + static_cast<float>(i) * kStep;
        trace.Record(distance(t), speed(t), false);
        if (distance(t) > kFinish + 5.0f) break;
    }
    return trace;
}

struct MarkCase {
    float metres;
    float constantSpeed;        // seconds at 25 m/s: metres / 25
    float constantAcceleration; // seconds at 8 m/s^2 from rest: sqrt(metres / 4)
};
const MarkCase kMarks[] = {
    {SlipMarks::kSixtyFeet, 0.73152f, 2.13822f},
    {SlipMarks::kThreeThirty, 4.02336f, 5.01458f},
    {SlipMarks::kEighthMile, 8.04672f, 7.09168f},
    {SlipMarks::kThousandFeet, 12.19200f, 8.72926f},
    {kFinish, 15.96000f, 9.98749f},
};

TEST(TimeSlip, ConstantSpeedCarMatchesTheHandWorkedMarks) {
    const RunTrace trace = Sample([](float t) { return 25.0f * t; }, [](float) { return 100.0f; });
    EXPECT_FLOAT_EQ(trace.startOffset, -kSinceLastStep);
    for (const MarkCase& m : kMarks) {
        ASSERT_TRUE(trace.TimeAt(m.metres)) << m.metres;
        EXPECT_NEAR(*trace.TimeAt(m.metres), m.constantSpeed, 0.001f) << m.metres;
    }
    EXPECT_NEAR(*trace.TrapSpeed(kFinish), 100.0f, 1e-4f);
    EXPECT_NEAR(*trace.TrapSpeed(SlipMarks::kEighthMile), 100.0f, 1e-4f);
    EXPECT_NEAR(*trace.DistanceAt(10.0f), 250.0f, 0.01f);
}

TEST(TimeSlip, ConstantAccelerationCarMatchesTheHandWorkedMarks) {
    // 8 m/s^2 from a standstill at the signal: d = 4 t^2, speed value 4 x 8 t.
    const RunTrace trace = Sample([](float t) { return t > 0.0f ? 4.0f * t * t : 0.0f; },
                                  [](float t) { return t > 0.0f ? 32.0f * t : 0.0f; });
    for (const MarkCase& m : kMarks) {
        ASSERT_TRUE(trace.TimeAt(m.metres)) << m.metres;
        EXPECT_NEAR(*trace.TimeAt(m.metres), m.constantAcceleration, 0.001f) << m.metres;
    }
    // Trap: the mean speed over the last 20 m, 379 m (t = 9.73396 s) to 399 m (t = 9.98749 s), is
    // 32 x 9.8607 = 315.5; the steps' own values lie within half a step of it.
    EXPECT_NEAR(*trace.TrapSpeed(kFinish), 315.5f, 0.5f);
    // The distance margin: where this car was when the constant-speed one finished.
    EXPECT_NEAR(*trace.DistanceAt(9.0f), 324.0f, 0.01f);
}

TEST(TimeSlip, MarksARunNeverReachedAreNone) {
    RunTrace trace;
    trace.Begin(0.0f, kStep, 0.0f, 0.0f);
    for (int i = 1; i <= 50; ++i) trace.Record(static_cast<float>(i), 200.0f, i <= 10); // 50 m in a second
    EXPECT_FALSE(trace.TimeAt(60.0f));
    EXPECT_FALSE(trace.TrapSpeed(60.0f));
    EXPECT_FALSE(trace.DistanceAt(1.5f));
    EXPECT_NEAR(*trace.TimeAt(SlipMarks::kSixtyFeet), 18.288f * kStep, 1e-5f);
    EXPECT_NEAR(trace.NitroSeconds(), 0.2f, 1e-6f);
    // A finished car records no more.
    trace.End();
    trace.Record(60.0f, 200.0f, true);
    EXPECT_FALSE(trace.TimeAt(60.0f));
    EXPECT_EQ(trace.nitroSteps, 10);
}

} // namespace
} // namespace Korvane::Velotrix
