// Started where there is no display at all, the program says so and stops, instead of playing on
// in an off-screen window nobody can see.
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

TEST(NoDisplay, TheProgramExitsAtOnceAndPointsAtHeadless) {
    const auto dir = WindowTest::TempFolder("no-display");
    // --frames bounds the run if the program wrongly plays on; timeout bounds a hang.
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ALSOFT_DRIVERS=null "
                            "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" timeout 30 " +
                            std::string(VELOTRIX_BINARY) + " --data-dir " + (dir / "data").string() +
                            " --frames 5 2>&1";
    int status = -1;
    const std::string out = WindowTest::Shell(cmd, &status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("cannot open a display: DISPLAY is not set"), std::string::npos) << out;
    EXPECT_NE(out.find("--headless runs the game without a display"), std::string::npos) << out;

    // Asking for the off-screen driver is still a window run (tests and benchmarks draw that way).
    const std::string offscreen = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null "
                                  "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" timeout 30 " +
                                  std::string(VELOTRIX_BINARY) + " --data-dir " + (dir / "data").string() +
                                  " --frames 5 2>&1";
    const std::string out2 = WindowTest::Shell(offscreen, &status);
    EXPECT_EQ(status, 0) << out2;
}
