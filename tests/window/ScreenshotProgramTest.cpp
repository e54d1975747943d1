// The real program in a window (SDL's offscreen driver): `--screenshot` after `--frames` and the
// script command `screenshot` write the picture of the moment they are taken.
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(ScreenshotProgram, ScriptAndLastFrameScreenshotsShowTheirMoment) {
    const auto dir = WindowTest::TempFolder("screenshots");
    const auto script = dir / "shots.txt";
    std::ofstream(script) << "frames 3\n"
                             "screenshot "
                          << (dir / "before.png").string()
                          << "\n"
                             "click Panel/Button\n"
                             "frames 1\n"
                             "expect-text Panel/Label Clicks: 1\n"
                             "frames 2\n";
    // The leak checker stays off in a sanitizer build: the GL driver keeps allocations to the end.
    const std::string cmd = "ALSOFT_DRIVERS=null SDL_VIDEODRIVER=offscreen "
                            "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" " +
                            std::string(VELOTRIX_TESTBED) + " --data-dir " + (dir / "data").string() + " --script " +
                            script.string() + " --frames 8 --screenshot " + (dir / "after.png").string() + " 2>&1";
    int status = -1;
    const std::string out = WindowTest::Shell(cmd, &status);
    ASSERT_EQ(status, 0) << out;
    const WindowTest::Shot before = WindowTest::LoadShot(dir / "before.png"),
                           after = WindowTest::LoadShot(dir / "after.png");
    ASSERT_EQ(before.w, 1280) << out;
    ASSERT_EQ(before.h, 720);
    ASSERT_EQ(after.pixels.size(), before.pixels.size());
    // The label reads "Clicks: 1" in the second picture only; the rest of the window is the same.
    size_t differ = 0;
    for (size_t i = 0; i < before.pixels.size(); ++i) differ += before.pixels[i] != after.pixels[i];
    EXPECT_GT(differ, 20u);
    EXPECT_LT(differ, before.pixels.size() / 50);
}

} // namespace
