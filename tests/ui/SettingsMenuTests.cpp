// The settings page driven as a player would: the UI root is created over a page built like the shipped
// one, options are clicked through the Ui system, and the test reads what the headless display and
// quality services were asked and what the stored preferences hold.
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/headless/HeadlessDisplay.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

using namespace Korvane::Velotrix;
using Platform::Color;
using Platform::DisplayMode;
using Platform::GameObject;
using Platform::ScreenMode;

namespace {

// Highlighted() recognises a chosen entry by comparing its normal colour with kSelected, so these
// two colours must stay different or each entry would read as chosen.
const Color kNormal{1, 1, 1, 1};
const Color kSelected{0.2f, 0.8f, 0.3f, 1};
// Position is the entry index, value is the quality level it selects. The two part ways from index
// 3 on (entry 3 selects level 4, entry 4 selects level 5, and nothing selects 3), so a test can
// tell a stored index from an applied level.
const int kLevels[5] = {0, 1, 2, 4, 5};

// A display request as text, so failures print what was asked.
struct Request {
    int width, height;
    ScreenMode mode;
    int hz;
};
// The screen mode is printed as its enum number, so 1920, 1080, a mode numbered 0 and rate 0 read
// "1920x1080 mode 0 hz 0".
std::string Str(int w, int h, ScreenMode m, int hz) {
    return std::to_string(w) + "x" + std::to_string(h) + " mode " + std::to_string(static_cast<int>(m)) + " hz " +
           std::to_string(hz);
}
std::string Str(const Request& r) { return Str(r.width, r.height, r.mode, r.hz); }
// Takes the whole expected list for comparison with Asked(). Braces pick the overload: Str({{w, h,
// mode, hz}}) is a list of one request, Str({w, h, mode, hz}) is a single request as text.
std::vector<std::string> Str(const std::vector<Request>& list) {
    std::vector<std::string> out;
    for (const Request& r : list) out.push_back(Str(r));
    return out;
}

// Set modes, preferences and platform flags after construction, then call Create(), because the
// root reads them when it starts. Rebuild() replaces the canvas but keeps the engine, so
// preferences, screen mode and recorded requests carry over between the cases of a loop and must
// be reset there by hand.
struct SettingsTest : ::testing::Test {
    Platform::Engine engine{Platform::EngineConfig{}};
    GameObject* canvas = nullptr;
    UIManager* root = nullptr;

    SettingsTest() { Rebuild(); }

    // A new canvas with a new root over a fresh page, as at a scene start.
    void Rebuild() {
        // Null on the first call, from the constructor. Later calls run a frame after Destroy so
        // the engine can finish the removal; two canvases at once would both hold the paths that
        // Click() looks up.
        if (canvas) {
            engine.Destroy(canvas);
            engine.RunFrame(1.0 / 60.0);
        }
        canvas = engine.CreateObject("Canvas");
        canvas->AddComponent<Platform::Canvas>();
        canvas->AddComponent<Platform::RectTransform>();
        // Comes before the root is added, so that the creation step finds a filled page and
        // whatever the test has changed in the meantime.
        canvas->SetActive(false); // the root's creation step runs in Create()
        root = canvas->AddComponent<UIManager>();
        BuildPage(root->menuUI.settingsMenu);
    }

    // The object's name doubles as its label and as the last part of the path given to Click().
    // The returned pointer is not owned by the caller; the button lives as long as its object.
    static Platform::Button* MakeButton(GameObject* parent, const std::string& name) {
        GameObject* o = parent->CreateChild(name);
        o->AddComponent<Platform::RectTransform>();
        o->AddComponent<Platform::Image>();
        auto* b = o->AddComponent<Platform::Button>();
        // Both colours are set here because a highlight shows up as the selected colour copied
        // into normalColor, and the plain look must be there to return to.
        b->colors.normalColor = kNormal;
        b->colors.selectedColor = kSelected;
        GameObject* label = o->CreateChild("Text");
        label->AddComponent<Platform::RectTransform>();
        label->AddComponent<Platform::Text>()->text = name;
        return b;
    }
    // The object names form the paths the tests click, such as "Settings/Quality/Q3", so renaming
    // one here breaks the lookups.
    void BuildPage(SettingsMenu& page) {
        GameObject* settings = canvas->CreateChild("Settings");
        settings->AddComponent<Platform::RectTransform>();
        page.mainObject = settings;
        GameObject* quality = settings->CreateChild("Quality");
        for (int i = 0; i < 5; ++i) {
            SettingsButton entry;
            entry.button = MakeButton(quality, "Q" + std::to_string(i));
            entry.qualitySettings = kLevels[i];
            page.graphicsButtons.push_back(entry);
        }
        GameObject* list = settings->CreateChild("Resolutions");
        auto* scroll = list->AddComponent<Platform::ScrollRect>();
        scroll->content = list->CreateChild("Content")->AddComponent<Platform::RectTransform>();
        page.resolutionsScrollRect = scroll;
        // The template sits inside the scroll content beside the copies made from it, so it counts
        // as one child of that content. Copies are looked up as "Entry 0", "Entry 1" and so on.
        page.resolutionButtonPlaceholder.button = MakeButton(&scroll->content->gameObject(), "Entry");
        page.fullscreenMode.button = MakeButton(settings, "Full Screen");
        page.windowedMode.button = MakeButton(settings, "Windowed");
        page.backButton = MakeButton(settings, "Back");
        page.resetButton = MakeButton(settings, "Reset");
    }

    // Activating the canvas starts the root, which applies the stored or default settings and
    // builds the resolution list. Opening the page has to come second, since it works on the
    // entries that step prepared.
    void Create() {
        canvas->SetActive(true);
        Page().ActivateAll(); // the page is open: its entries take clicks
    }
    SettingsMenu& Page() { return root->menuUI.settingsMenu; }
    // An unchecked downcast: it holds as long as the engine built from the default configuration
    // supplies the headless services.
    Platform::HeadlessDisplay& Display() { return static_cast<Platform::HeadlessDisplay&>(engine.display()); }
    Platform::HeadlessQuality& Quality() { return static_cast<Platform::HeadlessQuality&>(engine.quality()); }
    Platform::Preferences& Prefs() { return engine.prefs(); }
    // Requests pile up from the start, those made during Create() included. A test that wants to
    // see what one click asked for clears the list just before it.
    std::vector<std::string> Asked() {
        std::vector<std::string> out;
        for (const auto& r : Display().requests) out.push_back(Str(r.width, r.height, r.mode, r.hz));
        return out;
    }
    // Replaces the whole mode list. Entries already built stay as they are, so call this before
    // Create() or before building the list again.
    void SetModes(std::vector<DisplayMode> modes) { Display().modes = std::move(modes); }

    // A missing path fails the test, but ASSERT_NE returns from this helper alone and the calling
    // test runs on. The click goes through the Ui system, so a button that is not interactable
    // does not react to it.
    void Click(const std::string& path) {
        GameObject* target = Platform::Ui::FindByPath(engine.ActiveScene(), path);
        ASSERT_NE(target, nullptr) << path;
        engine.ui().Click(target);
    }
    // The index counts from zero and matches the position in resolutionButtons, which is also the
    // value stored under kResolutionKey.
    static std::string Resolution(int i) { return "Settings/Resolutions/Content/Entry " + std::to_string(i); }

    // Which entries of a list show the selected look.
    static std::vector<bool> Highlighted(const std::vector<SettingsButton>& list) {
        std::vector<bool> out;
        for (const SettingsButton& e : list) out.push_back(e.button->colors.normalColor == kSelected);
        return out;
    }
    // Full screen first, windowed second, the same order as the stored values 0 and 1.
    std::vector<bool> WindowHighlight() { return Highlighted({Page().fullscreenMode, Page().windowedMode}); }
    // BuildPage() does not set textPlaceholder, so these texts exist because building the list
    // linked each copy to its own label.
    std::vector<std::string> Labels() {
        std::vector<std::string> out;
        for (const SettingsButton& e : Page().resolutionButtons) out.push_back(e.textPlaceholder->text);
        return out;
    }
};

} // namespace

TEST_F(SettingsTest, FirstStartOnDesktopTakesTheLastEntriesInExclusiveFullScreen) {
    Create();
    // The fallback -9 is a value the settings do not store, so a missing key fails the check
    // instead of passing by chance.
    EXPECT_EQ(Prefs().GetInt(UIManager::kQualityKey, -9), 4);
    EXPECT_EQ(Prefs().GetInt(UIManager::kResolutionKey, -9), 2);
    EXPECT_EQ(Prefs().GetInt(UIManager::kWindowModeKey, -9), 0);
    // Entry 4 is stored, yet the level is 5, because the level comes from the entry's own setting
    // (kLevels[4]) and not from its index.
    EXPECT_EQ(Quality().level, 5);
    EXPECT_TRUE(Quality().lastApplyExpensive);
    EXPECT_EQ(Quality().vSync, 0);
    // Resolution and window mode are both settled at the start, but together they cost a single
    // display request. An extra one would make the lists differ in length.
    EXPECT_EQ(Asked(), Str({{1920, 1080, ScreenMode::ExclusiveFullScreen, 0}}));
    EXPECT_EQ(Display().screenMode, ScreenMode::ExclusiveFullScreen);

    EXPECT_EQ(Labels(), (std::vector<std::string>{"1280x720", "1600x900", "1920x1080"}));
    EXPECT_FALSE(Page().resolutionButtonPlaceholder.button->gameObject().ActiveSelf());
    for (const SettingsButton& e : Page().resolutionButtons) {
        EXPECT_TRUE(e.button->gameObject().ActiveSelf());
        EXPECT_EQ(e.button->gameObject().Parent(), &Page().resolutionsScrollRect->content->gameObject());
        EXPECT_EQ(e.resolution.refreshRate, 0);
    }
    EXPECT_EQ(Highlighted(Page().graphicsButtons), (std::vector<bool>{false, false, false, false, true}));
    EXPECT_EQ(Highlighted(Page().resolutionButtons), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(WindowHighlight(), (std::vector<bool>{true, false}));
    EXPECT_EQ(root->currentMenuPage, MenuPages::LobbyMainMenu);
    EXPECT_EQ(root->previousMenuPage, MenuPages::Avatars);
}

// A renderer the quality service knows to be slow starts at the highest entry it can hold; a choice
// the player made (stored) still wins, and so does a click.
TEST_F(SettingsTest, ASlowRendererStartsAtTheEntryItHoldsUntilThePlayerChooses) {
    // The entry is what gets stored, the level is what gets applied. Start level 3 lies between
    // entry 2 (level 2) and entry 3 (level 4), so entry 2 is expected.
    struct Case {
        int startLevel;
        int stored; // -1: no stored choice
        int entry, level;
    } cases[] = {
        {2, -1, 2, 2},                // entries select 0, 1, 2, 4, 5: Medium
        {3, -1, 2, 2},                // no entry selects 3: the one below it
        {-1, -1, 4, 5},               // no opinion: the top entry
        {0, -1, 0, 0},  {2, 4, 4, 5}, // the player chose Ultra before
    };
    for (const Case& c : cases) {
        // Each pass stores the entry it arrived at, which would count as the player's choice in
        // the next one.
        Prefs().DeleteAll();
        if (c.stored >= 0) Prefs().SetInt(UIManager::kQualityKey, c.stored);
        Quality().startLevel = c.startLevel;
        // Called directly, with the canvas still inactive. Passing -1 as the entry means nobody
        // clicked, so the result comes from the stored index if there is one and from the start
        // level otherwise: with start level 2 and 4 stored, entry 4 wins.
        root->SetSettingsParameter(Page().graphicsButtons, -1, UIManager::kQualityKey, "quality");
        EXPECT_EQ(Prefs().GetInt(UIManager::kQualityKey, -9), c.entry) << c.startLevel << " / " << c.stored;
        EXPECT_EQ(Quality().level, c.level) << c.startLevel << " / " << c.stored;
    }
    // The last case leaves start level 2 and entry 4 in place, so the click must reach level 5
    // although the service suggests a lower one.
    Create();
    Click("Settings/Quality/Q4");
    EXPECT_EQ(Quality().level, 5);
    EXPECT_EQ(Prefs().GetInt(UIManager::kQualityKey, -9), 4);
}

TEST_F(SettingsTest, FirstStartOnMobileStoresOnlyTheQualityAndLocksTheDisplayEntries) {
    // Must be set before Create(), since the defaults and the locking are decided while the root
    // starts.
    engine.platform().isMobile = true;
    Create();
    EXPECT_EQ(Prefs().GetInt(UIManager::kQualityKey, -9), 0);
    EXPECT_FALSE(Prefs().HasKey(UIManager::kResolutionKey));
    EXPECT_FALSE(Prefs().HasKey(UIManager::kWindowModeKey));
    EXPECT_EQ(Quality().level, 0);
    EXPECT_FALSE(Quality().lastApplyExpensive);
    EXPECT_EQ(Quality().vSync, 1);
    EXPECT_TRUE(Display().requests.empty());

    // The entries are still built on mobile, just not usable. Asserting the count first keeps the
    // loop below from passing over an empty list.
    ASSERT_EQ(Page().resolutionButtons.size(), 3u);
    for (const SettingsButton& e : Page().resolutionButtons) EXPECT_FALSE(e.button->interactable);
    EXPECT_FALSE(Page().fullscreenMode.button->interactable);
    EXPECT_FALSE(Page().windowedMode.button->interactable);
    EXPECT_EQ(Highlighted(Page().resolutionButtons), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(WindowHighlight(), (std::vector<bool>{false, false}));

    // Clicking locked entries must leave no trace, neither a display request nor a stored key.
    Click(Resolution(0));
    Click("Settings/Windowed");
    EXPECT_TRUE(Display().requests.empty());
    EXPECT_FALSE(Prefs().HasKey(UIManager::kWindowModeKey));

    Click("Settings/Quality/Q3"); // quality stays choosable; vertical sync is left alone
    // Entry 3 selects level 4. Vertical sync stays at the 1 set at the start, whereas the same
    // click on desktop turns it to 0.
    EXPECT_EQ(Quality().level, 4);
    EXPECT_EQ(Quality().vSync, 1);
}

TEST_F(SettingsTest, StoredIndexBeyondTheListIsAppliedAsTheLastAndStoredAgain) {
    // Five modes give indices 0 to 4, so the stored 7 is brought down to 4, which is 1600x900. The
    // stored quality 12 likewise becomes 4, the last of five entries.
    SetModes({{800, 600, 60}, {1024, 768, 60}, {1280, 720, 60}, {1366, 768, 60}, {1600, 900, 60}});
    Prefs().SetInt(UIManager::kResolutionKey, 7);
    Prefs().SetInt(UIManager::kQualityKey, 12);
    Prefs().SetInt(UIManager::kWindowModeKey, 0);
    Create();
    EXPECT_EQ(Prefs().GetInt(UIManager::kResolutionKey), 4);
    EXPECT_EQ(Prefs().GetInt(UIManager::kQualityKey), 4);
    // Guards front() below, which is undefined on an empty vector.
    ASSERT_FALSE(Display().requests.empty());
    EXPECT_EQ(Asked().front(), Str({1600, 900, ScreenMode::ExclusiveFullScreen, 0}));
    EXPECT_EQ(Highlighted(Page().resolutionButtons), (std::vector<bool>{false, false, false, false, true}));
}

TEST_F(SettingsTest, StoredIndexBelowZeroCountsAsNoChoiceYet) {
    // Both keys exist but hold negative numbers. They are handled like missing keys and replaced
    // by the defaults, the last entry of each list: 4 of five qualities and 2 of three
    // resolutions.
    Prefs().SetInt(UIManager::kQualityKey, -3);
    Prefs().SetInt(UIManager::kResolutionKey, -1);
    Create();
    EXPECT_EQ(Prefs().GetInt(UIManager::kQualityKey), 4);
    EXPECT_EQ(Prefs().GetInt(UIManager::kResolutionKey), 2);
}

TEST_F(SettingsTest, WindowedKeepsASmallerResolutionAndOtherwiseFitsInsideTheDisplay) {
    // The expected request follows three steps: the chosen resolution if it is smaller than the
    // display in both width and height, else the last listed mode that is, else the display's own
    // size.
    struct Case {
        const char* what;
        std::vector<DisplayMode> modes;
        int storedResolution;
        Request expected;
    };
    // The display is 1920x1080. In the second case entry 3 is just as large, so the search goes
    // through the list and ends on 1600x900, because it comes later than the bigger 1680x1050. In
    // the third, 1920x900 is lower than the display but equally wide, which is enough to rule it
    // out.
    const Case cases[] = {
        {"smaller than the display: used as it is",
         {{1280, 720, 60}, {1680, 1050, 60}, {1600, 900, 60}, {1920, 1080, 60}},
         0,
         {1280, 720, ScreenMode::Windowed, 0}},
        {"reaches the display: the last smaller mode in the platform's order",
         {{1280, 720, 60}, {1680, 1050, 60}, {1600, 900, 60}, {1920, 1080, 60}, {2560, 1440, 60}},
         3,
         {1600, 900, ScreenMode::Windowed, 0}},
        {"as wide as the display only", {{1280, 720, 60}, {1920, 900, 60}}, 1, {1280, 720, ScreenMode::Windowed, 0}},
        {"no smaller mode: the display's own size",
         {{1920, 1080, 60}, {2560, 1440, 60}},
         0,
         {1920, 1080, ScreenMode::Windowed, 0}},
    };
    for (const Case& c : cases) {
        Rebuild();
        Prefs().DeleteAll();
        // The case before ended in a window, so full screen is put back to give each case the same
        // start.
        Display().screenMode = ScreenMode::ExclusiveFullScreen;
        SetModes(c.modes);
        Prefs().SetInt(UIManager::kResolutionKey, c.storedResolution);
        Create();
        // Drops what the start asked for, leaving the click's request as the single one expected.
        Display().requests.clear();
        Click("Settings/Windowed");
        ASSERT_EQ(Display().requests.size(), 1u) << c.what;
        EXPECT_EQ(Asked()[0], Str(c.expected)) << c.what;
        EXPECT_EQ(Display().screenMode, ScreenMode::Windowed) << c.what;
        EXPECT_EQ(Prefs().GetInt(UIManager::kWindowModeKey), 1) << c.what;
        EXPECT_EQ(WindowHighlight(), (std::vector<bool>{false, true})) << c.what;
    }
}

TEST_F(SettingsTest, FullScreenIsAtTheChosenResolutionNotAtTheWindowsSize) {
    struct Case {
        const char* what;
        int storedResolution;
        std::vector<std::string> asked; // by the full-screen click
    };
    const Case cases[] = {
        {"the native entry", 2, {Str(1920, 1080, ScreenMode::ExclusiveFullScreen, 0)}},
        {"a smaller entry", 0, {Str(1280, 720, ScreenMode::ExclusiveFullScreen, 0)}},
    };
    for (const Case& c : cases) {
        Rebuild();
        Prefs().DeleteAll();
        Display().screenMode = ScreenMode::ExclusiveFullScreen;
        Prefs().SetInt(UIManager::kResolutionKey, c.storedResolution);
        Create();
        Click("Settings/Windowed");
        // 800x500 is neither the chosen entry nor in the mode list. If full screen took over the
        // window's current size, the request below would show it.
        Display().SetResolution(800, 500, ScreenMode::Windowed, 0); // the player drags the window smaller
        Display().requests.clear();
        Click("Settings/Full Screen");
        EXPECT_EQ(Asked(), c.asked) << c.what;
        EXPECT_EQ(Display().screenMode, ScreenMode::ExclusiveFullScreen) << c.what;
        EXPECT_EQ(Prefs().GetInt(UIManager::kWindowModeKey), 0) << c.what;
        EXPECT_EQ(WindowHighlight(), (std::vector<bool>{true, false})) << c.what;
        // Already full screen: the resolution stays.
        Click("Settings/Full Screen");
        // The list still holds one request after the second click, so choosing full screen again
        // asks the display for nothing.
        EXPECT_EQ(Asked(), c.asked) << c.what;
    }
}

TEST_F(SettingsTest, ResolutionChosenWhileWindowedIsAppliedWindowedWithoutASizeCheck) {
    Create(); // full screen: the list holds the display's own size
    // Switching to a window does not rebuild the list, so entry 2, as large as the display, can
    // still be clicked.
    Click("Settings/Windowed");
    Display().requests.clear();
    // The fitting rule belongs to the Windowed button. A resolution picked by hand is requested as
    // it stands, even when it fills the display.
    Click(Resolution(2)); // 1920 x 1080 on a 1920 x 1080 display
    EXPECT_EQ(Asked(), Str({{1920, 1080, ScreenMode::Windowed, 0}}));
    Click(Resolution(0));
    EXPECT_EQ(Asked().back(), Str({1280, 720, ScreenMode::Windowed, 0}));
    EXPECT_EQ(Prefs().GetInt(UIManager::kResolutionKey), 0);
    EXPECT_EQ(Highlighted(Page().resolutionButtons), (std::vector<bool>{true, false, false}));
}

TEST_F(SettingsTest, OneSizeAtSeveralRefreshRatesGivesOneEntryEach) {
    SetModes({{1280, 720, 60}, {1280, 720, 144}, {1920, 1080, 60}});
    Create();
    EXPECT_EQ(Labels(), (std::vector<std::string>{"1280x720", "1280x720", "1920x1080"}));
    // Entries 0 and 1 carry the same label and differ in refresh rate alone, so the highlight and
    // the stored choice have to go by index, not by text.
    Click(Resolution(1));
    EXPECT_EQ(Prefs().GetInt(UIManager::kResolutionKey), 1);
    // The entry's mode is stored beside its index, refresh rate included.
    EXPECT_EQ(Prefs().GetInt(UIManager::kResolutionWidthKey), 1280);
    EXPECT_EQ(Prefs().GetInt(UIManager::kResolutionHeightKey), 720);
    EXPECT_EQ(Prefs().GetInt(UIManager::kResolutionRefreshRateKey), 144);
    // The rate is stored as 144 but the request carries 0.
    EXPECT_EQ(Asked().back(), Str({1280, 720, ScreenMode::ExclusiveFullScreen, 0}));
    EXPECT_EQ(Highlighted(Page().resolutionButtons), (std::vector<bool>{false, true, false}));
}

TEST_F(SettingsTest, TheListFollowsTheScreenModeInForceWhenBuilt) {
    struct Case {
        ScreenMode mode;
        std::vector<std::string> labels;
    };
    // Against a 1920x1080 display, the first two modes list everything. The full-screen window
    // drops modes exceeding the display in either direction, so 1920x1200 goes for its height
    // alone. Windowed demands smaller in both, which leaves 1280x720.
    const Case cases[] = {
        {ScreenMode::ExclusiveFullScreen, {"1280x720", "1920x1080", "2560x1440", "1920x1200"}},
        {ScreenMode::MaximizedWindow, {"1280x720", "1920x1080", "2560x1440", "1920x1200"}},
        {ScreenMode::FullScreenWindow, {"1280x720", "1920x1080"}},
        {ScreenMode::Windowed, {"1280x720"}},
    };
    SetModes({{1280, 720, 60}, {1920, 1080, 60}, {2560, 1440, 60}, {1920, 1200, 60}});
    for (const Case& c : cases) {
        // Has to precede the build, which filters by the mode in force at that moment. The root is
        // not started here, so no stored setting changes the mode in between.
        Display().screenMode = c.mode;
        root->InstantiateResolutionButtons();
        EXPECT_EQ(Labels(), c.labels) << static_cast<int>(c.mode);
    }
}

TEST_F(SettingsTest, AnEmptyModeListedByTheDriverIsNotOffered) {
    // The 0x0 mode comes first, so the remaining mode must become the sole entry and also the one
    // requested at the start.
    SetModes({{0, 0, 0}, {1280, 720, 60}});
    Create();
    EXPECT_EQ(Labels(), (std::vector<std::string>{"1280x720"}));
    EXPECT_EQ(Asked(), Str({{1280, 720, ScreenMode::ExclusiveFullScreen, 0}}));
}

TEST_F(SettingsTest, ChoosingAQualityHighlightsItStoresItAndSelectsItsLevel) {
    Create();
    // A value the settings would not leave in place on desktop, so the 0 checked below must come
    // from the click and not from the start.
    Quality().vSync = 2;
    Click("Settings/Quality/Q1");
    EXPECT_EQ(Prefs().GetInt(UIManager::kQualityKey), 1);
    EXPECT_EQ(Quality().level, 1);
    EXPECT_TRUE(Quality().lastApplyExpensive);
    EXPECT_EQ(Quality().vSync, 0);
    EXPECT_EQ(Highlighted(Page().graphicsButtons), (std::vector<bool>{false, true, false, false, false}));
}

TEST_F(SettingsTest, SpriteSwapEntriesGetTheirCapturedPictureBack) {
    // The two pictures have equal contents and are told apart by address, which is how the checks
    // below compare them.
    const std::shared_ptr<const Platform::Picture> plain = std::make_shared<Platform::Picture>();
    const std::shared_ptr<const Platform::Picture> chosen = std::make_shared<Platform::Picture>();
    // Done before Create(), so that the picture kept for going back is the plain one and the first
    // highlight already uses the swap.
    for (SettingsButton& entry : Page().graphicsButtons) {
        entry.button->transition = Platform::Transition::SpriteSwap;
        entry.button->TargetGraphic()->sprite = Platform::AssetRef<Platform::Picture>(plain);
        entry.button->spriteState.selectedSprite = Platform::AssetRef<Platform::Picture>(chosen);
    }
    Create();
    auto shown = [this] {
        std::vector<bool> out;
        for (const SettingsButton& e : Page().graphicsButtons)
            out.push_back(e.button->TargetGraphic()->sprite.Get() == e.button->spriteState.selectedSprite.Get());
        return out;
    };
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false, false, true}));
    Click("Settings/Quality/Q0");
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false, false, false}));
    // Entry 4 was highlighted at the start. Moving the choice to entry 0 must hand it back the
    // very same picture object, not merely one that differs from the selected one.
    EXPECT_EQ(Page().graphicsButtons[4].button->TargetGraphic()->sprite.Get(), plain.get());
    // Colour-tint looks are left alone on sprite-swap entries.
    EXPECT_EQ(Page().graphicsButtons[0].button->colors.normalColor, kNormal);
}

TEST_F(SettingsTest, OpeningAndClosingThePageChangesNothing) {
    Create();
    Click("Settings/Quality/Q2");
    // Taken after a choice that differs from the default, so that closing and opening the page
    // cannot hide a fall back to the defaults.
    const auto requests = Display().requests.size();
    const auto quality = Highlighted(Page().graphicsButtons);
    const auto resolutions = Highlighted(Page().resolutionButtons);
    Page().DisableAll();
    EXPECT_FALSE(Page().mainObject->ActiveSelf());
    Page().ActivateAll();
    // Gives anything put off to the next frame the chance to show up before the comparison.
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(Display().requests.size(), requests);
    EXPECT_EQ(Highlighted(Page().graphicsButtons), quality);
    EXPECT_EQ(Highlighted(Page().resolutionButtons), resolutions);
    EXPECT_EQ(Page().resolutionButtons.size(), 3u);
    EXPECT_EQ(Prefs().GetInt(UIManager::kQualityKey), 2);
}

TEST_F(SettingsTest, RebuildingReplacesTheEntriesInsteadOfAddingToThem) {
    Create();
    root->InstantiateResolutionButtons();
    // Entries taken out may stay in the hierarchy until a frame has run. The count is then one
    // template plus three copies, 4; adding instead of replacing would give 7.
    engine.RunFrame(1.0 / 60.0);
    // The template and one live copy per mode.
    EXPECT_EQ(Page().resolutionsScrollRect->content->gameObject().ChildCount(), 4u);
    EXPECT_EQ(Page().resolutionButtons.size(), 3u);
}

TEST_F(SettingsTest, WithNoResolutionEntryTheWindowModeStillSwitches) {
    struct Case {
        const char* what;
        std::vector<DisplayMode> modes;
        int storedWindowMode; // -1: none
    };
    // The second case has a mode, but in a window an entry must be smaller than the display, and
    // 1920x1080 is not. Both cases therefore end with an empty list and no stored resolution.
    const Case cases[] = {
        {"no listed mode", {}, -1},
        {"one mode, the display's own, while windowed", {{1920, 1080, 60}}, 1},
    };
    for (const Case& c : cases) {
        Rebuild();
        Prefs().DeleteAll();
        Display().screenMode = ScreenMode::Windowed;
        SetModes(c.modes);
        if (c.storedWindowMode >= 0) Prefs().SetInt(UIManager::kWindowModeKey, c.storedWindowMode);
        Create();
        EXPECT_TRUE(Page().resolutionButtons.empty()) << c.what;
        EXPECT_FALSE(Prefs().HasKey(UIManager::kResolutionKey)) << c.what;
        EXPECT_EQ(Prefs().GetInt(UIManager::kQualityKey), 4) << c.what; // quality still works

        Display().requests.clear();
        Click("Settings/Windowed"); // no entry to keep: the display's own size, as a window
        EXPECT_EQ(Asked(), Str({{1920, 1080, ScreenMode::Windowed, 0}})) << c.what;
        EXPECT_EQ(Prefs().GetInt(UIManager::kWindowModeKey), 1) << c.what;
        Click("Settings/Full Screen"); // no entry: the display's own size
        EXPECT_EQ(Asked(),
                  Str({{1920, 1080, ScreenMode::Windowed, 0}, {1920, 1080, ScreenMode::ExclusiveFullScreen, 0}}))
            << c.what;
        EXPECT_EQ(Prefs().GetInt(UIManager::kWindowModeKey), 0) << c.what;
        // The stored mode is 0 after the full-screen click, so the key turns to a window, again
        // without an entry to take a size from.
        Display().onToggleWindowMode.Raise(); // Alt+Enter
        EXPECT_EQ(Display().screenMode, ScreenMode::Windowed) << c.what;
        EXPECT_EQ(WindowHighlight(), (std::vector<bool>{false, true})) << c.what;
    }
}

TEST_F(SettingsTest, TheListIsBuiltInTheStoredWindowModeWhateverModeTheWindowOpenedIn) {
    struct Case {
        const char* what;
        int storedWindowMode; // -1: none
        ScreenMode openedIn;
        std::vector<std::string> labels;
        ScreenMode after;
    };
    const std::vector<std::string> all{"1280x720", "1600x900", "1920x1080"};
    // 1920x1080 is missing because it equals the display's size, and windowed entries must be
    // smaller.
    const std::vector<std::string> smaller{"1280x720", "1600x900"};
    // What may be listed depends on the window mode, so the stored mode (or full screen when none
    // is stored) has to be settled before the list is built, whatever the window opened in.
    const Case cases[] = {
        {"first start in a new window", -1, ScreenMode::Windowed, all, ScreenMode::ExclusiveFullScreen},
        {"full screen stored, new window", 0, ScreenMode::Windowed, all, ScreenMode::ExclusiveFullScreen},
        {"windowed stored, full screen now", 1, ScreenMode::ExclusiveFullScreen, smaller, ScreenMode::Windowed},
        {"windowed stored, new window", 1, ScreenMode::Windowed, smaller, ScreenMode::Windowed},
    };
    for (const Case& c : cases) {
        Rebuild();
        Prefs().DeleteAll();
        Display().screenMode = c.openedIn;
        if (c.storedWindowMode >= 0) Prefs().SetInt(UIManager::kWindowModeKey, c.storedWindowMode);
        Create();
        EXPECT_EQ(Labels(), c.labels) << c.what;
        EXPECT_EQ(Display().screenMode, c.after) << c.what;
        // With nothing stored the last entry is chosen, and its index depends on the list: 2 for
        // the full one, 1 for the windowed one.
        EXPECT_EQ(Prefs().GetInt(UIManager::kResolutionKey), int(c.labels.size()) - 1) << c.what;
    }
}

TEST_F(SettingsTest, AStoredWindowModeOtherThanZeroOrOneIsNoChoice) {
    for (const int stored : {2, 3, -1, 7}) {
        Rebuild();
        Prefs().DeleteAll();
        Display().screenMode = ScreenMode::Windowed;
        // The engine outlives Rebuild(), so the previous value's requests would otherwise still be
        // in the list compared below.
        Display().requests.clear();
        Prefs().SetInt(UIManager::kWindowModeKey, stored);
        Create();
        EXPECT_EQ(Prefs().GetInt(UIManager::kWindowModeKey), 0) << stored;
        EXPECT_EQ(Display().screenMode, ScreenMode::ExclusiveFullScreen) << stored;
        EXPECT_EQ(Asked(), Str({{1920, 1080, ScreenMode::ExclusiveFullScreen, 0}})) << stored;
        EXPECT_EQ(WindowHighlight(), (std::vector<bool>{true, false})) << stored;
    }
    // Alt+Enter from a hand-edited value goes to a window, as from full screen.
    Rebuild();
    Prefs().DeleteAll();
    Create();
    // Written after the start, which would have replaced it with 0. The key handler reads the
    // preference when the key arrives and takes 5 as not windowed, so the result is 1.
    Prefs().SetInt(UIManager::kWindowModeKey, 5);
    Display().onToggleWindowMode.Raise();
    EXPECT_EQ(Prefs().GetInt(UIManager::kWindowModeKey), 1);
}

TEST_F(SettingsTest, APageWithoutEntriesOrTemplateIsSetUpQuietly) {
    SettingsMenu& page = Page();
    // Everything is removed before Create(), so the root starts without quality entries,
    // resolution template or window mode buttons and must skip each part, storing no quality and
    // asking the display for nothing.
    page.graphicsButtons.clear();
    page.resolutionButtonPlaceholder.button.Reset();
    page.fullscreenMode.button.Reset();
    page.windowedMode.button.Reset();
    // Starts listening before the root does, so that a message logged during its start would be
    // counted.
    Platform::LogCapture log;
    Create();
    EXPECT_TRUE(page.resolutionButtons.empty());
    EXPECT_FALSE(Prefs().HasKey(UIManager::kQualityKey));
    EXPECT_EQ(Quality().level, 5);
    EXPECT_TRUE(Display().requests.empty());
    EXPECT_EQ(log.Count(), 0) << log.Text();
}

TEST(ResolutionText, WidthAndHeightAreReadFromTheModesTextForm) {
    struct Case {
        std::string text;
        bool ok;
        int w, h;
    };
    // Spaces are optional and the rate may be absent, but both numbers and a lower-case x between
    // them are required.
    const Case cases[] = {
        {"1280 x 720 @ 60Hz", true, 1280, 720},
        {"1920x1080@144Hz", true, 1920, 1080},
        {" 800 x 600 ", true, 800, 600},
        {"1280 x @ 60Hz", false, 0, 0},
        {"wide x 720 @ 60Hz", false, 0, 0},
        {"1280", false, 0, 0},
        {"", false, 0, 0},
        {"1280 X 720", false, 0, 0},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        EXPECT_EQ(UIHelper::ParseResolutionText(c.text, w, h), c.ok) << c.text;
        // The numbers are compared on success alone; what a failed parse leaves in them is not
        // part of the contract checked here.
        if (c.ok) {
            EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.w, c.h)) << c.text;
        }
    }
    EXPECT_EQ(UIHelper::GetResolutionString(1280, 720), "1280x720");
    EXPECT_EQ(DisplayMode({2560, 1440, 75}).ToString(), "2560 x 1440 @ 75Hz");
}

// Another listener on Alt+Enter (one that came before the root) neither takes the key from the
// settings nor loses it when the root goes.
TEST_F(SettingsTest, WindowModeKeySwitchesLikeTheTwoButtonsAndEndsWithTheRoot) {
    SetModes({{1280, 720, 60}, {1600, 900, 60}, {1920, 1080, 60}});
    int otherHeard = 0;
    // The handle is held until the test ends, which keeps this listener subscribed after the
    // canvas is destroyed.
    const Platform::Subscription other = Display().onToggleWindowMode.Subscribe([&] { ++otherHeard; });
    Create();
    Display().requests.clear();
    Display().onToggleWindowMode.Raise(); // Alt+Enter
    EXPECT_EQ(Prefs().GetInt(UIManager::kWindowModeKey, -9), 1);
    EXPECT_EQ(Display().screenMode, ScreenMode::Windowed);
    EXPECT_EQ(WindowHighlight(), (std::vector<bool>{false, true}));
    Display().onToggleWindowMode.Raise();
    EXPECT_EQ(Prefs().GetInt(UIManager::kWindowModeKey, -9), 0);
    EXPECT_EQ(Display().screenMode, ScreenMode::ExclusiveFullScreen);
    EXPECT_EQ(WindowHighlight(), (std::vector<bool>{true, false}));
    EXPECT_EQ(otherHeard, 2);

    engine.Destroy(canvas);
    // Keeps a later Rebuild() from destroying the canvas twice. The root pointer is stale from
    // here on, so Page() must not be used any more.
    canvas = nullptr;
    engine.RunFrame(1.0 / 60.0);
    // The stored mode is 0 by now. A listener left behind by the root would turn it to 1, while
    // the other one must still hear this third press.
    Display().onToggleWindowMode.Raise();
    EXPECT_EQ(otherHeard, 3);
    EXPECT_EQ(Prefs().GetInt(UIManager::kWindowModeKey, -9), 0) << "the root's listener went with it";
}
