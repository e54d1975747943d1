#include "platform/FrameTimer.h"

#include <gtest/gtest.h>

using Platform::FrameTimer;

TEST(FrameTimer, StepCountsForRealTime) {
    struct Case {
        double real;
        float scale;
        int steps;
        float frameTime;
    };
    const Case cases[] = {
        {0.02, 1, 1, 0.02f},                         // exactly one step
        {0.019, 1, 0, 0.019f},  {0.05, 1, 2, 0.05f}, // two steps, half a step left over
        {0.1, 1, 5, 0.1f},      {0.5, 1, 5, 0.1f},   // frame time is cut at 0.1 s
        {0.1, 0, 0, 0.0f},                           // paused: no steps, no game time
        {0.1, 2, 8, 0.2f},                           // fast time: at most 8 steps
        {0.04, 0.5f, 1, 0.02f},
    };
    for (const Case& c : cases) {
        FrameTimer timer;
        const auto t = timer.Advance(c.real, c.scale);
        EXPECT_EQ(t.steps, c.steps) << "real " << c.real << " scale " << c.scale;
        EXPECT_FLOAT_EQ(t.frameTime, c.frameTime) << "real " << c.real;
        EXPECT_GE(t.blend, 0.0f);
        EXPECT_LE(t.blend, 1.0f);
    }
}

TEST(FrameTimer, SixtyFramesAtSixtyHertzMakeFiftySteps) {
    FrameTimer timer;
    int steps = 0;
    for (int i = 0; i < 60; ++i) steps += timer.Advance(1.0 / 60.0, 1).steps;
    EXPECT_EQ(steps, 50);
}

TEST(FrameTimer, LeftOverTimeCarriesIntoBlend) {
    FrameTimer timer;
    auto t = timer.Advance(0.05, 1);
    EXPECT_EQ(t.steps, 2);
    EXPECT_NEAR(t.blend, 0.5f, 1e-4f);
    t = timer.Advance(0.01, 1);
    EXPECT_EQ(t.steps, 1);
    EXPECT_NEAR(t.blend, 0.0f, 1e-4f);
}

TEST(FrameTimer, DroppedTimeDoesNotSnowball) {
    FrameTimer timer;
    EXPECT_EQ(timer.Advance(0.1, 4).steps, 8);
    // The excess of the slow frame is gone: a normal frame makes a normal number of steps.
    EXPECT_EQ(timer.Advance(0.02, 1).steps, 1);
}
