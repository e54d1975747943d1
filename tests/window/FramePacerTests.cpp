// Frame pacing without vertical sync, on a made-up clock.
#include "platform/sdl/FramePacer.h"

#include <gtest/gtest.h>

using Platform::FramePacer;

TEST(FramePacer, FastFramesWaitForAnEvenBeat) {
    FramePacer p;
    EXPECT_DOUBLE_EQ(p.Due(1.000, 50), 1.000); // the first frame shows at once
    // Frames that take 5 ms each are held back to one every 20 ms, not 20 ms after each finished.
    EXPECT_DOUBLE_EQ(p.Due(1.005, 50), 1.020);
    EXPECT_DOUBLE_EQ(p.Due(1.026, 50), 1.040);
    EXPECT_DOUBLE_EQ(p.Due(1.041, 50), 1.060);
}

TEST(FramePacer, ALateFrameStartsTheBeatAgainInsteadOfRushing) {
    FramePacer p;
    p.Due(0.0, 60);
    EXPECT_DOUBLE_EQ(p.Due(0.100, 60), 0.100);              // far behind: shown at once
    EXPECT_NEAR(p.Due(0.101, 60), 0.100 + 1.0 / 60, 1e-12); // the next one a full period later
}

TEST(FramePacer, NoTargetMeansNoWaiting) {
    FramePacer p;
    p.Due(0.0, 60);
    EXPECT_DOUBLE_EQ(p.Due(0.001, 0), 0.001);
    EXPECT_DOUBLE_EQ(p.Due(0.002, -1), 0.002);
}
