// Showing and hiding whole panels: each panel's ActivateAll and DisableAll over a UI root whose every
// widget reference is filled, and over one with none filled.
#include "PanelFixture.h"

#include "platform/Log.h"
#include "ui/PanelSwitch.h"

#include <functional>
#include <set>

using namespace Korvane::Velotrix;
using Korvane::Velotrix::Testing::FilledWidget;
using Korvane::Velotrix::Testing::WidgetFiller;
using Platform::GameObject;

namespace {

// What a panel call did to one widget, as read back from two flags: the widget object's own and
// its parent's.
enum class Effect { Untouched, Self, WithParents, Hidden };

// EXPECT_EQ on two C strings compares addresses, not text. Each effect's literal is returned from
// one place, so equal effects give the same pointer, and a failure prints readable words instead
// of numbers.
const char* Name(Effect e) {
    switch (e) {
    case Effect::Untouched:
        return "untouched";
    case Effect::Self:
        return "shown by itself";
    case Effect::WithParents:
        return "shown with its parents";
    case Effect::Hidden:
        return "hidden";
    }
    // Reached only for a value outside the enum; without it the function could run off its end
    // with no result.
    return "?";
}

// A UI root with its widget references filled, and a flat map of those widgets by path. Tests set
// the flags with SetAll, run one panel call, then read each widget back with Observed.
struct FilledRootTest : ::testing::Test {
    Platform::Engine engine{Platform::EngineConfig{}};
    GameObject* canvas = nullptr;
    UIManager* root = nullptr;
    // Keyed by the full field path from the root, such as
    // "inGameUI.gameUI.dashboards[1].mainObject". The content of a scroll view has its own entry,
    // whose parent is the scroll view's object.
    std::map<std::string, FilledWidget> widgets;

    FilledRootTest() {
        // The root's creation step runs on an empty root; the widgets are filled in afterwards.
        root = engine.CreateObject("UI Root")->AddComponent<UIManager>();
        canvas = engine.CreateObject("Canvas");
        canvas->AddComponent<Platform::Canvas>();
        WidgetFiller filler(*canvas, widgets);
        // The filler walks nested records and grows lists to two entries, so the cases below can
        // index dashboards[0] and dashboards[1] directly.
        root->Fields(filler);
    }
    // Sets the starting state that Observed is read against. Parents are set too, because an
    // effect is told from the pair of flags and not from the widget alone.
    void SetAll(bool active) {
        for (auto& [path, w] : widgets) {
            w.object->SetActive(active);
            w.parent->SetActive(active);
        }
    }
    // Reads the pair as object/parent: on/on is WithParents, on/off is Self, off/on is Hidden and
    // off/off is Untouched. The reading fits a start with everything off; after SetAll(true) a
    // widget nobody touched is on/on and so reads as WithParents, which is why the hide tables use
    // that value for widgets left alone.
    static Effect Observed(const FilledWidget& w) {
        if (!w.object->ActiveSelf()) return w.parent->ActiveSelf() ? Effect::Hidden : Effect::Untouched;
        return w.parent->ActiveSelf() ? Effect::WithParents : Effect::Self;
    }
};

// What a panel operation does to the widgets under prefix: every one gets the default effect unless
// an exception names it ("x*" names every path that starts with x). Widgets outside stay untouched.
struct PanelCase {
    // Label for failure messages only; run makes the actual call.
    const char* operation;
    // Start of the full paths that belong to the panel, with its closing dot, so that the rest of
    // a path is a field path inside the panel.
    std::string prefix;
    std::function<void(UIManager&)> run;
    // Also tells a hide case from a show case: Expected takes Hidden to mean that the test began
    // with everything on.
    Effect byDefault;
    // Keys are relative to prefix and must not be empty, since Expected looks at their last
    // character.
    std::map<std::string, Effect> exceptions;

    // Gives the reading Observed should return for a full path. The first matching exception wins
    // in the map's sorted order, and '*' sorts before '.' and letters, so "dashboards[0]*" would
    // win over a key like "dashboards[0].mainObject" in the same table.
    Effect Expected(const std::string& path) const {
        // rfind with position 0 is a starts-with test. A widget outside the panel keeps its
        // starting state, which reads as WithParents in a hide case (all on) and Untouched in a
        // show case (all off).
        if (path.rfind(prefix, 0) != 0) return byDefault == Effect::Hidden ? Effect::WithParents : Effect::Untouched;
        const std::string rest = path.substr(prefix.size());
        for (const auto& [key, effect] : exceptions) {
            if (key == rest) return effect;
            // The star is cut off and the remainder compared as a prefix: "dashboards[0]*" becomes
            // "dashboards[0]", which matches "dashboards[0].mainObject" but not
            // "dashboards[1].mainObject".
            if (key.back() == '*' && rest.rfind(key.substr(0, key.size() - 1), 0) == 0) return effect;
        }
        return byDefault;
    }
};

using E = Effect;

// The same two widgets are left alone by both showing and hiding the upgrade menu. They need two
// tables because being left alone reads as Untouched from an all-off start and as WithParents from
// an all-on start.
const std::map<std::string, Effect> kDynoKept{{"dynoPanel", Effect::Untouched}, {"dynoChart", Effect::Untouched}};
const std::map<std::string, Effect> kDynoKeptOnHide{{"dynoPanel", Effect::WithParents},
                                                    {"dynoChart", Effect::WithParents}};

// One case for each ActivateAll, run from an all-off state. The exceptions list what a panel
// leaves off or raises without its parent; for GameUI.ActivateAll(1) the dashboard at index 1
// comes up with its parents, the one at index 0 stays off, and mainObject comes up by itself.
std::vector<PanelCase> ShowCases() {
    return {
        {"Dashboard.ActivateAll",
         "inGameUI.gameUI.dashboards[1].",
         [](UIManager& m) { m.inGameUI.gameUI.dashboards[1].ActivateAll(); },
         E::WithParents,
         {}},
        {"GameUI.ActivateAll(1)",
         "inGameUI.gameUI.",
         [](UIManager& m) { m.inGameUI.gameUI.ActivateAll(1); },
         E::WithParents,
         {{"mainObject", E::Self}, {"gamePopUp", E::Untouched}, {"dashboards[0]*", E::Untouched}}},
        {"GameOver.ActivateAll",
         "inGameUI.gameOver.",
         [](UIManager& m) { m.inGameUI.gameOver.ActivateAll(); },
         E::WithParents,
         {}},
        {"Pause.ActivateAll",
         "inGameUI.pauseMenu.",
         [](UIManager& m) { m.inGameUI.pauseMenu.ActivateAll(); },
         E::WithParents,
         {}},
        {"PreGameTimer.ActivateAll",
         "inGameUI.preGameTimer.",
         [](UIManager& m) { m.inGameUI.preGameTimer.ActivateAll(); },
         E::WithParents,
         {}},
        {"MainMenu.ActivateAll",
         "menuUI.mainMenu.",
         [](UIManager& m) { m.menuUI.mainMenu.ActivateAll(); },
         E::WithParents,
         {}},
        {"SelectCarMenu.ActivateAll",
         "menuUI.selectCarMenu.",
         [](UIManager& m) { m.menuUI.selectCarMenu.ActivateAll(); },
         E::WithParents,
         {{"mainObject", E::Self}}},
        {"ProfileMenu.ActivateAll",
         "menuUI.profileMenu.",
         [](UIManager& m) { m.menuUI.profileMenu.ActivateAll(); },
         E::WithParents,
         {}},
        {"SettingsMenu.ActivateAll",
         "menuUI.settingsMenu.",
         [](UIManager& m) { m.menuUI.settingsMenu.ActivateAll(); },
         E::WithParents,
         {{"graphicsButtons[0].textPlaceholder", E::Untouched},
          {"graphicsButtons[1].textPlaceholder", E::Untouched},
          {"resolutionButtons[0].textPlaceholder", E::Untouched},
          {"resolutionButtons[1].textPlaceholder", E::Untouched},
          {"fullscreenMode.textPlaceholder", E::Untouched},
          {"windowedMode.textPlaceholder", E::Untouched},
          {"sound.muteText", E::Untouched},
          {"currentSelectedSettingsButton", E::Untouched},
          {"resolutionButtonPlaceholder*", E::Untouched},
          {"resolutionsScrollRect*", E::Untouched},
          // The reset question, the restore button and its list come up only when asked for.
          {"resetQuestion", E::Untouched},
          {"resetCancel", E::Untouched},
          {"resetConfirm", E::Untouched},
          {"restoreButton", E::Untouched},
          {"restoreList", E::Untouched},
          {"restoreEntry", E::Untouched},
          {"restoreCancel", E::Untouched},
          // The controls page comes up from its button; the page hides as a whole.
          {"controls.mainObject", E::Untouched},
          {"controls.rowTemplate", E::Untouched},
          {"controls.defaultsButton", E::Untouched},
          {"controls.backButton", E::Untouched},
          {"controls.status", E::Untouched},
          {"controls.prompt", E::Untouched},
          {"controls.promptText", E::Untouched},
          {"controls.promptCancel", E::Untouched},
          {"controls.swapQuestion", E::Untouched},
          {"controls.swapText", E::Untouched},
          {"controls.swapConfirm", E::Untouched},
          {"controls.swapCancel", E::Untouched}}},
        // The dyno's panel is the shop's to show (when it has a stage to measure); its chart goes with it.
        {"UpgradeMenu.ActivateAll", "menuUI.upgradeMenu.", [](UIManager& m) { m.menuUI.upgradeMenu.ActivateAll(); },
         E::WithParents, kDynoKept},
        // The scroll view's object comes up as a parent of its content.
        {"AvatarsMenu.ActivateAll",
         "menuUI.avatarsMenu.",
         [](UIManager& m) { m.menuUI.avatarsMenu.ActivateAll(); },
         E::WithParents,
         {{"avatarSelectionIndicator", E::Untouched}}},
    };
}

// Widgets that hiding the settings page leaves on. It is shorter than the list of those that
// showing leaves off: resetQuestion, restoreButton, restoreList and controls.mainObject are
// missing here, so they fall to the default and must be hidden, although ActivateAll does not
// raise them.
const std::map<std::string, Effect> kSettingsKept{{"graphicsButtons[0].textPlaceholder", E::WithParents},
                                                  {"graphicsButtons[1].textPlaceholder", E::WithParents},
                                                  {"resolutionButtons[0].textPlaceholder", E::WithParents},
                                                  {"resolutionButtons[1].textPlaceholder", E::WithParents},
                                                  {"fullscreenMode.textPlaceholder", E::WithParents},
                                                  {"windowedMode.textPlaceholder", E::WithParents},
                                                  {"sound.muteText", E::WithParents},
                                                  {"currentSelectedSettingsButton", E::WithParents},
                                                  {"resolutionButtonPlaceholder*", E::WithParents},
                                                  {"resolutionsScrollRect*", E::WithParents},
                                                  {"resetCancel", E::WithParents},
                                                  {"resetConfirm", E::WithParents},
                                                  {"restoreEntry", E::WithParents},
                                                  {"restoreCancel", E::WithParents},
                                                  {"controls.rowTemplate", E::WithParents},
                                                  {"controls.defaultsButton", E::WithParents},
                                                  {"controls.backButton", E::WithParents},
                                                  {"controls.status", E::WithParents},
                                                  {"controls.prompt", E::WithParents},
                                                  {"controls.promptText", E::WithParents},
                                                  {"controls.promptCancel", E::WithParents},
                                                  {"controls.swapQuestion", E::WithParents},
                                                  {"controls.swapText", E::WithParents},
                                                  {"controls.swapConfirm", E::WithParents},
                                                  {"controls.swapCancel", E::WithParents}};

// scrollRect has no star, so only the scroll view's own object stays on; "scrollRect.content"
// falls to the default and must be hidden.
const std::map<std::string, Effect> kAvatarsKept{{"avatarSelectionIndicator", E::WithParents},
                                                 {"scrollRect", E::WithParents}};

// One case for each DisableAll, plus the two calls that hide a whole group. They run from an
// all-on state, so each WithParents in the exceptions means the widget was left as it was.
std::vector<PanelCase> HideCases() {
    // HideAllMenuUI is checked with the shorter prefix "menuUI.", so each panel's exceptions get
    // the panel's name in front: "dynoPanel" becomes "upgradeMenu.dynoPanel". A trailing star
    // still works after this. A new exception in one of the three tables reaches both the panel's
    // case and the group's case.
    std::map<std::string, Effect> menuKept;
    for (const auto& [k, e] : kDynoKeptOnHide) menuKept["upgradeMenu." + k] = e;
    for (const auto& [k, e] : kSettingsKept) menuKept["settingsMenu." + k] = e;
    for (const auto& [k, e] : kAvatarsKept) menuKept["avatarsMenu." + k] = e;
    return {
        {"Dashboard.DisableAll",
         "inGameUI.gameUI.dashboards[0].",
         [](UIManager& m) { m.inGameUI.gameUI.dashboards[0].DisableAll(); },
         E::Hidden,
         {}},
        {"GameUI.DisableAll", "inGameUI.gameUI.", [](UIManager& m) { m.inGameUI.gameUI.DisableAll(); }, E::Hidden, {}},
        {"GameOver.DisableAll",
         "inGameUI.gameOver.",
         [](UIManager& m) { m.inGameUI.gameOver.DisableAll(); },
         E::Hidden,
         {}},
        {"Pause.DisableAll",
         "inGameUI.pauseMenu.",
         [](UIManager& m) { m.inGameUI.pauseMenu.DisableAll(); },
         E::Hidden,
         {}},
        {"PreGameTimer.DisableAll",
         "inGameUI.preGameTimer.",
         [](UIManager& m) { m.inGameUI.preGameTimer.DisableAll(); },
         E::Hidden,
         {}},
        {"MainMenu.DisableAll",
         "menuUI.mainMenu.",
         [](UIManager& m) { m.menuUI.mainMenu.DisableAll(); },
         E::Hidden,
         {}},
        {"SelectCarMenu.DisableAll",
         "menuUI.selectCarMenu.",
         [](UIManager& m) { m.menuUI.selectCarMenu.DisableAll(); },
         E::Hidden,
         {}},
        {"ProfileMenu.DisableAll",
         "menuUI.profileMenu.",
         [](UIManager& m) { m.menuUI.profileMenu.DisableAll(); },
         E::Hidden,
         {}},
        {"SettingsMenu.DisableAll", "menuUI.settingsMenu.", [](UIManager& m) { m.menuUI.settingsMenu.DisableAll(); },
         E::Hidden, kSettingsKept},
        {"UpgradeMenu.DisableAll", "menuUI.upgradeMenu.", [](UIManager& m) { m.menuUI.upgradeMenu.DisableAll(); },
         E::Hidden, kDynoKeptOnHide},
        {"AvatarsMenu.DisableAll", "menuUI.avatarsMenu.", [](UIManager& m) { m.menuUI.avatarsMenu.DisableAll(); },
         E::Hidden, kAvatarsKept},
        {"HideAllInGameUI", "inGameUI.", [](UIManager& m) { m.HideAllInGameUI(); }, E::Hidden, {}},
        {"HideAllMenuUI", "menuUI.", [](UIManager& m) { m.HideAllMenuUI(); }, E::Hidden, menuKept},
    };
}

} // namespace

TEST_F(FilledRootTest, EveryPanelShowsExactlyItsWidgets) {
    // Guards against a walk that found few or no widgets, with which the loops below would pass
    // while checking next to nothing.
    ASSERT_GT(widgets.size(), 100u);
    for (const PanelCase& c : ShowCases()) {
        // Each case starts afresh, so what one panel raised cannot count for the next.
        SetAll(false);
        c.run(*root);
        for (const auto& [path, w] : widgets)
            EXPECT_EQ(Name(Observed(w)), Name(c.Expected(path))) << c.operation << ": " << path;
    }
}

// Starts with everything on, so a hidden widget must end as object off and parent on; a panel that
// also switched the parent off would read as Untouched and fail.
TEST_F(FilledRootTest, EveryPanelHidesExactlyItsWidgetsAndLeavesTheirParents) {
    for (const PanelCase& c : HideCases()) {
        SetAll(true);
        c.run(*root);
        for (const auto& [path, w] : widgets)
            EXPECT_EQ(Name(Observed(w)), Name(c.Expected(path))) << c.operation << ": " << path;
    }
}

TEST(EmptyRootTest, PanelsWithNoWidgetsDoNothingAndReportNothing) {
    Platform::Engine engine{Platform::EngineConfig{}};
    // Starts before the root is created, so a message logged during its creation counts against
    // the test as well.
    Platform::LogCapture log;
    GameObject* object = engine.CreateObject("UI Root");
    UIManager* root = object->AddComponent<UIManager>();
    GameUI& hud = root->inGameUI.gameUI;
    // Calls on a root whose references were never filled. The lambdas hold references to hud and
    // root, so the calls happen only in the loop below, in this order; index 7 tries a dashboard
    // number far beyond the usual ones.
    const std::vector<std::function<void()>> all{[&] { hud.ActivateAll(0); },
                                                 [&] { hud.ActivateAll(7); },
                                                 [&] { hud.DisableAll(); },
                                                 [&] { root->inGameUI.gameOver.ActivateAll(); },
                                                 [&] { root->inGameUI.pauseMenu.ActivateAll(); },
                                                 [&] { root->inGameUI.preGameTimer.ActivateAll(); },
                                                 [&] { root->menuUI.mainMenu.ActivateAll(); },
                                                 [&] { root->menuUI.selectCarMenu.ActivateAll(); },
                                                 [&] { root->menuUI.profileMenu.ActivateAll(); },
                                                 [&] { root->menuUI.settingsMenu.ActivateAll(); },
                                                 [&] { root->menuUI.upgradeMenu.ActivateAll(); },
                                                 [&] { root->menuUI.avatarsMenu.ActivateAll(); },
                                                 [&] { root->HideAllInGameUI(); },
                                                 [&] { root->HideAllMenuUI(); },
                                                 [&] {
                                                     // Placed last because it empties the dashboard list
                                                     // for good, and the steps before it should meet the
                                                     // record as the component made it.
                                                     hud.dashboards.clear();
                                                     hud.ActivateAll(0);
                                                     hud.DisableAll();
                                                 }};
    for (const auto& step : all) step();
    EXPECT_TRUE(object->ActiveSelf());
    // The root object must still be the scene's only one: no panel call may add another at the top
    // level.
    EXPECT_EQ(engine.ActiveScene().Roots().size(), 1u);
    EXPECT_EQ(log.Count(), 0) << log.Text();
}

TEST_F(FilledRootTest, ShowingAWidgetRaisesEveryAncestorIncludingOtherPanels) {
    // The popup sits inside the pause page, which sits in a hidden group: all of it comes up.
    SetAll(false);
    // The keys must match filled paths exactly: operator[] adds an entry with null pointers for an
    // unknown path, and the calls below would go through it.
    GameObject* pausePage = widgets["inGameUI.pauseMenu.mainObject"].object;
    GameObject* group = canvas->CreateChild("Group");
    // Takes the page away from the parent the filler gave it, so the chain from the popup upwards
    // becomes popup, pausePage, group, canvas.
    pausePage->SetParent(group);
    GameObject* popup = widgets["inGameUI.gameUI.gamePopUp"].object;
    popup->SetParent(pausePage);
    // SetAll reaches only the widgets and their direct parents, so the new group and the canvas
    // have to be switched off here.
    group->SetActive(false);
    canvas->SetActive(false);

    UIHelper::EnableAllParents(popup);
    for (const GameObject* o : {popup, pausePage, group, canvas}) EXPECT_TRUE(o->ActiveSelf()) << o->name;
    // Only the chain of ancestors is raised; another widget of the same pause page stays off.
    EXPECT_FALSE(widgets["inGameUI.pauseMenu.resumeButton"].object->ActiveSelf());
}

TEST_F(FilledRootTest, RaceScreenNeverBringsThePopupBackAndShowsOnlyTheChosenDashboard) {
    SetAll(true);
    GameUI& hud = root->inGameUI.gameUI;
    // Hiding first and then showing dashboard 0 is what makes the checks tell: popup and
    // dashboards were all on, DisableAll switches them off, and ActivateAll(0) may bring back only
    // the first dashboard.
    hud.DisableAll();
    hud.ActivateAll(0);
    EXPECT_FALSE(hud.gamePopUp->gameObject().ActiveSelf());
    EXPECT_TRUE(hud.dashboards[0].mainObject->ActiveSelf());
    EXPECT_FALSE(hud.dashboards[1].mainObject->ActiveSelf());

    hud.dashboards.clear(); // no dashboard: the screen alone
    // Index 0 is now past the end of the list; the call must accept that and leave the main object
    // up.
    hud.ActivateAll(0);
    EXPECT_TRUE(hud.mainObject->ActiveSelf());
}

// The settings page belongs to menuUI even when opened during a race, so hiding the in-game group
// alone would not close it. The test goes through pause page, settings page and close, hiding both
// groups before each page change.
TEST_F(FilledRootTest, SettingsOpenedFromThePausePageCloseWithTheMenuGroup) {
    root->HideAllInGameUI();
    root->HideAllMenuUI();
    root->inGameUI.pauseMenu.ActivateAll();
    root->HideAllInGameUI();
    root->HideAllMenuUI();
    root->menuUI.settingsMenu.ActivateAll();
    // Without this, the checks after the last hide would also pass if the page had never come up.
    ASSERT_TRUE(root->menuUI.settingsMenu.mainObject->ActiveSelf());
    root->HideAllInGameUI();
    root->HideAllMenuUI();
    EXPECT_FALSE(root->menuUI.settingsMenu.mainObject->ActiveSelf());
    // ActiveSelf reports an object's own flag whatever its parents do, so the button is checked
    // separately from the page's main object.
    EXPECT_FALSE(root->menuUI.settingsMenu.backButton->gameObject().ActiveSelf());
}

namespace {
// A record the panels do not know: the walk must still find its fields by their exact kind.
struct KindsRecord {
    Platform::Ref<Platform::RawImage> raw;
    Platform::Ref<Platform::Image> picture;
    Platform::Ref<Platform::Text> label;
    Platform::Ref<Platform::InputField> input;
    // A list of buttons is not a direct Button reference, so asking for the Button kind must not
    // return its entries.
    std::vector<Platform::Ref<Platform::Button>> buttonList;
    // A plain value among the references, which the walk has to pass over.
    Platform::Color tint;
    Platform::Ref<Platform::Button> button;
    Platform::Ref<Platform::GameObject> plain;
    // This order is the order in which the walk meets the fields.
    void Fields(Platform::FieldVisitor& v) {
        Platform::Field(v, "raw", raw);
        Platform::Field(v, "picture", picture);
        Platform::Field(v, "label", label);
        Platform::Field(v, "input", input);
        Platform::Field(v, "buttonList", buttonList);
        Platform::Field(v, "tint", tint);
        Platform::Field(v, "button", button);
        Platform::Field(v, "plain", plain);
    }
};
} // namespace

TEST(PanelSwitchTest, TakesFieldsOfExactlyTheAskedKindInDeclarationOrder) {
    Platform::Engine engine{Platform::EngineConfig{}};
    GameObject* canvas = engine.CreateObject("Canvas");
    std::map<std::string, FilledWidget> widgets;
    KindsRecord record;
    WidgetFiller filler(*canvas, widgets);
    // With no prefix given, each object is named after its field, so the checks below can compare
    // object names with field names.
    record.Fields(filler);
    ASSERT_EQ(record.buttonList.size(), 2u);

    // Collects the object names of the fields PanelSwitch picks for kind K. The pointer argument
    // only lets the compiler deduce K; callers pass null and it is never read.
    auto names = [&record]<class K>(K*) {
        std::vector<std::string> out;
        Platform::RecordAccessT<KindsRecord> access(record);
        PanelSwitch::ForEach(access, PanelSwitch::Kind<K>(),
                             [&](Platform::RefBase& r) { out.push_back(PanelSwitch::ObjectOf(r)->name); });
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(names(static_cast<Platform::RawImage*>(nullptr)), V{"raw"});
    // The filler put an Image on the button's object too, yet only "picture" is expected: the
    // choice goes by the type of the reference, not by what the object carries.
    EXPECT_EQ(names(static_cast<Platform::Image*>(nullptr)), V{"picture"});
    EXPECT_EQ(names(static_cast<Platform::Text*>(nullptr)), V{"label"});
    EXPECT_EQ(names(static_cast<Platform::Button*>(nullptr)), V{"button"});
    EXPECT_EQ(names(static_cast<GameObject*>(nullptr)), V{"plain"});

    record.label.Reset(); // an absent reference is skipped
    EXPECT_TRUE(names(static_cast<Platform::Text*>(nullptr)).empty());
}

namespace {
// Serves both as a nested record and as a list entry, so the same two field names are reached by
// different paths.
struct PathEntry {
    Platform::Ref<Platform::Button> button;
    Platform::Ref<Platform::Text> label;
    void Fields(Platform::FieldVisitor& v) {
        Platform::Field(v, "button", button);
        Platform::Field(v, "label", label);
    }
};
// Holds one field for each shape a path can take: a direct reference, a nested record, a list of
// records, and a component with a reference field of its own.
struct PathsRecord {
    Platform::Ref<GameObject> plain;
    PathEntry single;
    std::vector<PathEntry> entries;
    Platform::Ref<Platform::ScrollRect> scroll;
    void Fields(Platform::FieldVisitor& v) {
        Platform::Field(v, "plain", plain);
        Platform::Field(v, "single", single);
        Platform::Field(v, "entries", entries);
        Platform::Field(v, "scroll", scroll);
    }
};
} // namespace

TEST(PanelSwitchTest, PathsReachNestedRecordsListEntriesAndAComponentsFields) {
    Platform::Engine engine{Platform::EngineConfig{}};
    GameObject* canvas = engine.CreateObject("Canvas");
    std::map<std::string, FilledWidget> widgets;
    PathsRecord record;
    WidgetFiller filler(*canvas, widgets);
    record.Fields(filler);
    ASSERT_EQ(record.entries.size(), 2u);

    using V = std::vector<std::string>;
    struct Case {
        PanelSwitch::Step step;
        // Object names in the order the walk should report them; empty when the step takes
        // nothing.
        V expected;
    };
    // "[]" stands for each entry of a list, so "entries[].button" gives both buttons, and
    // "scroll.content" goes on through the referenced component into its own field.
    const Case cases[] = {
        {PanelSwitch::Path("plain"), {"plain"}},
        {PanelSwitch::Path("single.button"), {"single.button"}},
        {PanelSwitch::Path("entries[].button"), {"entries[0].button", "entries[1].button"}},
        {PanelSwitch::Path("scroll.content"), {"scroll.content"}},
        {PanelSwitch::Path("single"), {}},          // a record is not a widget
        {PanelSwitch::Path("single.nothing"), {}},  // below the first name, a missing field takes nothing
        {PanelSwitch::Step{}, {"plain", "scroll"}}, // no path, no kind: every direct reference
    };
    Platform::RecordAccessT<PathsRecord> access(record);
    for (const Case& c : cases) {
        V seen;
        PanelSwitch::ForEach(access, c.step,
                             [&](Platform::RefBase& r) { seen.push_back(PanelSwitch::ObjectOf(r)->name); });
        EXPECT_EQ(seen, c.expected) << c.step.path;
    }

    // A step naming no field of the record is a programmer's mistake (a renamed field): it asserts.
    auto none = [](Platform::RefBase&) {};
    // EXPECT_DEBUG_DEATH expects the process to die with this message in debug builds; with NDEBUG
    // defined it merely runs the statement.
    EXPECT_DEBUG_DEATH(PanelSwitch::ForEach(access, PanelSwitch::Path("nothing"), none), "does not list");
    // The list exists, but without "[]" the path does not name its entries, so it is refused like
    // an unknown field.
    EXPECT_DEBUG_DEATH(PanelSwitch::ForEach(access, PanelSwitch::Path("entries.button"), none), "does not list");

    // A panel with no steps hides and shows every direct reference; a self-only step leaves the parents.
    PanelSwitch::Apply(record, PanelSwitch::Act::Hide);
    EXPECT_FALSE(widgets["plain"].object->ActiveSelf());
    // Apply without steps covers direct references only, so a button inside a nested record stays
    // on.
    EXPECT_TRUE(widgets["single.button"].object->ActiveSelf());
    // The parent is switched off first so that the next call can show the difference: an ordinary
    // show would raise it again, while SelfOnly must leave it off.
    widgets["plain"].parent->SetActive(false);
    PanelSwitch::Apply(record, PanelSwitch::Act::Show, {PanelSwitch::SelfOnly("plain")});
    EXPECT_TRUE(widgets["plain"].object->ActiveSelf());
    EXPECT_FALSE(widgets["plain"].parent->ActiveSelf());
}
