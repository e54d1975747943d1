// The shipped UI template: every widget reference filled, the root sets itself up from it, and each
// page, shown alone, fits the window with its clickable widgets apart at 16:9, 4:3 and 5:4.
#include "platform/Engine.h"
#include "platform/headless/HeadlessDisplay.h"
#include "ui/GameUI.h"
#include "ui/UIManager.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace Korvane::Velotrix {
void RegisterGameTypes();
}

using namespace Korvane::Velotrix;
using Platform::GameObject;

namespace {

// Lists every reference field of a record with its path, descending into records and lists.
class RefLister final : public Platform::FieldVisitor {
public:
    // Nested listers share the caller's vector and differ only in their prefix, so one flat list
    // comes out. The vector must outlive the lister.
    RefLister(std::vector<std::pair<std::string, Platform::RefBase*>>& out, std::string prefix = "")
            : out_(out), prefix_(std::move(prefix)) {}
    // Keeps the address of the reference inside the visited object, so an entry is good only while
    // that object lives and its lists do not move their elements.
    void Reference(std::string_view name, Platform::RefBase& ref) override {
        out_.emplace_back(prefix_ + std::string(name), &ref);
    }
    // A field f inside record r is listed as "r.f", and deeper records lengthen the path in the
    // same way.
    void Record(std::string_view name, Platform::RecordAccess& r) override {
        RefLister inner(out_, prefix_ + std::string(name) + ".");
        r.VisitFields(inner);
    }
    // No dot is added here: an element's path is the list's name followed directly by the name
    // VisitElement passes on. An empty list adds no entries, so its absence has to be checked
    // separately.
    void List(std::string_view name, Platform::ListAccess& l) override {
        RefLister inner(out_, prefix_ + std::string(name));
        for (size_t i = 0; i < l.Size(); ++i) l.VisitElement(i, inner);
    }

private:
    std::vector<std::pair<std::string, Platform::RefBase*>>& out_;
    std::string prefix_;
};

// Starts an engine on the shipped content and loads the UI template. Types are registered first,
// since the template's components are built from them. The pointer refers to the template itself,
// so tests that show pages or click work on an instantiated copy. If loading fails it is null, and
// each test stops on that and prints Errors().
struct UiTemplateTest : ::testing::Test {
    Platform::Engine engine{Platform::EngineConfig{VELOTRIX_CONTENT_DIR, {}, {}}};
    GameObject* original = nullptr;

    UiTemplateTest() {
        RegisterGameTypes();
        original = engine.resources().LoadTemplate("UI Manager");
    }
    std::string Errors() {
        std::string out;
        for (const auto& e : engine.resources().Errors()) out += e.ToString() + "\n";
        return out;
    }
};

} // namespace

TEST_F(UiTemplateTest, EveryWidgetReferenceOfEveryPanelIsFilled) {
    ASSERT_NE(original, nullptr) << Errors();
    EXPECT_EQ(Errors(), "");
    UIManager* root = original->GetComponent<UIManager>();
    ASSERT_NE(root, nullptr);
    std::vector<std::pair<std::string, Platform::RefBase*>> refs;
    RefLister lister(refs);
    root->Fields(lister);
    // A floor against a visit that finds next to nothing: with an empty list the loop below would
    // pass without checking a single reference.
    EXPECT_GT(refs.size(), 120u);
    for (const auto& [path, ref] : refs) EXPECT_TRUE(ref->IsSet()) << path;

    const GameUI& hud = root->inGameUI.gameUI;
    EXPECT_EQ(hud.dashboards.size(), 2u);
    const SettingsMenu& settings = root->menuUI.settingsMenu;
    EXPECT_EQ(settings.graphicsButtons.size(), 5u);
    // The template itself carries no resolution entries, only the placeholder. They appear on a
    // copy, one for each display mode, as the next test checks.
    EXPECT_TRUE(settings.resolutionButtons.empty());
    EXPECT_EQ(settings.resolutionButtonPlaceholder.button->gameObject().Parent(),
              &settings.resolutionsScrollRect->content->gameObject());
    EXPECT_NE(settings.resolutionButtonPlaceholder.button->gameObject().Child(0)->GetComponent<Platform::Text>(),
              nullptr);
    const AvatarsMenu& avatars = root->menuUI.avatarsMenu;
    EXPECT_EQ(avatars.avatarPlaceholder->gameObject().Parent(), &avatars.scrollRect->content->gameObject());
}

// For each window size and page this hides everything, shows the one page, lays it out and walks
// the active objects. Each rectangle must lie inside the canvas, and no two clickable widgets may
// overlap.
TEST_F(UiTemplateTest, EachPageShownAloneFitsTheCanvasAndItsWidgetsDoNotOverlap) {
    ASSERT_NE(original, nullptr) << Errors();
    GameObject* copy = engine.Instantiate(*original);
    UIManager* root = copy->GetComponent<UIManager>();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(copy->name, "UI Manager");
    ASSERT_EQ(root->menuUI.settingsMenu.resolutionButtons.size(), 3u); // the headless display's modes

    std::vector<GameObject*> coveredByControls; // shown again after the controls page's check
    // Each entry pairs a label for failure messages with the call that shows the page. The order
    // matters for the controls page, which hides parts of the settings page that later rounds need
    // again.
    const std::vector<std::pair<const char*, std::function<void()>>> pages{
        {"race screen", [&] { root->inGameUI.gameUI.ActivateAll(0); }},
        {"race screen, second dashboard", [&] { root->inGameUI.gameUI.ActivateAll(1); }},
        {"pre-game", [&] { root->inGameUI.preGameTimer.ActivateAll(); }},
        {"pause", [&] { root->inGameUI.pauseMenu.ActivateAll(); }},
        {"results", [&] { root->inGameUI.gameOver.ActivateAll(); }},
        {"main menu", [&] { root->menuUI.mainMenu.ActivateAll(); }},
        {"car shop", [&] { root->menuUI.selectCarMenu.ActivateAll(); }},
        {"profile", [&] { root->menuUI.profileMenu.ActivateAll(); }},
        {"settings", [&] { root->menuUI.settingsMenu.ActivateAll(); }},
        {"upgrades", [&] { root->menuUI.upgradeMenu.ActivateAll(); }},
        {"avatars", [&] { root->menuUI.avatarsMenu.ActivateAll(); }},
        {"controls", // over the settings page, alone: what it covers is hidden for the check
         [&] {
             GameObject& settings = *root->menuUI.settingsMenu.mainObject;
             settings.SetActive(true);
             for (size_t i = 0; i < settings.ChildCount(); ++i)
                 if (settings.Child(i)->ActiveSelf()) {
                     // Only children that were active are recorded, so those the page keeps hidden
                     // are not switched on later. Open comes after this loop, so the loop cannot
                     // hide what it shows.
                     settings.Child(i)->SetActive(false);
                     coveredByControls.push_back(settings.Child(i));
                 }
             root->controls.Open();
         }},
    };
    // The canvas scales with the window's height, so a narrower window leaves fewer canvas units across.
    struct Window {
        int width, height;
    };
    for (const Window window : {Window{1280, 720}, Window{1920, 1080}, Window{1024, 768}, Window{1280, 1024}})
        for (const auto& [page, show] : pages) {
            SCOPED_TRACE(std::to_string(window.width) + "x" + std::to_string(window.height));
            root->HideAllInGameUI();
            root->HideAllMenuUI();
            // Brings back what the controls page's check hid. Without it the settings page would
            // be laid out with its widgets missing at the next window size.
            for (GameObject* o : coveredByControls) o->SetActive(true);
            coveredByControls.clear();
            show();
            engine.ui().Layout(engine.ActiveScene(), window.width, window.height);
            // The canvas is 720 units high at any window size. 1280x720 and 1920x1080 both give
            // 1280 units across, 1024x768 gives 960 and 1280x1024 gives 900, the tightest fit.
            const float across = 720.0f * float(window.width) / float(window.height);
            std::vector<const Platform::Selectable*> clickable;
            std::function<void(const GameObject&)> walk = [&](const GameObject& o) {
                // An inactive object ends the walk for its whole subtree, because its children are
                // not shown either, whatever their own flag says.
                if (!o.ActiveSelf()) return;
                if (const auto* rt = o.GetComponent<Platform::RectTransform>()) {
                    const Platform::Rect& r = rt->canvasRect;
                    // Half a unit of slack on each side absorbs rounding in the layout.
                    EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.w <= across + 0.5f && r.y + r.h <= 720.5f)
                        << page << ": " << o.Path() << " at " << r.x << "," << r.y << " size " << r.w << "x" << r.h;
                }
                // Only selectable widgets enter the overlap check; texts and pictures may lie on
                // top of each other or on a button.
                if (const auto* s = o.GetComponent<Platform::Selectable>()) clickable.push_back(s);
                for (const auto& child : o.Children()) walk(*child);
            };
            walk(*copy);
            // A page that shows nothing would pass both the fit and the overlap checks, so at
            // least one clickable widget is required.
            EXPECT_FALSE(clickable.empty()) << page;
            // The inner loop starts at i + 1, so each pair is compared once and no widget with
            // itself.
            for (size_t i = 0; i < clickable.size(); ++i)
                for (size_t j = i + 1; j < clickable.size(); ++j) {
                    const Platform::Rect& a =
                        clickable[i]->gameObject().GetComponent<Platform::RectTransform>()->canvasRect;
                    const Platform::Rect& b =
                        clickable[j]->gameObject().GetComponent<Platform::RectTransform>()->canvasRect;
                    // A gap along one axis is enough. Touching edges count as apart: a widget from
                    // 0 to 100 and another starting at 100 pass, one starting at 99 fails if they
                    // also share some height.
                    const bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
                    EXPECT_TRUE(apart) << page << ": " << clickable[i]->gameObject().Path() << " overlaps "
                                       << clickable[j]->gameObject().Path();
                }
        }
}

// Clicks through the settings page by object path and checks after each step that the choice
// reached the service, and for most steps the preferences too. Steps build on each other: full
// screen is chosen from the windowed state the click before it left.
TEST_F(UiTemplateTest, TheSettingsPageOfTheTemplateWorksByClicks) {
    ASSERT_NE(original, nullptr) << Errors();
    GameObject* copy = engine.Instantiate(*original);
    UIManager* root = copy->GetComponent<UIManager>();
    root->HideAllInGameUI();
    root->HideAllMenuUI();
    root->menuUI.settingsMenu.ActivateAll();
    // A failed assertion in this lambda leaves only the lambda, so the test goes on with the next
    // checks. Clickability is asserted first, so a widget that cannot be clicked is reported by
    // its path.
    auto click = [&](const std::string& path) {
        GameObject* o = Platform::Ui::FindByPath(engine.ActiveScene(), path);
        ASSERT_NE(o, nullptr) << path;
        ASSERT_TRUE(Platform::Ui::IsClickable(o)) << path;
        engine.ui().Click(o);
    };
    auto& quality = static_cast<Platform::HeadlessQuality&>(engine.quality());
    auto& display = static_cast<Platform::HeadlessDisplay&>(engine.display());
    click("Settings/Quality/Low");
    EXPECT_EQ(quality.level, 1);
    EXPECT_EQ(engine.prefs().GetInt(UIManager::kQualityKey), 1);
    click("Settings/Resolutions/Viewport/Content/Resolution Entry 0");
    // The stored value is the entry's position in the list, not its width; position 0 is the 1280
    // wide mode here.
    EXPECT_EQ(engine.prefs().GetInt(UIManager::kResolutionKey), 0);
    EXPECT_EQ(display.current.width, 1280);
    click("Settings/Windowed");
    EXPECT_EQ(display.screenMode, Platform::ScreenMode::Windowed);
    EXPECT_EQ(engine.prefs().GetInt(UIManager::kWindowModeKey), 1);
    click("Settings/Full Screen");
    EXPECT_EQ(display.screenMode, Platform::ScreenMode::ExclusiveFullScreen);
}

// Before the start the speedometer keeps its authored pose (its needle moves only once the car
// drives), so that pose must read standstill on each dashboard's own scale.
TEST_F(UiTemplateTest, SpeedometerNeedlesRestAtStandstillOnTheirScale) {
    ASSERT_NE(original, nullptr) << Errors();
    GameObject* copy = engine.Instantiate(*original);
    UIManager* root = copy->GetComponent<UIManager>();
    ASSERT_NE(root, nullptr);
    ASSERT_FALSE(root->inGameUI.gameUI.dashboards.empty());
    for (const Dashboard& d : root->inGameUI.gameUI.dashboards) {
        ASSERT_TRUE(d.speedometerArrow) << d.name;
        const float span = d.maxSpeed - d.minSpeed;
        // Share of the scale that lies below zero speed. A scale from 0 to 300 gives 0; one from
        // -20 to 180 gives 20 / 200 = 0.1. The clamp covers scales that do not include zero, and
        // the test for an empty span avoids dividing by it.
        const float t = span == 0.0f ? 0.0f : std::clamp((0.0f - d.minSpeed) / span, 0.0f, 1.0f);
        // The limits' y is the angle at the lowest speed and x the one at the highest. With t =
        // 0.1 the needle rests a tenth of the way from y to x.
        const float rest = d.speedometerLimits.y + (d.speedometerLimits.x - d.speedometerLimits.y) * t;
        const glm::quat expected = glm::angleAxis(glm::radians(rest), glm::vec3(0, 0, 1));
        const glm::quat authored = d.speedometerArrow->transform().LocalRotation();
        // q and -q are the same rotation, hence the absolute value. The dot product is the cosine
        // of half the angle between the two, so a bound of 0.5 degrees accepts a needle up to 1
        // degree off. A tilt about another axis counts as well.
        EXPECT_GT(std::abs(glm::dot(expected, authored)), std::cos(glm::radians(0.5f)))
            << d.name << " rests away from " << rest;
    }
}
