// The focus ring: keys and pad buttons through the engine's input queue, as a player presses them.
#include "UiTestSupport.h"

#include "data/GameActions.h"

using namespace Platform;
using namespace Platform::Testing;
using Korvane::Velotrix::GameAction;

namespace {

struct Navigation : UiTest {
    GameObject* canvas = nullptr;
    std::vector<std::string> clicks;
    std::vector<std::string> actions;
    UiNavigation& nav = ui.navigation;

    void SetUp() override {
        GameAction::Register();
        engine.input().bindings = Bindings();
        engine.input().AddActionListener(
            [this](Action a, bool down) { actions.push_back(std::string(ActionName(a)) + (down ? " down" : " up")); });
        canvas = MakeCanvas("Canvas");
    }
    Button* Add(const std::string& name, float x, float y) {
        Button* b = MakeButton(canvas, name, x, y);
        b->onClick.AddListener([this, name] { clicks.push_back(name); });
        return b;
    }
    void Press(const std::string& key) {
        for (bool down : {true, false}) {
            InputEvent e;
            e.kind = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
            e.path = key;
            engine.input().Push(e);
        }
        engine.RunFrame(1.0 / 60.0);
    }
    std::string Focus() {
        Layout();
        const GameObject* o = nav.Focus(ui, scene());
        return o ? o->name : "nothing";
    }
};

// Two columns of buttons: A B on the top row, C D below, E alone at the bottom left.
TEST_F(Navigation, ArrowsPadAndStickMoveTheRingByWhereWidgetsLie) {
    Add("A", 100, 100);
    Add("B", 400, 110); // a little lower than A: still the same row
    Add("C", 100, 300);
    Add("D", 400, 300);
    Add("E", 120, 500);
    Layout();
    EXPECT_EQ(Focus(), "A") << "with no main button the ring starts on the first in reading order";
    Press("Down"); // the first arrow only shows the ring
    EXPECT_EQ(Focus(), "A");
    struct Step {
        const char* key;
        const char* to;
    };
    const Step steps[] = {
        {"Right", "B"},
        {"Pad DpadDown", "D"},
        {"Pad LeftStickLeft", "C"},
        {"Down", "E"},
        {"Down", "E"}, // nothing further down: the ring stays
        {"Pad LeftStickUp", "C"},
        {"Up", "A"},
        {"Left", "A"},
    };
    for (const Step& s : steps) {
        Press(s.key);
        EXPECT_EQ(Focus(), s.to) << "after " << s.key;
    }
    Press("Return");
    Press("Right");
    Press("Pad A");
    EXPECT_EQ(clicks, (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(actions.empty()) << "navigation keys must not reach the bindings: " << actions.front();
}

// The settings page's bottom row: Units, Back and Ghost, with a wide button just above and nearer
// than the row's next. Left and Right keep to the row; Up leaves it.
TEST_F(Navigation, LeftAndRightKeepToTheRowBeforeANearerButtonAbove) {
    MakeButton(canvas, "Controls", 150, 400, 300, 50)->onClick.AddListener([] {});
    Add("Units", 100, 480);
    Add("Back", 420, 480);
    Add("Ghost", 740, 480);
    nav.defaultFocus = [this] { return Ui::FindByPath(scene(), "Canvas/Units"); };
    Layout();
    Press("Right"); // shows the ring
    for (const auto& [key, to] : {std::pair{"Right", "Back"},
                                  {"Right", "Ghost"},
                                  {"Left", "Back"},
                                  {"Left", "Units"},
                                  {"Up", "Controls"},
                                  {"Down", "Units"}}) {
        Press(key);
        EXPECT_EQ(Focus(), to) << "after " << key;
    }
}

TEST_F(Navigation, StartsOnTheMainButtonAndSkipsWhatIsHiddenOrCovered) {
    Add("Back", 100, 100);
    Button* start = Add("Start", 100, 300);
    Button* greyed = Add("Greyed", 100, 500);
    greyed->interactable = false;
    Add("Covered", 400, 300);
    GameObject* overlay = MakeCanvas("Overlay", 5);
    MakeButton(overlay, "Board", 380, 280, 200, 100); // a board over Covered
    nav.defaultFocus = [start] { return &start->gameObject(); };
    Layout();
    EXPECT_EQ(Focus(), "Start");
    Press("Down");
    Press("Right"); // Covered lies under the board: the board's button takes the ring
    EXPECT_EQ(Focus(), "Board");
    Press("Left");
    Press("Down");
    EXPECT_EQ(Focus(), "Greyed") << "a greyed-out button holds the ring";
    Press("Return");
    EXPECT_TRUE(clicks.empty()) << "but takes no press";

    greyed->gameObject().SetActive(false); // its page closes: the ring goes back to the main button
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(Focus(), "Start");

    ui.PointerMove(&Ui::FindByPath(scene(), "Canvas/Back")->GetComponent<Button>()->gameObject());
    EXPECT_EQ(Focus(), "Back") << "the pointer over a widget moves the ring there";
}

// While a race is driven the game says no menu is up: Up and pad A are gas again, and a key whose
// press the ring took does not reach the bindings with its release either.
TEST_F(Navigation, OffWhileDrivingKeysActByTheirBindings) {
    Add("Resume", 100, 100);
    bool menu = true;
    nav.menuShown = [&menu] { return menu; };
    InputEvent up;
    up.kind = InputEvent::Kind::KeyDown;
    up.path = "Up";
    engine.input().Push(up);
    engine.RunFrame(1.0 / 60.0);
    menu = false;
    up.kind = InputEvent::Kind::KeyUp;
    engine.input().Push(up);
    engine.RunFrame(1.0 / 60.0);
    EXPECT_TRUE(actions.empty());
    Press("Pad A");
    Press("Return");
    EXPECT_EQ(actions, (std::vector<std::string>{"Gas down", "Gas up", "Confirm down", "Confirm up"}));
    EXPECT_EQ(Focus(), "nothing");
    EXPECT_TRUE(clicks.empty());
    Press("Escape"); // never the ring's: the page's back is the game's to decide
    EXPECT_EQ(actions.back(), "Pause up");
}

TEST_F(Navigation, LeftAndRightChangeAFocusedSliderOrDropdownElseThePage) {
    Button* first = Add("First", 100, 100);
    GameObject* so = Rect(canvas, "Volume", {{0, 0}, {0, 0}, {0, 0}, {100, 300}, {300, 40}});
    auto* slider = so->AddComponent<Slider>();
    slider->step = 10;
    slider->ShowValue(50);
    std::vector<float> values;
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    int sideways = 0;
    nav.onSideways = [&](int dir) {
        sideways += dir;
        return true;
    };
    nav.defaultFocus = [first] { return &first->gameObject(); };
    Press("Right"); // the page takes Left/Right while the ring is on a button
    EXPECT_EQ(sideways, 1);
    Press("Down");
    EXPECT_EQ(Focus(), "Volume");
    for (const char* key : {"Right", "Pad DpadRight", "Left", "Right", "Right", "Right", "Right", "Right"}) Press(key);
    EXPECT_EQ(values, (std::vector<float>{60, 70, 60, 70, 80, 90, 100})) << "clamped at the top";
    EXPECT_EQ(sideways, 1);
    Press("Return");
    EXPECT_FLOAT_EQ(slider->value, 100) << "nothing to press on a slider";

    // A press with the pointer sets the value where it is; a value from a script is rounded and clamped.
    Layout();
    const Platform::Rect r = so->GetComponent<RectTransform>()->screenRect;
    ui.PointerAt(r.x + r.w * 0.26f, r.y + 5);
    ui.PointerDown(so);
    EXPECT_FLOAT_EQ(slider->value, 30);
    EXPECT_TRUE(Ui::TypeInto(so, "250"));
    EXPECT_FLOAT_EQ(slider->value, 100);
    EXPECT_FALSE(Ui::TypeInto(so, "loud"));
}

} // namespace
