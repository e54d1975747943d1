/*
 * Follows a key from its name to an action change: a registered table gives action names and
 * default keys, bindings map a key to one action, and the input turns presses and releases into
 * held actions and listener calls. Loading and writing bindings as JSON is checked too, with the
 * log captured to count complaints. The table is shared by the whole process, so it is registered
 * before the tests run, and the test that replaces it puts it back. Some tests call the input
 * directly; others push events to an engine, which handles them when a frame runs.
 */
#include "platform/Input.h"
#include "data/GameActions.h"
#include "platform/Engine.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace Platform;
using Korvane::Velotrix::GameAction;

// The game's actions and default keys, as the program registers them at start-up.
static const bool kGameActions = (GameAction::Register(), true);

TEST(Actions, NamesRoundTrip) {
    for (int i = 0; i < int(GameAction::Count); ++i) {
        Action parsed;
        ASSERT_TRUE(ParseAction(ActionName(Action(i)), &parsed)) << i;
        EXPECT_EQ(parsed, Action(i));
    }
    Action unused;
    // Names match by exact case: "Gas" is an action, "gas" is not.
    EXPECT_FALSE(ParseAction("gas", &unused));
    EXPECT_FALSE(ParseAction("", &unused));
}

// The engine names no action of its own: bindings and names come from whatever table is registered.
TEST(Actions, TheRegisteredTableGivesNamesAndDefaultKeys) {
    // A copy, taken before the table is replaced, so that the last statement can register the
    // game's actions again for the other tests.
    const std::vector<ActionBinding> game = ActionTable::Get().Actions();
    // An action's number is its place in this list: Jump is 0, Duck is 1, and 2 is past the end,
    // so its name reads "?".
    ActionTable::Get().Register({{"Jump", {"Space", "Pad A"}}, {"Duck", {"LeftCtrl"}}});
    // Must be made after the new table is registered, because the defaults come from the table in
    // force: "Pad A" now leads to Jump and W to nothing.
    const Bindings b;
    Action got;
    ASSERT_TRUE(b.Lookup("Pad A", &got));
    EXPECT_EQ(got, Action(0));
    EXPECT_STREQ(ActionName(Action(1)), "Duck");
    EXPECT_STREQ(ActionName(Action(2)), "?");
    EXPECT_FALSE(b.Lookup("W", &got));
    EXPECT_FALSE(ParseAction("Gas", &got));
    Input input;
    input.KeyChanged("LeftCtrl", true);
    EXPECT_TRUE(input.IsHeld(Action(1)));
    EXPECT_FALSE(input.IsHeld(Action(7))); // outside the table: never held
    ActionTable::Get().Register(game);
}

TEST(Bindings, Defaults) {
    const Bindings b;
    const std::pair<const char*, Action> bound[] = {
        {"W", GameAction::Gas},
        {"Up", GameAction::Gas},
        {"Pad RightTrigger", GameAction::Gas},
        {"Pad A", GameAction::Gas},
        {"E", GameAction::ShiftUp},
        {"Pad RightShoulder", GameAction::ShiftUp},
        {"Q", GameAction::ShiftDown},
        {"Pad LeftShoulder", GameAction::ShiftDown},
        {"Space", GameAction::Nitro},
        {"N", GameAction::Nitro},
        {"Pad X", GameAction::Nitro},
        {"Escape", GameAction::Pause},
        {"P", GameAction::Pause},
        {"Pad Start", GameAction::Pause},
        {"Return", GameAction::Confirm},
        {"Backspace", GameAction::Back},
        {"Pad B", GameAction::Back},
    };
    for (const auto& [key, action] : bound) {
        Action got;
        ASSERT_TRUE(b.Lookup(key, &got)) << key;
        EXPECT_EQ(got, action) << key;
    }
    // Compared as a whole list, so an extra default key for Confirm fails here; the lookups above
    // would not notice one.
    EXPECT_EQ(b.KeysOf(GameAction::Confirm), std::vector<std::string>{"Return"});
    Action unused;
    EXPECT_FALSE(b.Lookup("Down", &unused));
    EXPECT_FALSE(b.Lookup("w", &unused));
}

TEST(Bindings, KnownKeys) {
    for (const char* key : {"A", "Z", "0", "9", "Up", "Space", "Escape", "Return", "Backspace", "Tab", "LeftShift",
                            "RightAlt", "F1", "F12", "Pad A", "Pad Guide", "Pad DpadLeft", "Pad LeftTrigger"})
        EXPECT_TRUE(Bindings::IsKnownKey(key)) << key;
    // Near misses: F0 and F13 lie just outside F1 to F12, "Enter" is not the name of the key
    // called "Return", and case and spaces count.
    for (const char* key : {"", "a", "F0", "F13", "AA", "Pad", "Pad Z", "PadA", "Enter", "space", " W"})
        EXPECT_FALSE(Bindings::IsKnownKey(key)) << key;
}

TEST(Bindings, LoadJsonReplacesGoodEntriesAndLogsBadOnes) {
    Bindings b;
    LogCapture log;
    // Gas and ShiftUp are good entries. The other four cost one log line each: Nitro is not a
    // list, Pause holds an unknown key, Jump is no action and Back holds a number.
    b.LoadJson(R"({
        "Gas": ["G", "Pad RightTrigger"],
        "Nitro": "Space",
        "Pause": ["Escape", "Nope"],
        "Jump": ["J"],
        "Back": [3],
        "ShiftUp": []
    })",
               "input.json");
    EXPECT_EQ(b.KeysOf(GameAction::Gas), (std::vector<std::string>{"G", "Pad RightTrigger"}));
    Action got;
    EXPECT_FALSE(b.Lookup("W", &got)) << "the old gas keys are replaced";
    // One bad key rejects its whole entry: Pause keeps all its defaults instead of shrinking to
    // Escape.
    for (Action kept : {GameAction::Nitro, GameAction::Pause, GameAction::Back})
        EXPECT_EQ(b.KeysOf(kept), Bindings().KeysOf(kept)) << ActionName(kept);
    EXPECT_TRUE(b.KeysOf(GameAction::ShiftUp).empty()) << "an empty list leaves the action without keys";
    EXPECT_EQ(log.Count(), 4);
    for (const char* part : {"Nitro", "\"Nope\"", "\"Jump\"", "Back"}) EXPECT_TRUE(log.Contains(part)) << part;
    // Every line names the file.
    size_t lines = 0;
    for (size_t at = log.Text().find("input.json:"); at != std::string::npos;
         at = log.Text().find("input.json:", at + 1))
        ++lines;
    EXPECT_EQ(lines, 4u);
}

// A key the file itself gives twice goes to the later action, with a line; a key taken from the
// defaults goes as the file says, silently (the controls page writes such files).
TEST(Bindings, LoadJsonMovesAKeyBoundTwice) {
    Bindings b;
    LogCapture log;
    b.LoadJson(R"({"Nitro": ["W"]})", "input.json");
    Action got;
    ASSERT_TRUE(b.Lookup("W", &got));
    EXPECT_EQ(got, GameAction::Nitro);
    // Giving W to Nitro removes only that key from Gas; the other three defaults stay in their
    // order.
    EXPECT_EQ(b.KeysOf(GameAction::Gas), (std::vector<std::string>{"Up", "Pad RightTrigger", "Pad A"}));
    EXPECT_EQ(log.Count(), 0) << log.Text();
    b.LoadJson(R"({"Gas": ["G"], "Nitro": ["G"]})", "input.json");
    ASSERT_TRUE(b.Lookup("G", &got));
    EXPECT_EQ(got, GameAction::Nitro);
    EXPECT_TRUE(log.Contains("input.json: key \"G\" moves from Gas to Nitro")) << log.Text();
}

TEST(Bindings, LoadJsonThatIsNotAnObjectKeepsDefaultsAndSaysWhy) {
    // The column is where parsing stops. "not json" fails at its second character, where "null"
    // would need a u, and the cut-off Gas text is 12 characters long, so its missing end is
    // reported at column 13. 1e400 is well-formed but too large for a double, which gives a
    // different message.
    const std::pair<const char*, const char*> cases[] = {
        {"", "do not parse (parse error at line 1, column 1"},
        {"not json", "do not parse (parse error at line 1, column 2"},
        {"{\"Gas\": [\"W\"", "do not parse (parse error at line 1, column 13"},
        {"{\"Gas\": [1e400]}", "do not parse (number overflow parsing '1e400')"},
        {"[\"W\"]", "are array, not a JSON object"},
        {"42", "are number, not a JSON object"},
    };
    for (const auto& [text, said] : cases) {
        Bindings b;
        LogCapture log;
        b.LoadJson(text, "bindings.json");
        EXPECT_EQ(b.KeysOf(GameAction::Gas), Bindings().KeysOf(GameAction::Gas)) << text;
        EXPECT_EQ(log.Count(), 1) << text;
        EXPECT_TRUE(log.Contains("bindings.json: input bindings " + std::string(said))) << log.Text();
    }
}

// A name that is not valid UTF-8 costs its own entry only; every other entry is read.
TEST(Bindings, AnEntryThatIsNotUtf8IsSkippedAlone) {
    // The bad bytes sit in an action name, in a key and in a name again: a lead byte without its
    // continuation, a byte UTF-8 never uses, and an encoded surrogate.
    for (const char* text : {"{\"Gas\": [\"G\"], \"Nit\xC3ro\": [\"N\"]}", "{\"Gas\": [\"G\"], \"Nitro\": [\"N\xFF\"]}",
                             "{\"Gas\": [\"G\"], \"\xED\xA0\x80\": [\"N\"]}"}) {
        Bindings b;
        LogCapture log;
        b.LoadJson(text, "bindings.json");
        EXPECT_EQ(b.KeysOf(GameAction::Gas), (std::vector<std::string>{"G"})) << text;
        EXPECT_EQ(b.KeysOf(GameAction::Nitro), Bindings().KeysOf(GameAction::Nitro)) << text;
        EXPECT_EQ(log.Count(), 1) << log.Text();
        EXPECT_TRUE(log.Contains("holds text that is not valid UTF-8; entry skipped")) << log.Text();
    }
}

namespace {
// Puts action changes and focus losses into one list, so that their order relative to each other
// can be checked; "+" marks a press and "-" a release. The listeners keep a pointer to this
// object, so it must not be moved or destroyed while the input can still call them.
struct Recorder {
    std::vector<std::string> events;
    void Attach(Input& input) {
        input.AddActionListener(
            [this](Action a, bool down) { events.push_back(std::string(ActionName(a)) + (down ? "+" : "-")); });
        input.focusLostListeners.push_back([this] { events.push_back("focus lost"); });
    }
};
} // namespace

TEST(Input, ActionIsHeldWhileAnyOfItsKeysIsDown) {
    Input input;
    Recorder r;
    r.Attach(input);
    input.KeyChanged("W", true);
    input.KeyChanged("W", true); // key repeat
    input.KeyChanged("Up", true);
    EXPECT_TRUE(input.IsHeld(GameAction::Gas));
    // Up still holds Gas, so this release is silent; "Gas-" comes only when the last held key goes
    // up.
    input.KeyChanged("W", false);
    EXPECT_TRUE(input.IsHeld(GameAction::Gas));
    input.KeyChanged("Up", false);
    input.KeyChanged("Up", false);  // a second release
    input.KeyChanged("Down", true); // not bound
    input.KeyChanged("E", true);
    input.KeyChanged("E", false);
    EXPECT_FALSE(input.IsHeld(GameAction::Gas));
    // Nine key calls give four events. The repeat of W, the press of Up, the release of W, the
    // second release of Up and the unbound Down give none.
    EXPECT_EQ(r.events, (std::vector<std::string>{"Gas+", "Gas-", "ShiftUp+", "ShiftUp-"}));
}

TEST(Input, FocusLossReleasesHeldGasExactlyOnce) {
    Input input;
    Recorder r;
    r.Attach(input);
    input.KeyChanged("W", true);
    input.KeyChanged("Pad A", true);
    input.KeyChanged("Space", true);
    // Two keys hold Gas, yet it is released once. The action releases come first, then the focus
    // listeners are told.
    input.FocusLost();
    EXPECT_FALSE(input.IsHeld(GameAction::Gas));
    EXPECT_FALSE(input.IsHeld(GameAction::Nitro));
    // The keys' real releases arrive after focus came back: nothing more happens.
    input.KeyChanged("W", false);
    input.KeyChanged("Pad A", false);
    input.KeyChanged("Space", false);
    // With nothing held, a second loss still reaches the focus listeners but releases no action.
    input.FocusLost();
    EXPECT_EQ(r.events, (std::vector<std::string>{"Gas+", "Nitro+", "Gas-", "Nitro-", "focus lost", "focus lost"}));
    // And the keys work again afterwards.
    input.KeyChanged("W", true);
    EXPECT_TRUE(input.IsHeld(GameAction::Gas));
}

TEST(Input, RemovedListenerHearsNothing) {
    Input input;
    int calls = 0;
    const int id = input.AddActionListener([&](Action, bool) { ++calls; });
    int other = 0;
    input.AddActionListener([&](Action, bool) {
        ++other;
        // The counter was added first and has already heard the press of Q when this runs, so it
        // ends at 1 while this listener reaches 2. On the release the id is already gone, and
        // removing it again changes nothing.
        input.RemoveActionListener(id); // removed by another listener during the event
    });
    input.KeyChanged("Q", true);
    input.KeyChanged("Q", false);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(other, 2);
}

TEST(Bindings, ThePlayersFileInTheDataFolderIsReadByEveryEngine) {
    // No window needed: a headless run (and so a script) plays with the player's own keys.
    const auto data = std::filesystem::temp_directory_path() / ("velotrix-bindings-" + std::to_string(::getpid()));
    // The process id in the folder name keeps test processes that run at the same time apart.
    std::filesystem::create_directories(data);
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before the engine is given the folder.
    std::ofstream(data / "bindings.json") << R"({"Gas": ["G"]})";
    Engine engine(EngineConfig{{}, data, 1});
    std::vector<std::pair<Action, bool>> seen;
    engine.input().AddActionListener([&](Action a, bool down) { seen.emplace_back(a, down); });
    auto press = [&](const char* key) {
        InputEvent e;
        e.kind = InputEvent::Kind::KeyDown;
        e.path = key;
        engine.input().Push(e);
        engine.RunFrame(1.0 / 60.0);
    };
    press("W");
    EXPECT_TRUE(seen.empty()) << "W is no longer gas";
    press("G");
    EXPECT_EQ(seen, (std::vector<std::pair<Action, bool>>{{GameAction::Gas, true}}));
    std::filesystem::remove_all(data);
}

// The page writes what the game reads: keys keep the order given, a key set on one action leaves the
// other, and the file the bindings write reads back as the same bindings.
TEST(Bindings, KeysKeepTheirOrderAndTheWrittenFileReadsBackTheSame) {
    Bindings b;
    // The list replaces Nitro's keys rather than adding to them, so N and "Pad X" are dropped. E
    // belonged to ShiftUp and moves, since a key leads to one action only.
    b.SetKeys(GameAction::Nitro, {"Pad Y", "E", "Space"});
    EXPECT_EQ(b.KeysOf(GameAction::Nitro), (std::vector<std::string>{"Pad Y", "E", "Space"}));
    EXPECT_EQ(b.KeysOf(GameAction::ShiftUp), (std::vector<std::string>{"Pad RightShoulder"})) << "E left ShiftUp";
    // An action without keys has to be written as an empty list. Were it left out, loading the
    // file would leave it with its default keys.
    b.SetKeys(GameAction::Mute, {});
    const std::string text = b.ToJson();
    EXPECT_NE(text.find("\n  \"Nitro\": [\"Pad Y\", \"E\", \"Space\"],\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n  \"Mute\": [],\n"), std::string::npos) << text;
    Bindings read;
    LogCapture log;
    EXPECT_TRUE(read.LoadJson(text, "bindings.json"));
    // E is a default of ShiftUp but stands only under Nitro in the file, so its move on loading is
    // not logged.
    EXPECT_EQ(log.Count(), 0) << log.Text();
    for (int a = 0; a < GameAction::Count; ++a) EXPECT_EQ(read.KeysOf(Action(a)), b.KeysOf(Action(a))) << a;
    // Readable asks for text that parses and holds an object at the top: the first refusal below
    // is cut off, the second is a complete array.
    EXPECT_TRUE(Bindings::Readable(text));
    EXPECT_FALSE(Bindings::Readable("{\"Gas\": ["));
    EXPECT_FALSE(Bindings::Readable("[]"));
}

namespace {
// Pushes one key change and runs one frame to deliver it, so each call also moves the engine on by
// 1/60 s.
void Key(Engine& engine, const char* key, bool down) {
    InputEvent e;
    e.kind = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    e.path = key;
    engine.input().Push(e);
    engine.RunFrame(1.0 / 60.0);
}
} // namespace

// While a rebinding waits, every key goes to it and to nothing else, its repeats and release too; a
// key it passes over keeps it waiting. The device used last follows keys, pad buttons and the pointer.
TEST(Input, ACaptureTakesKeysBeforeEverythingElse) {
    Engine engine(EngineConfig{{}, {}, 1});
    std::vector<std::string> actions, taken;
    engine.input().AddActionListener(
        [&](Action a, bool down) { actions.push_back(ActionName(a) + std::string(down ? "+" : "-")); });
    // The callback's answer decides what happens next: false passes the key over and the capture
    // goes on waiting, true accepts the key and ends it.
    engine.input().CaptureKeys([&](const std::string& key) {
        taken.push_back(key);
        return key != "Pad A"; // passes over a pad button
    });
    Key(engine, "Pad A", true);
    EXPECT_TRUE(engine.input().PadUsedLast());
    EXPECT_TRUE(engine.input().Capturing());
    Key(engine, "Pad A", false);
    Key(engine, "W", true);
    EXPECT_FALSE(engine.input().PadUsedLast());
    EXPECT_FALSE(engine.input().Capturing());
    // The capture is over, but W is still down from the press it took. Until W is released its
    // repeats must not reach the actions, or choosing a key would also press Gas.
    Key(engine, "W", true); // a repeat of the held key
    Key(engine, "W", false);
    EXPECT_EQ(taken, (std::vector<std::string>{"Pad A", "W"}));
    // The message after the check is evaluated only on failure, so front() is called only when the
    // list has an element.
    EXPECT_TRUE(actions.empty()) << actions.front();
    // The first press after the release is an ordinary one again and reaches Gas.
    Key(engine, "W", true);
    EXPECT_EQ(actions, (std::vector<std::string>{"Gas+"}));
    InputEvent click;
    click.kind = InputEvent::Kind::PointerDown;
    Key(engine, "Pad X", true);
    EXPECT_TRUE(engine.input().PadUsedLast());
    engine.input().Push(click);
    engine.RunFrame(1.0 / 60.0);
    EXPECT_FALSE(engine.input().PadUsedLast());
}

TEST(Bindings, KeyLabelsArePlayersNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"W", "W"},
        {"Escape", "Esc"},
        {"Return", "Enter"},
        {"LeftShift", "Left Shift"},
        {"Pad A", "A"},
        {"Pad RightTrigger", "RT"},
        {"Pad LeftShoulder", "LB"},
        {"Pad DpadUp", "D-pad up"},
        {"Pad Start", "Start"},
        {"Pad LeftStickLeft", "Stick left"},
    };
    // Labels are for showing, not for looking up: Return is labelled "Enter", which is not a known
    // key name.
    for (const auto& [key, label] : cases) EXPECT_EQ(KeyLabel(key), label) << key;
}
