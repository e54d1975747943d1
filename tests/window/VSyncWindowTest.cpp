// The vsync choice in a real window (an X display, Xvfb when there is none): the game starts with each
// stored choice, the settings button takes it through every choice the driver offers, and every one
// applies without a warning while frames go on being shown.
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

TEST(VSyncWindow, EveryChoiceAppliesWithoutAWarningAtStartAndFromTheButton) {
    if (!WindowTest::EnsureXDisplay()) GTEST_SKIP() << "no X display and no Xvfb to start one";
    for (const int stored : {0, 1, 2}) {
        SCOPED_TRACE("stored VSync " + std::to_string(stored));
        const auto dir = WindowTest::TempFolder("vsync-window-" + std::to_string(stored));
        std::filesystem::create_directories(dir / "data");
        std::ofstream(dir / "data" / "preferences.json") << "{\"VSync\": " << stored << "}";
        const auto script = dir / "vsync.txt";
        std::ofstream(script) << "frames 2\n"
                                 "click Main Menu/Buttons/Settings\n"
                                 "frames 2\n"
                                 "click Settings/VSync\n"
                                 "frames 2\n"
                                 "click Settings/VSync\n"
                                 "frames 2\n"
                                 "click Settings/VSync\n"
                                 "frames 2\n"
                                 "screenshot "
                              << (dir / "last.png").string() << "\nquit\n";
        const std::string cmd = "ALSOFT_DRIVERS=null SDL_VIDEODRIVER=x11 "
                                "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" " +
                                std::string(VELOTRIX_BINARY) + " --data-dir " + (dir / "data").string() + " --script " +
                                script.string() + " 2>&1";
        int status = -1;
        const std::string out = WindowTest::Shell(cmd, &status);
        ASSERT_EQ(status, 0) << out;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            EXPECT_TRUE(line.rfind("warning:", 0) != 0 && line.rfind("error:", 0) != 0) << line;
        EXPECT_GT(WindowTest::LoadShot(dir / "last.png").w, 0) << out;
    }
}

} // namespace
