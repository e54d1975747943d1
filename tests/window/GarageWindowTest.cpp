// The garage in a window (SDL's offscreen driver): the shop's camera holds still on the showroom and
// the car on show is drawn there, replaced when the player steps to the next car.
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace {

// The share of pixels that differ between two shots within a box of the window.
double Differing(const WindowTest::Shot& a, const WindowTest::Shot& b, int x0, int y0, int x1, int y1) {
    size_t differ = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++all) differ += a.At(x, y) != b.At(x, y);
    return double(differ) / double(all);
}

TEST(GarageWindow, TheShopShowsTheCarOnTheTurntableAndReplacesItOnNext) {
    const auto dir = WindowTest::TempFolder("garage-window");
    const auto script = dir / "shop.txt";
    std::ofstream(script) << "frames 1\n"
                             "click Main Menu/Buttons/Cars\n"
                             "wait 3\n"
                             "screenshot "
                          << (dir / "first.png").string()
                          << "\n"
                             "click Car Shop/Next\n"
                             "frames 2\n"
                             "screenshot "
                          << (dir / "second.png").string()
                          << "\n"
                             "quit\n";
    const std::string cmd = "ALSOFT_DRIVERS=null SDL_VIDEODRIVER=offscreen "
                            "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" " +
                            std::string(VELOTRIX_BINARY) + " --data-dir " + (dir / "data").string() + " --script " +
                            script.string() + " 2>&1";
    int status = -1;
    const std::string out = WindowTest::Shell(cmd, &status);
    ASSERT_EQ(status, 0) << out;
    const WindowTest::Shot first = WindowTest::LoadShot(dir / "first.png"),
                           second = WindowTest::LoadShot(dir / "second.png");
    ASSERT_GT(first.w, 0) << out;
    ASSERT_EQ(first.pixels.size(), second.pixels.size());
    // Boxes are given in 1280 x 720 units and scaled to the window the display gave (the first start
    // opens full screen at the display's own size).
    const auto X = [&](int x) { return x * first.w / 1280; };
    const auto Y = [&](int y) { return y * first.h / 720; };
    // Where the car stands the picture changes with the car; the Back button's corner does not move.
    EXPECT_GT(Differing(first, second, X(300), Y(250), X(900), Y(560)), 0.10);
    EXPECT_EQ(Differing(first, second, X(30), Y(625), X(200), Y(675)), 0.0);
    // The showroom is lit and shaded, not one flat colour.
    size_t distinct = 0;
    for (int x = 0; x < first.w; x += 8) distinct += first.At(x, Y(600)) != first.At(0, Y(600));
    EXPECT_GT(distinct, 10u);
}

} // namespace
