// The desktop display service against a made-up display (Xvfb offers a single mode, so the mode
// logic cannot be steered through a real X server), and the quality levels' render settings.
#include "platform/sdl/SdlDisplay.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace {

// A display with a list of modes and a window whose state follows what was asked of it.
class FakeDriver final : public DisplayDriver {
public:
    std::vector<DisplayMode> modes{{1920, 1080, 60}, {1920, 1080, 144}, {1280, 720, 60}, {800, 600, 60},
                                   {1920, 1080, 60}, {1600, 900, 60}, {2560, 1440, 60}};
    DisplayMode desktop{1920, 1080, 60};
    int w = 1280, h = 720;
    std::string state = "windowed";
    DisplayMode exclusive;
    std::vector<std::string> calls;

    std::vector<DisplayMode> SystemModes() const override { return modes; }
    DisplayMode DesktopMode() const override { return desktop; }
    void WindowSize(int* ow, int* oh) const override { *ow = w; *oh = h; }
    int WindowRefreshRate() const override { return state == "exclusive" ? exclusive.refreshRate : desktop.refreshRate; }
    bool SetWindowed(int nw, int nh) override {
        state = "windowed";
        w = nw;
        h = nh;
        calls.push_back("windowed " + std::to_string(nw) + "x" + std::to_string(nh));
        return true;
    }
    bool SetMaximized() override {
        state = "maximized";
        w = desktop.width;
        h = desktop.height - 40;
        calls.push_back("maximized");
        return true;
    }
    bool SetFullScreenDesktop() override {
        state = "desktop";
        w = desktop.width;
        h = desktop.height;
        calls.push_back("desktop");
        return true;
    }
    bool SetFullScreenExclusive(const DisplayMode& m) override {
        state = "exclusive";
        exclusive = m;
        w = m.width;
        h = m.height;
        calls.push_back("exclusive " + m.ToString());
        return true;
    }
};

TEST(SdlDisplay, ModesAreDistinctAndSmallestFirstSoTheLastIsTheLargest) {
    FakeDriver d;
    SdlDisplay display(d);
    const std::vector<DisplayMode> want{{800, 600, 60},    {1280, 720, 60},  {1600, 900, 60},
                                        {1920, 1080, 60},  {1920, 1080, 144}, {2560, 1440, 60}};
    EXPECT_EQ(display.Modes(), want);
    EXPECT_EQ(display.Modes().back().ToString(), "2560 x 1440 @ 60Hz");
    EXPECT_EQ(display.MainDisplayWidth(), 1920);
    EXPECT_EQ(display.MainDisplayHeight(), 1080);
}

TEST(SdlDisplay, PickModeForExclusiveFullScreen) {
    FakeDriver d;
    SdlDisplay display(d);
    struct Case { int w, h, hz; DisplayMode want; };
    const Case cases[] = {
        {1920, 1080, 144, {1920, 1080, 144}}, // the asked rate when offered
        {1920, 1080, 0, {1920, 1080, 144}},   // no rate asked: the highest
        {1920, 1080, 75, {1920, 1080, 144}},  // a rate not offered: the highest of that size
        {1700, 1000, 0, {1600, 900, 60}},     // no such size: the largest that fits inside it
        {640, 480, 0, {800, 600, 60}},        // nothing fits: the smallest
    };
    for (const auto& c : cases)
        EXPECT_EQ(display.PickMode(c.w, c.h, c.hz), c.want) << c.w << "x" << c.h << "@" << c.hz;
}

TEST(SdlDisplay, FullScreenAndBackRestoresTheWindowSize) {
    FakeDriver d;
    d.w = 1100;
    d.h = 700;
    SdlDisplay display(d);
    display.SetResolution(1920, 1080, ScreenMode::ExclusiveFullScreen, 60);
    EXPECT_EQ(d.state, "exclusive");
    EXPECT_EQ(d.exclusive, (DisplayMode{1920, 1080, 60}));
    EXPECT_EQ(display.CurrentScreenMode(), ScreenMode::ExclusiveFullScreen);
    EXPECT_EQ(display.CurrentResolution(), (DisplayMode{1920, 1080, 60}));

    display.SetScreenMode(ScreenMode::Windowed);
    EXPECT_EQ(d.state, "windowed");
    EXPECT_EQ(d.w, 1100);
    EXPECT_EQ(d.h, 700);

    // A window resized by hand is the size that comes back after the next round trip.
    d.w = 1000;
    d.h = 650;
    display.WindowResized(1000, 650);
    display.SetScreenMode(ScreenMode::FullScreenWindow);
    EXPECT_EQ(d.state, "desktop");
    display.SetScreenMode(ScreenMode::Windowed);
    EXPECT_EQ(d.calls.back(), "windowed 1000x650");
}

TEST(SdlDisplay, ScreenModeSwitchKeepsTheSizeForExclusiveAndDoesNothingWhenUnchanged) {
    FakeDriver d;
    SdlDisplay display(d);
    display.SetScreenMode(ScreenMode::ExclusiveFullScreen); // from a 1280 x 720 window
    EXPECT_EQ(d.calls.back(), "exclusive 1280 x 720 @ 60Hz");
    const size_t n = d.calls.size();
    display.SetScreenMode(ScreenMode::ExclusiveFullScreen);
    EXPECT_EQ(d.calls.size(), n);
    display.SetScreenMode(ScreenMode::MaximizedWindow);
    EXPECT_EQ(d.state, "maximized");
    EXPECT_EQ(display.CurrentScreenMode(), ScreenMode::MaximizedWindow);
}

TEST(SdlDisplay, WindowedResolutionIsKeptWithinTheDisplayAndBadSizesAreIgnored) {
    FakeDriver d;
    SdlDisplay display(d);
    display.SetResolution(2560, 1440, ScreenMode::Windowed, 0);
    EXPECT_EQ(d.calls.back(), "windowed 1920x1080");
    EXPECT_EQ(display.WindowedWidth(), 1920);
    const size_t n = d.calls.size();
    display.SetResolution(0, 720, ScreenMode::Windowed, 0);
    display.SetResolution(1280, -1, ScreenMode::ExclusiveFullScreen, 0);
    EXPECT_EQ(d.calls.size(), n);
}

TEST(SdlQuality, LevelsChangeWhatIsDrawnAndMultisamplingWaitsForACostlyApply) {
    SdlQuality q;
    q.SetLevel(0, true);
    EXPECT_EQ(q.Settings().msaaSamples, 0);
    EXPECT_LT(q.Settings().renderScale, 1.0f);
    EXPECT_FALSE(q.Settings().shadows);

    q.SetLevel(4, false); // cheap changes only
    EXPECT_EQ(q.Settings().msaaSamples, 0);
    EXPECT_EQ(q.Settings().renderScale, 1.0f);
    EXPECT_TRUE(q.Settings().shadows);
    q.SetLevel(4, true);
    EXPECT_EQ(q.Settings().msaaSamples, 4);
    EXPECT_EQ(q.Level(), 4);
    q.SetLevel(99, true);
    EXPECT_EQ(q.Level(), 4);
    EXPECT_EQ(q.Names().size(), 5u);
}

// Each level draws something the one below it does not; a software renderer starts at Medium.
TEST(SdlQuality, EveryLevelDiffersFromTheOneBelowAndSlowRenderersStartLower) {
    for (int level = 1; level < int(SdlQuality().Names().size()); ++level) {
        const RenderSettings a = SdlQuality::ForLevel(level - 1), b = SdlQuality::ForLevel(level);
        const bool differs = a.msaaSamples != b.msaaSamples || a.renderScale != b.renderScale ||
                             a.shadows != b.shadows || a.shadowMapSize != b.shadowMapSize;
        EXPECT_TRUE(differs) << "level " << level << " draws the same as level " << level - 1;
    }
    struct Case {
        const char* renderer;
        bool slow;
    } cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true}, {"softpipe", true}, {"SwiftShader Device", true},
                 {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false}, {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false}};
    for (const Case& c : cases) {
        SdlQuality q;
        q.SetRenderer(c.renderer);
        EXPECT_EQ(q.StartLevel(), c.slow ? SdlQuality::kSlowRendererStartLevel : -1) << c.renderer;
        EXPECT_EQ(q.Level(), c.slow ? SdlQuality::kSlowRendererStartLevel : 4) << c.renderer;
        q.SetLevel(4, true); // the player's choice still wins
        EXPECT_EQ(q.Level(), 4) << c.renderer;
    }
}

TEST(SdlQuality, VSyncRequestsReachTheSwapIntervalAndARefusalIsRemembered) {
    std::vector<int> asked;
    bool accept = true;
    SdlQuality q([&](int interval) {
        asked.push_back(interval);
        return accept;
    });
    q.SetVSyncCount(2);
    EXPECT_EQ(q.VSyncCount(), 2);
    EXPECT_FALSE(q.VSyncRefused());
    accept = false;
    q.SetVSyncCount(1);
    EXPECT_TRUE(q.VSyncRefused());
    q.SetVSyncCount(0);
    EXPECT_EQ(asked, (std::vector<int>{1, 1, 0}));
}

} // namespace
