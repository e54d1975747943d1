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

    // A display that is named but cannot be reached: the message names it.
    const std::string unreachable = "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:9999 ALSOFT_DRIVERS=null "
                                    "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" timeout 30 " +
                                    std::string(VELOTRIX_BINARY) + " --data-dir " + (dir / "data").string() +
                                    " --frames 5 2>&1";
    const std::string out3 = WindowTest::Shell(unreachable, &status);
    EXPECT_EQ(status, 1) << out3;
    EXPECT_NE(out3.find("cannot open display \":9999\"; --headless runs the game without a display"), std::string::npos)
        << out3;

    // Asking for the off-screen driver is still a window run (tests and benchmarks draw that way).
    // A window run logs to the per-user state folder too, with a time stamp on each line.
    const std::string offscreen = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null "
                                  "XDG_STATE_HOME=" +
                                  (dir / "state").string() +
                                  " "
                                  "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" timeout 30 " +
                                  std::string(VELOTRIX_BINARY) + " --data-dir " + (dir / "data").string() +
                                  " --frames 5 2>&1";
    const std::string out2 = WindowTest::Shell(offscreen, &status);
    EXPECT_EQ(status, 0) << out2;
    const std::string log = WindowTest::Shell("cat " + (dir / "state" / "velotrix" / "velotrix.log").string());
    EXPECT_NE(log.find(" content folder: "), std::string::npos) << log;
}
