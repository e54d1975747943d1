// The desktop display service against a made-up display (Xvfb offers a single mode, so the mode
// logic cannot be steered through a real X server), and the quality levels' render settings.
#include "platform/sdl/SdlDisplay.h"

#include "WindowTestSupport.h"
#include "platform/Engine.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <functional>

namespace Korvane::Velotrix {
void RegisterGameTypes();
}

using namespace Platform;
using Korvane::Velotrix::UIManager;

namespace {

// A display with a list of modes and a window whose state follows what was asked of it.
class FakeDriver final : public DisplayDriver {
public:
    std::vector<DisplayMode> modes{{1920, 1080, 60}, {1920, 1080, 144}, {1280, 720, 60}, {800, 600, 60},
                                   {1920, 1080, 60}, {1600, 900, 60},   {2560, 1440, 60}};
    DisplayMode desktop{1920, 1080, 60};
    ScreenArea usable{0, 0, 1920, 1080}; // the display less its panels
    WindowFrame frame;                   // none until the window manager frames the window
    int x = 320, y = 180, w = 1280, h = 720;
    std::string state = "windowed";
    DisplayMode exclusive;
    std::vector<std::string> calls;

    std::vector<DisplayMode> SystemModes() const override { return modes; }
    DisplayMode DesktopMode() const override { return desktop; }
    ScreenArea UsableArea() const override {
        return {usable.x + frame.left, usable.y + frame.top, usable.width - frame.left - frame.right,
                usable.height - frame.top - frame.bottom};
    }
    WindowFrame Frame() const override { return frame; }
    void WindowSize(int* ow, int* oh) const override {
        *ow = w;
        *oh = h;
    }
    void WindowPosition(int* ox, int* oy) const override {
        *ox = x;
        *oy = y;
    }
    int WindowRefreshRate() const override {
        return state == "exclusive" ? exclusive.refreshRate : desktop.refreshRate;
    }
    bool SetWindowed(int nw, int nh) override {
        state = "windowed";
        w = nw;
        h = nh;
        const ScreenArea a = UsableArea(); // centred, as the real driver places it
        x = a.x + std::max(0, (a.width - nw) / 2);
        y = a.y + std::max(0, (a.height - nh) / 2);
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
    const std::vector<DisplayMode> want{{800, 600, 60},   {1280, 720, 60},   {1600, 900, 60},
                                        {1920, 1080, 60}, {1920, 1080, 144}, {2560, 1440, 60}};
    EXPECT_EQ(display.Modes(), want);
    EXPECT_EQ(display.Modes().back().ToString(), "2560 x 1440 @ 60Hz");
    EXPECT_EQ(display.MainDisplayWidth(), 1920);
    EXPECT_EQ(display.MainDisplayHeight(), 1080);
}

TEST(SdlDisplay, PickModeForExclusiveFullScreen) {
    FakeDriver d;
    SdlDisplay display(d);
    struct Case {
        int w, h, hz;
        DisplayMode want;
    };
    const Case cases[] = {
        {1920, 1080, 144, {1920, 1080, 144}}, // the asked rate when offered
        {1920, 1080, 0, {1920, 1080, 144}},   // no rate asked: the highest
        {1920, 1080, 75, {1920, 1080, 144}},  // a rate not offered: the highest of that size
        {1700, 1000, 0, {1600, 900, 60}},     // no such size: the largest that fits inside it
        {640, 480, 0, {800, 600, 60}},        // nothing fits: the smallest
    };
    for (const auto& c : cases) EXPECT_EQ(display.PickMode(c.w, c.h, c.hz), c.want) << c.w << "x" << c.h << "@" << c.hz;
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

TEST(SdlDisplay, ScreenModeSwitchGoesToTheNativeModeForExclusiveAndDoesNothingWhenUnchanged) {
    FakeDriver d;
    SdlDisplay display(d);
    display.SetScreenMode(ScreenMode::ExclusiveFullScreen); // from a 1280 x 720 window
    EXPECT_EQ(d.calls.back(), "exclusive 1920 x 1080 @ 60Hz");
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

TEST(SdlDisplay, AWindowNeverReachesPastTheUsableArea) {
    // A 1024 x 600 netbook screen with a 30-pixel panel: a 1280 x 720 window would open partly off screen.
    struct Case {
        const char* what;
        std::function<void(SdlDisplay&, FakeDriver&)> act;
        const char* want;
    };
    const Case cases[] = {
        {"the window the backend opens", [](SdlDisplay& s, FakeDriver&) { s.OpenWindowed(1280, 720); },
         "windowed 1024x570"},
        {"a windowed resolution",
         [](SdlDisplay& s, FakeDriver&) { s.SetResolution(1280, 720, ScreenMode::Windowed, 0); }, "windowed 1024x570"},
        {"a window that fits stays as it is",
         [](SdlDisplay& s, FakeDriver&) { s.SetResolution(800, 500, ScreenMode::Windowed, 0); }, "windowed 800x500"},
        {"back from full screen to a remembered size that no longer fits",
         [](SdlDisplay& s, FakeDriver& d) {
             d.usable = {0, 0, 1920, 1080};
             s.SetResolution(1600, 900, ScreenMode::Windowed, 0);
             s.SetScreenMode(ScreenMode::ExclusiveFullScreen);
             d.usable = {0, 30, 1024, 570};
             s.SetScreenMode(ScreenMode::Windowed);
         },
         "windowed 1024x570"},
    };
    for (const Case& c : cases) {
        FakeDriver d;
        d.desktop = {1024, 600, 60};
        d.modes = {{1024, 600, 60}, {800, 600, 60}};
        d.usable = {0, 30, 1024, 570};
        SdlDisplay display(d);
        c.act(display, d);
        EXPECT_EQ(d.calls.back(), c.want) << c.what;
    }
}

TEST(SdlDisplay, AWindowIsFittedAgainOnceTheWindowManagerFramesIt) {
    // A 1920 x 1080 monitor with a 30-pixel panel; the frame (a 27-pixel title bar, 1-pixel borders)
    // is known only after the window is shown.
    struct Case {
        const char* what;
        ScreenMode mode;
        int w, h;
        const char* want; // the last call after the frame came
        int y;            // where the window's inside then starts
    };
    const Case cases[] = {
        {"1680 x 1050 fits only without its frame", ScreenMode::Windowed, 1680, 1050, "windowed 1680x1022", 27},
        {"a window of the display's own size", ScreenMode::Windowed, 1920, 1080, "windowed 1918x1022", 27},
        {"its size fits, but the title bar would sit above the top", ScreenMode::Windowed, 1280, 1040,
         "windowed 1280x1022", 27},
        {"a window that fits with its frame stays where it is", ScreenMode::Windowed, 1280, 720, "windowed 1280x720",
         165},
        {"full screen has no frame to fit", ScreenMode::ExclusiveFullScreen, 1920, 1080,
         "exclusive 1920 x 1080 @ 144Hz", 180},
    };
    for (const Case& c : cases) {
        FakeDriver d;
        d.usable = {0, 0, 1920, 1050};
        SdlDisplay display(d);
        display.SetResolution(c.w, c.h, c.mode, 0);
        const size_t before = d.calls.size();
        display.FrameChanged(); // nothing has changed yet
        EXPECT_EQ(d.calls.size(), before) << c.what;
        d.frame = {27, 1, 1, 1};
        display.FrameChanged();
        EXPECT_EQ(d.calls.back(), c.want) << c.what;
        EXPECT_EQ(d.y, c.y) << c.what;
        if (c.mode == ScreenMode::Windowed) {
            EXPECT_LE(d.y + d.h + d.frame.bottom, 1050) << c.what;
        }
    }
}

TEST(SdlDisplay, FullScreenFromAHandResizedWindowIsTheNativeModeNotATinyOne) {
    FakeDriver d;
    SdlDisplay display(d);
    d.w = 640;
    d.h = 400;
    display.WindowResized(640, 400);
    display.SetScreenMode(ScreenMode::ExclusiveFullScreen);
    EXPECT_EQ(d.calls.back(), "exclusive 1920 x 1080 @ 60Hz");
    // And back: the hand-made size is the window to return to.
    display.SetScreenMode(ScreenMode::Windowed);
    EXPECT_EQ(d.calls.back(), "windowed 640x400");
}

TEST(SdlDisplay, AskingForTheExclusiveModeInForceSwitchesNothing) {
    FakeDriver d;
    SdlDisplay display(d);
    display.SetResolution(1920, 1080, ScreenMode::ExclusiveFullScreen, 60);
    display.SetResolution(1920, 1080, ScreenMode::ExclusiveFullScreen, 60);
    EXPECT_EQ(d.calls, (std::vector<std::string>{"exclusive 1920 x 1080 @ 60Hz"}));
    display.SetResolution(1280, 720, ScreenMode::ExclusiveFullScreen, 60);
    EXPECT_EQ(d.calls.back(), "exclusive 1280 x 720 @ 60Hz");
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

// Each level draws something the one below it does not; a software renderer starts at Very Low.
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
    } cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
                 {"softpipe", true},
                 {"SwiftShader Device", true},
                 {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                 {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false}};
    for (const Case& c : cases) {
        SdlQuality q;
        q.SetRenderer(c.renderer);
        EXPECT_EQ(q.StartLevel(), c.slow ? SdlQuality::kSlowRendererStartLevel : -1) << c.renderer;
        EXPECT_EQ(q.Level(), c.slow ? SdlQuality::kSlowRendererStartLevel : 4) << c.renderer;
        q.SetLevel(4, true); // the player's choice still wins
        EXPECT_EQ(q.Level(), 4) << c.renderer;
    }
}

// The player's vsync choice reaches the swap interval (1 on, 0 off, -1 adaptive); adaptive is offered
// only when the driver took it once; a refusal is remembered, so the loop keeps the beat itself; the
// quality's count is a number only and switches nothing.
TEST(SdlQuality, VSyncChoicesReachTheSwapIntervalAndARefusalIsRemembered) {
    for (const bool driverHasAdaptive : {true, false}) {
        std::vector<int> asked;
        bool accept = true;
        SdlQuality q([&](int interval) {
            asked.push_back(interval);
            return accept && (interval != -1 || driverHasAdaptive);
        });
        q.ProbeAdaptive();
        EXPECT_EQ(q.HasAdaptiveVSync(), driverHasAdaptive);
        EXPECT_TRUE(q.SetVSyncMode(VSyncMode::Off));
        EXPECT_FALSE(q.FramesWaitForDisplay());
        EXPECT_EQ(q.SetVSyncMode(VSyncMode::Adaptive), driverHasAdaptive);
        q.SetVSyncCount(0);
        EXPECT_EQ(q.CurrentVSyncMode(), driverHasAdaptive ? VSyncMode::Adaptive : VSyncMode::Off);
        EXPECT_TRUE(q.SetVSyncMode(VSyncMode::On));
        EXPECT_TRUE(q.FramesWaitForDisplay());
        accept = false;
        EXPECT_FALSE(q.SetVSyncMode(VSyncMode::On));
        EXPECT_TRUE(q.VSyncRefused());
        EXPECT_FALSE(q.FramesWaitForDisplay());
        const std::vector<int> expected =
            driverHasAdaptive ? std::vector<int>{-1, 1, 0, -1, 1, 1} : std::vector<int>{-1, 1, 0, 1, 1};
        EXPECT_EQ(asked, expected);
    }
    // A build for benchmarks never waits, whatever the player chose.
    std::vector<int> asked;
    SdlQuality never(
        [&](int interval) {
            asked.push_back(interval);
            return true;
        },
        false);
    EXPECT_TRUE(never.SetVSyncMode(VSyncMode::On));
    EXPECT_FALSE(never.FramesWaitForDisplay());
    EXPECT_EQ(asked, std::vector<int>{0});
}

} // namespace

namespace {

// The modes SDL lists for a 1920 x 1080 monitor: largest first, the native size at two rates.
const std::vector<DisplayMode> kMonitor{{1920, 1080, 60}, {1920, 1080, 50}, {1680, 1050, 60}, {1600, 900, 60},
                                        {1280, 1024, 60}, {1440, 900, 60},  {1280, 720, 60},  {1024, 768, 60},
                                        {800, 600, 60},   {640, 480, 60}};

// One start of the program over a data folder: the window as the backend opens it (a 1280 x 720
// window, not yet shown) and the UI root of the first scene made from the shipped template.
struct Launch {
    FakeDriver driver;
    std::unique_ptr<Engine> engine;
    UIManager* root = nullptr;

    explicit Launch(const std::filesystem::path& data, std::vector<DisplayMode> modes = kMonitor) {
        driver.modes = std::move(modes);
        driver.usable = {0, 0, 1920, 1050}; // a 30-pixel panel
        engine = std::make_unique<Engine>(EngineConfig{VELOTRIX_CONTENT_DIR, data, 1});
        Korvane::Velotrix::RegisterGameTypes();
        engine->SetDisplay(std::make_unique<SdlDisplay>(driver, ScreenMode::Windowed));
        GameObject* original = engine->resources().LoadTemplate("UI Manager");
        if (!original) return;
        root = engine->Instantiate(*original)->GetComponent<UIManager>();
        // The player opens the settings page.
        root->HideAllMenuUI();
        root->menuUI.settingsMenu.ActivateAll();
    }
    ~Launch() { engine.reset(); } // the display service refers to the driver
    std::vector<std::string> Labels() const {
        std::vector<std::string> out;
        for (const auto& e : root->menuUI.settingsMenu.resolutionButtons) out.push_back(e.textPlaceholder->text);
        return out;
    }
    int Pref(const char* key) { return engine->prefs().GetInt(key, -9); }
    std::string Window() const {
        return driver.state == "exclusive"
                   ? "exclusive " + driver.exclusive.ToString()
                   : driver.state + " " + std::to_string(driver.w) + "x" + std::to_string(driver.h);
    }
    void Click(const std::string& path) {
        GameObject* target = Ui::FindByPath(engine->ActiveScene(), path);
        ASSERT_NE(target, nullptr) << path;
        engine->ui().Click(target);
    }
};

} // namespace

TEST(SettingsOnTheDesktop, AFirstStartIsFullScreenAtTheNativeModeAndEveryLaunchAgrees) {
    const auto data = WindowTest::TempFolder("launches");
    std::vector<std::string> fullScreenList;
    {
        Launch first(data);
        ASSERT_NE(first.root, nullptr);
        fullScreenList = first.Labels();
        ASSERT_FALSE(fullScreenList.empty());
        EXPECT_EQ(fullScreenList.back(), "1920x1080") << "the native mode is offered";
        EXPECT_EQ(first.Window(), "exclusive 1920 x 1080 @ 60Hz");
        EXPECT_EQ(first.driver.calls, (std::vector<std::string>{"exclusive 1920 x 1080 @ 60Hz"}))
            << "one switch, straight to the native mode";
        EXPECT_EQ(first.Pref(UIManager::kResolutionKey), int(fullScreenList.size()) - 1);
        EXPECT_EQ(first.Pref(UIManager::kWindowModeKey), 0);
    }
    {
        Launch second(data);
        EXPECT_EQ(second.Labels(), fullScreenList);
        EXPECT_EQ(second.Pref(UIManager::kResolutionKey), int(fullScreenList.size()) - 1);
        EXPECT_EQ(second.Window(), "exclusive 1920 x 1080 @ 60Hz");
        second.Click("Settings/Windowed"); // the native size as a window: the largest mode that is smaller
        EXPECT_EQ(second.Window(), "windowed 1680x1050");
    }
    std::vector<std::string> windowedList;
    int windowedIndex = -1;
    {
        Launch third(data);
        windowedList = third.Labels();
        windowedIndex = third.Pref(UIManager::kResolutionKey);
        EXPECT_EQ(third.Window(), "windowed 1680x1050");
        ASSERT_GE(windowedIndex, 0);
        ASSERT_LT(windowedIndex, int(windowedList.size()));
        EXPECT_EQ(windowedList[size_t(windowedIndex)], "1680x1050") << "the page shows what the window is";
        EXPECT_EQ(third.Pref(UIManager::kWindowModeKey), 1);
    }
    {
        Launch fourth(data);
        EXPECT_EQ(fourth.Labels(), windowedList);
        EXPECT_EQ(fourth.Pref(UIManager::kResolutionKey), windowedIndex);
        EXPECT_EQ(fourth.Window(), "windowed 1680x1050");
        // Full screen again: at the resolution the player chose, which the window list does not hold.
        fourth.Click("Settings/Full Screen");
        EXPECT_EQ(fourth.Window(), "exclusive 1920 x 1080 @ 60Hz");
    }
    Launch fifth(data);
    EXPECT_EQ(fifth.Labels(), fullScreenList);
    EXPECT_EQ(fifth.Window(), "exclusive 1920 x 1080 @ 60Hz");
    EXPECT_EQ(fifth.Pref(UIManager::kResolutionKey), int(fullScreenList.size()) - 1) << "the page shows it chosen";
}

// The chosen size is kept beside the index: the index names a place in a list that differs from one
// display to another. An older file, with the index alone, reads as the index says.
TEST(SettingsOnTheDesktop, AStoredResolutionIsFoundByItsSizeWhenTheListHasChanged) {
    struct Case {
        const char* what;
        std::vector<DisplayMode> before; // the display of the earlier launch; empty: an older file
        int storedIndex;                 // for an older file
        int index;                       // the entry of kMonitor's list (smallest first) taken up
    };
    const Case cases[] = {
        {"from a one-mode display", {{1920, 1080, 60}}, -1, 9},
        {"the size at a rate the new display lacks", {{1280, 720, 60}, {1920, 1080, 75}}, -1, 9},
        {"a larger display: the largest entry inside its size", {{1280, 720, 60}, {2560, 1440, 60}}, -1, 9},
        {"a smaller display's native size, offered here too", {{800, 600, 60}, {1024, 768, 60}}, -1, 2},
        {"an older file with the index alone", {}, 3, 3},
    };
    for (const Case& c : cases) {
        const auto data = WindowTest::TempFolder("carried");
        if (!c.before.empty()) {
            Launch earlier(data, c.before);
            EXPECT_EQ(earlier.Window(), "exclusive " + c.before.back().ToString()) << c.what;
        } else {
            Preferences(data / "preferences.json").SetInt(UIManager::kResolutionKey, c.storedIndex);
        }
        Launch later(data);
        const std::vector<DisplayMode> modes = SdlDisplay(later.driver).Modes();
        ASSERT_EQ(later.Pref(UIManager::kResolutionKey), c.index) << c.what;
        EXPECT_EQ(later.Window(), "exclusive " + modes[size_t(c.index)].ToString()) << c.what;
    }
}

TEST(SettingsOnTheDesktop, OnADisplayWithOneModeTheWindowModeStillSwitches) {
    // The way Xvfb or a simple projector reports itself: one mode, the display's own.
    const auto data = WindowTest::TempFolder("one-mode");
    const std::vector<DisplayMode> one{{1920, 1080, 60}};
    {
        Launch first(data, one);
        EXPECT_EQ(first.Window(), "exclusive 1920 x 1080 @ 60Hz");
        first.Click("Settings/Windowed");
        EXPECT_EQ(first.Window(), "windowed 1920x1050") << "as large as the usable area allows";
    }
    Launch second(data, one);
    EXPECT_TRUE(second.Labels().empty()) << "no mode is smaller than the display";
    EXPECT_EQ(second.Window(), "windowed 1920x1050");
    second.engine->display().onToggleWindowMode.Raise(); // Alt+Enter
    EXPECT_EQ(second.Window(), "exclusive 1920 x 1080 @ 60Hz");
    EXPECT_EQ(second.Pref(UIManager::kWindowModeKey), 0);
    second.Click("Settings/Windowed");
    EXPECT_EQ(second.Window(), "windowed 1920x1050");
    second.Click("Settings/Full Screen");
    EXPECT_EQ(second.Window(), "exclusive 1920 x 1080 @ 60Hz");
}
