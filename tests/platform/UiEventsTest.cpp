#include "UiTestSupport.h"

#include <functional>

using namespace Platform;
using namespace Platform::Testing;

namespace {
struct UiEvents : UiTest {
    std::vector<std::string> log;
    GameObject* canvas = nullptr;
    void SetUp() override { canvas = MakeCanvas("Canvas"); }
    Button* Watched(const std::string& name, float x = 0, float y = 0) {
        Button* b = MakeButton(canvas, name, x, y);
        b->onPointerDown.AddListener([this, name] { log.push_back(name + " down"); });
        b->onPointerUp.AddListener([this, name] { log.push_back(name + " up"); });
        b->onClick.AddListener([this, name] { log.push_back(name + " click"); });
        return b;
    }
    using Log = std::vector<std::string>;
};
} // namespace

TEST_F(UiEvents, ClickIsPressAndReleaseOnTheSameWidget) {
    Button* a = Watched("A");
    Button* b = Watched("B", 200, 0);
    ui.Click(&a->gameObject());
    EXPECT_EQ(log, (Log{"A down", "A up", "A click"}));

    log.clear();
    ui.PointerDown(&a->gameObject());
    EXPECT_TRUE(a->pressed);
    ui.PointerUp(&b->gameObject()); // dragged off A and let go over B
    EXPECT_FALSE(a->pressed);
    EXPECT_EQ(log, (Log{"A down", "A up"}));

    log.clear();
    ui.PointerUp(&a->gameObject()); // a release with no press before it
    ui.PointerDown(nullptr);        // a press on nothing
    ui.PointerUp(&a->gameObject());
    EXPECT_TRUE(log.empty());

    // A label inside the button stands for the button.
    GameObject* label = Rect(&a->gameObject(), "Text", {});
    label->AddComponent<Text>();
    ui.Click(label);
    EXPECT_EQ(log, (Log{"A down", "A up", "A click"}));
}

TEST_F(UiEvents, UnavailableWidgetsGetNothing) {
    Button* off = Watched("Off");
    off->interactable = false;
    Button* hidden = Watched("Hidden");
    hidden->gameObject().SetActive(false);
    GameObject* panel = Rect(canvas, "Panel", {});
    panel->SetActive(false);
    Button* inHiddenPanel = MakeButton(panel, "Inner", 0, 0);
    int inner = 0;
    inHiddenPanel->onClick.AddListener([&] { ++inner; });
    for (Button* b : {off, hidden, inHiddenPanel}) {
        ui.Click(&b->gameObject());
        ui.PointerMove(&b->gameObject());
        EXPECT_FALSE(b->hovered);
        EXPECT_FALSE(Ui::IsClickable(&b->gameObject()));
    }
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(inner, 0);
}

TEST_F(UiEvents, WidgetHiddenWhilePressedIsReleasedButNotClicked) {
    Button* gas = Watched("Gas");
    ui.PointerDown(&gas->gameObject());
    gas->gameObject().SetActive(false); // the start signal hides the gas button while it is held
    ui.PointerUp(&gas->gameObject());
    EXPECT_EQ(log, (Log{"Gas down", "Gas up"}));
    EXPECT_FALSE(gas->pressed);
}

TEST_F(UiEvents, ListenersRunInTheOrderAdded) {
    Button* b = MakeButton(canvas, "B", 0, 0);
    for (int i = 1; i <= 3; ++i) b->onClick.AddListener([this, i] { log.push_back(std::to_string(i)); });
    // A listener added during a click runs from the next click on.
    b->onClick.AddListener([this, b] { b->onClick.AddListener([this] { log.push_back("late"); }); });
    ui.Click(&b->gameObject());
    EXPECT_EQ(log, (Log{"1", "2", "3"}));
    log.clear();
    ui.Click(&b->gameObject());
    EXPECT_EQ(log, (Log{"1", "2", "3", "late"}));
}

// The engine's press hook has room for more than one listener (the click sound and any other).
TEST_F(UiEvents, EveryPressListenerHearsAPress) {
    Button* b = Watched("B");
    Subscription one =
        ui.onButtonPressed.Subscribe([this](Button& pressed) { log.push_back("one " + pressed.gameObject().name); });
    Subscription two = ui.onButtonPressed.Subscribe([this](Button&) { log.push_back("two"); });
    ui.Click(&b->gameObject());
    EXPECT_EQ(log, (Log{"one B", "two", "B down", "B up", "B click"}));
    log.clear();
    one.Reset();
    ui.Click(&b->gameObject());
    EXPECT_EQ(log, (Log{"two", "B down", "B up", "B click"}));
}

TEST_F(UiEvents, HoverFollowsThePointer) {
    Button* a = Watched("A");
    Button* b = Watched("B", 200, 0);
    ui.PointerMove(&a->gameObject());
    EXPECT_TRUE(a->hovered);
    ui.PointerMove(&b->gameObject());
    EXPECT_FALSE(a->hovered);
    EXPECT_TRUE(b->hovered);
    ui.PointerMove(nullptr);
    EXPECT_FALSE(b->hovered);
    ui.PointerMove(&a->gameObject());
    ui.Reset();
    EXPECT_FALSE(a->hovered);
}

TEST_F(UiEvents, FindByPath) {
    GameObject* menu = Rect(canvas, "Main Menu", {});
    GameObject* start = Rect(menu, "Start", {});
    GameObject* other = MakeCanvas("Popup Canvas");
    GameObject* ok = Rect(other, "OK", {});
    EXPECT_EQ(Ui::FindByPath(scene(), "Main Menu/Start"), start);
    EXPECT_EQ(Ui::FindByPath(scene(), "Canvas/Main Menu/Start"), start);
    EXPECT_EQ(Ui::FindByPath(scene(), "Canvas"), canvas);
    EXPECT_EQ(Ui::FindByPath(scene(), "OK"), ok);
    EXPECT_EQ(Ui::FindByPath(scene(), "Popup Canvas/OK"), ok);
    EXPECT_EQ(Ui::FindByPath(scene(), "Main Menu/Nothing"), nullptr);
    EXPECT_EQ(Ui::FindByPath(scene(), ""), nullptr);
    // Under a canvas that is not at the top of the scene.
    GameObject* root = engine.CreateObject("UI Manager");
    GameObject* inner = Rect(root, "Canvas", {});
    inner->AddComponent<Canvas>();
    GameObject* pause = Rect(inner, "Pause", {});
    EXPECT_EQ(Ui::FindByPath(scene(), "Pause"), pause);
    EXPECT_EQ(Ui::FindByPath(scene(), "UI Manager/Canvas/Pause"), pause);
    // Two matches: the active one is taken.
    menu->SetActive(false);
    GameObject* menu2 = Rect(inner, "Main Menu", {});
    GameObject* start2 = Rect(menu2, "Start", {});
    EXPECT_EQ(Ui::FindByPath(scene(), "Main Menu/Start"), start2);
}

TEST_F(UiEvents, TextFieldTakesFocusTypingAndEnter) {
    GameObject* o = Rect(canvas, "Nickname", {});
    auto* field = o->AddComponent<InputField>();
    GameObject* shown = Rect(o, "Text", {});
    field->textComponent = shown->AddComponent<Text>();
    GameObject* hint = Rect(o, "Placeholder", {});
    field->placeholder = hint->AddComponent<Text>();
    field->characterLimit = 5;
    field->onValueChanged.AddListener([this](const std::string& t) { log.push_back("changed " + t); });
    field->onEndEdit.AddListener([this](const std::string& t) { log.push_back("end " + t); });

    ui.TextInput("lost"); // nothing has focus yet
    ui.Click(&field->gameObject());
    EXPECT_EQ(ui.Focused(), field);
    EXPECT_TRUE(field->focused);
    ui.TextInput("Jö");
    ui.TextInput("rg\n");
    ui.TextInput("en"); // over the limit of five characters: one more fits
    EXPECT_EQ(field->text, "Jörge");
    EXPECT_EQ(shown->GetComponent<Text>()->text, "Jörge");
    EXPECT_FALSE(hint->ActiveSelf());
    ui.Backspace();
    ui.Backspace();
    ui.Backspace();
    ui.Backspace(); // takes the two-byte ö whole
    EXPECT_EQ(field->text, "J");
    ui.Submit();
    EXPECT_EQ(ui.Focused(), nullptr);
    EXPECT_FALSE(field->focused);
    ui.Backspace(); // no focus: nothing
    EXPECT_EQ(log, (Log{"changed Jö", "changed Jörg", "changed Jörge", "changed Jörg", "changed Jör", "changed Jö",
                        "changed J", "end J"}));

    // A press elsewhere ends editing too; clearing the text shows the placeholder again.
    log.clear();
    Button* other = Watched("Other", 300, 300);
    ui.Click(&field->gameObject());
    ui.Backspace();
    EXPECT_TRUE(hint->ActiveSelf());
    ui.Click(&other->gameObject());
    EXPECT_EQ(log, (Log{"changed ", "end ", "Other down", "Other up", "Other click"}));
}

// Typing past the limit keeps every character the text had and refuses the rest, visibly: the
// field flashes, and the flash fades. Ctrl+A selects the text for typing or Backspace to replace.
TEST_F(UiEvents, TypingPastTheLimitIsRefusedVisiblyAndCtrlASelectsAll) {
    auto* field = Rect(canvas, "Nickname", {})->AddComponent<InputField>();
    field->characterLimit = 16;
    field->SetText("Nickname");
    ui.Click(&field->gameObject());
    ui.TextInput("Ace Drive");
    EXPECT_EQ(field->text, "NicknameAce Driv");
    EXPECT_EQ(field->flash, 1.0f);
    ui.Tick(Ui::kFlashSeconds / 2);
    EXPECT_FLOAT_EQ(field->flash, 0.5f);
    ui.TextInput("r"); // full: refused again, the flash starts over
    EXPECT_EQ(field->text, "NicknameAce Driv");
    EXPECT_EQ(field->flash, 1.0f);
    ui.Tick(Ui::kFlashSeconds);
    EXPECT_EQ(field->flash, 0.0f);

    struct Case {
        const char* what;
        std::vector<std::string> keys; // key downs, "-" before a name for a release
        bool taken;                    // A was the field's, not the game's
        const char* typed;             // then typed ("" for Backspace)
        const char* text;
    };
    const Case cases[] = {
        {"Ctrl+A, then typing replaces it all", {"LeftCtrl", "A", "-LeftCtrl"}, true, "Ace", "Ace"},
        {"the right Ctrl too, then Backspace clears", {"RightCtrl", "A", "-RightCtrl"}, true, "", ""},
        {"A alone is no shortcut", {"A"}, false, "s", "NicknameAce Driv"},
        {"Ctrl let go before A", {"LeftCtrl", "-LeftCtrl", "A"}, false, "", "NicknameAce Dri"},
    };
    for (const Case& c : cases) {
        field->SetText("NicknameAce Driv");
        bool taken = false;
        for (const std::string& k : c.keys) {
            const bool taking = k[0] == '-' ? ui.FieldKey(k.substr(1), false) : ui.FieldKey(k, true);
            if (k == "A") taken = taking;
        }
        EXPECT_EQ(taken, c.taken) << c.what;
        if (*c.typed)
            ui.TextInput(c.typed);
        else
            ui.Backspace();
        EXPECT_EQ(field->text, c.text) << c.what;
        EXPECT_FALSE(field->allSelected) << c.what;
    }
    ui.FieldKey("LeftCtrl", true);
    field->SetText("");
    EXPECT_TRUE(ui.FieldKey("A", true));
    EXPECT_FALSE(field->allSelected) << "nothing to select";
}

// A field whose page is hidden (or that stops taking input) while it is edited lets go of the
// keyboard: Return and the other keys reach the game again, and the editing ends.
TEST_F(UiEvents, AFieldNoLongerShownLetsGoOfTheKeyboard) {
    struct Case {
        const char* what;
        std::function<void(InputField&, GameObject& page)> hide;
    };
    const Case cases[] = {
        {"its page hidden", [](InputField&, GameObject& page) { page.SetActive(false); }},
        {"the field hidden", [](InputField& f, GameObject&) { f.gameObject().SetActive(false); }},
        {"the field made not interactable", [](InputField& f, GameObject&) { f.interactable = false; }},
    };
    for (const Case& c : cases) {
        GameObject* page = Rect(canvas, "Profile", {});
        auto* field = Rect(page, "Nickname", {})->AddComponent<InputField>();
        int ended = 0;
        field->onEndEdit.AddListener([&](const std::string&) { ++ended; });
        ui.Click(&field->gameObject());
        ASSERT_EQ(ui.Focused(), field) << c.what;
        c.hide(*field, *page);
        EXPECT_EQ(ui.Focused(), nullptr) << c.what << ": the keyboard is free at once";
        EXPECT_FALSE(ui.FieldKey("Return", true)) << c.what << ": Return goes to the game";
        ui.Tick(0);
        EXPECT_FALSE(field->focused) << c.what;
        EXPECT_EQ(ended, 1) << c.what;
        page->SetActive(true);
        field->gameObject().SetActive(true);
        field->interactable = true;
        EXPECT_EQ(ui.Focused(), nullptr) << c.what << ": shown again, it waits for a click";
        ui.Tick(0);
        EXPECT_EQ(ended, 1) << c.what;
        engine.Destroy(page);
        engine.RunFrame(1.0 / 60.0);
    }
}

// A character no installed font can draw is refused as a character past the limit is: the field
// flashes and keeps what it had. A name that already holds such characters (read from the save) keeps
// them; typing by script (type) refuses the same characters, and with none left changes nothing.
TEST_F(UiEvents, CharactersNoFontDrawsAreRefusedVisiblyAndTheNameIsKept) {
    auto* field = Rect(canvas, "Nickname", {})->AddComponent<InputField>();
    field->characterLimit = 16;
    std::vector<std::string> changes;
    field->onValueChanged.AddListener([&](const std::string& t) { changes.push_back(t); });
    ui.glyphAvailable = [](char32_t c) { return c < 0x3000; }; // fonts for Latin and Cyrillic only
    field->text = "\u65E5Ken";                                 // as the garage shows a stored name: as it is
    ui.Click(&field->gameObject());
    ui.TextInput("\u6728\u6751");
    EXPECT_EQ(field->text, "\u65E5Ken");
    EXPECT_EQ(field->flash, 1.0f);
    EXPECT_TRUE(changes.empty()) << "nothing typed: no change to save";
    ui.Tick(Ui::kFlashSeconds);
    ui.TextInput("\u6728ji\u0416");
    EXPECT_EQ(field->text, "\u65E5Kenji\u0416") << "what can be drawn is typed, the rest refused";
    EXPECT_EQ(field->flash, 1.0f);
    ui.Submit();

    changes.clear();
    EXPECT_TRUE(ui.Type(&field->gameObject(), "\u6728\u6751"));
    EXPECT_EQ(field->text, "\u65E5Kenji\u0416");
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(ui.Type(&field->gameObject(), "Ren\u6728"));
    EXPECT_EQ(field->text, "Ren");
    EXPECT_EQ(changes, (std::vector<std::string>{"Ren"}));
    ui.glyphAvailable = nullptr; // no fonts asked: every character goes
    EXPECT_TRUE(ui.Type(&field->gameObject(), "\u6728\u6751"));
    EXPECT_EQ(field->text, "\u6728\u6751");
}

TEST_F(UiEvents, TypeIntoReplacesTheTextAndEndsTheEdit) {
    auto* field = Rect(canvas, "Nickname", {})->AddComponent<InputField>();
    field->onEndEdit.AddListener([this](const std::string& t) { log.push_back("end " + t); });
    GameObject* child = Rect(&field->gameObject(), "Text", {});
    EXPECT_TRUE(Ui::TypeInto(child, "Racer"));
    EXPECT_EQ(field->text, "Racer");
    EXPECT_EQ(log, (Log{"end Racer"}));
    field->interactable = false;
    EXPECT_FALSE(Ui::TypeInto(&field->gameObject(), "Other"));
    EXPECT_FALSE(Ui::TypeInto(&Watched("B")->gameObject(), "x")) << "not a text field";
    EXPECT_FALSE(Ui::TypeInto(nullptr, "x"));
    EXPECT_EQ(field->text, "Racer");
}

TEST(InputFieldLimit, CountsCharactersNotBytes) {
    struct Case {
        int limit;
        const char* typed;
        const char* kept;
    };
    const Case cases[] = {
        {3, "abcdef", "abc"},
        {3, "äöüß", "äöü"},              // two bytes each
        {3, "a€b€", "a€b"},              // the euro sign is three bytes
        {2, "🏎🏁🚦", "🏎🏁"}, // four bytes each
        {1, "€", "€"},
        {4, "ab", "ab"},
        {0, "no limit at all", "no limit at all"},
        {-1, "negative: none", "negative: none"},
        {2, "", ""},
    };
    for (const Case& c : cases) {
        InputField field;
        field.characterLimit = c.limit;
        field.SetText(c.typed);
        EXPECT_EQ(field.text, c.kept) << c.limit << " " << c.typed;
    }
}

TEST_F(UiEvents, DropdownClickSelectsTheNextOption) {
    auto* d = Rect(canvas, "Regions", {})->AddComponent<Dropdown>();
    d->options = {"Europe", "Asia", "America"};
    d->captionText = Rect(&d->gameObject(), "Label", {})->AddComponent<Text>();
    std::vector<int> changes;
    d->onValueChanged.AddListener([&](int v) { changes.push_back(v); });
    ui.Click(&d->gameObject());
    EXPECT_EQ(d->value, 1);
    EXPECT_EQ(d->captionText->text, "Asia");
    ui.Click(&d->gameObject());
    ui.Click(&d->gameObject()); // wraps round
    EXPECT_EQ(d->value, 0);
    d->SetValue(7);  // clamped to the last
    d->SetValue(2);  // no change: no event
    d->SetValue(-3); // clamped to the first
    EXPECT_EQ(changes, (std::vector<int>{1, 2, 0, 2, 0}));

    // A script chooses an option by its text or its index.
    EXPECT_TRUE(Ui::TypeInto(&d->gameObject(), "America"));
    EXPECT_EQ(d->value, 2);
    EXPECT_TRUE(Ui::TypeInto(d->captionText.Get() ? &d->captionText->gameObject() : nullptr, "1"));
    EXPECT_EQ(d->value, 1);
    for (const char* bad : {"Africa", "3", "-1", "1x", ""}) EXPECT_FALSE(Ui::TypeInto(&d->gameObject(), bad)) << bad;
    EXPECT_EQ(d->value, 1);
    d->interactable = false;
    EXPECT_FALSE(Ui::TypeInto(&d->gameObject(), "Europe"));
    d->interactable = true;

    d->options.clear();
    ui.Click(&d->gameObject());
    d->SetValue(1);
    EXPECT_EQ(d->value, 0);
}

TEST_F(UiEvents, PointerEventsInWindowPixelsReachTheWidget) {
    engine.SetWindowSize(1920, 1080);           // canvas scale 1.5
    Button* start = Watched("Start", 100, 100); // 150 .. 300 × 150 .. 210 in pixels
    Watched("Other", 400, 100);
    auto push = [&](InputEvent::Kind kind, float x, float y) {
        InputEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        engine.input().Push(e);
    };
    push(InputEvent::Kind::PointerMove, 160, 160);
    push(InputEvent::Kind::PointerDown, 160, 160);
    push(InputEvent::Kind::PointerUp, 299, 209);
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(log, (Log{"Start down", "Start up", "Start click"}));
    EXPECT_TRUE(start->hovered);

    log.clear();
    push(InputEvent::Kind::PointerDown, 160, 160);
    push(InputEvent::Kind::PointerUp, 160 + 450, 160); // let go over Other
    push(InputEvent::Kind::PointerDown, 140, 160);     // just left of Start
    push(InputEvent::Kind::PointerUp, 140, 160);
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(log, (Log{"Start down", "Start up"}));
}
