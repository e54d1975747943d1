// Input: a queue of timestamped events from the backend or a script, a binding table from keys and
// pad buttons to named actions, and the held state of each action. The engine knows no action by
// name: the game registers its actions and their default keys at start-up (ActionTable::Register,
// beside its type registration). The engine drains the queue at the start of each frame
// (Engine::RunFrame); handlers run from there.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Platform {

// An action by its place in the registered table (the game names its own: GameAction::Gas).
enum class Action : int {};

struct ActionBinding {
    std::string name;                     // as bindings.json writes it ("Gas")
    std::vector<std::string> defaultKeys; // key and pad-button names (below)
};

// The actions the game registered, in the order of their numbers. Register before making bindings.
class ActionTable {
public:
    static ActionTable& Get();
    // Replaces the table; action i is entry i.
    void Register(std::vector<ActionBinding> actions) { actions_ = std::move(actions); }
    int Count() const { return int(actions_.size()); }
    const std::vector<ActionBinding>& Actions() const { return actions_; }

private:
    std::vector<ActionBinding> actions_;
};

// The registered name of an action ("?" for a number outside the table).
const char* ActionName(Action a);
bool ParseAction(const std::string& name, Action* out);

struct InputEvent {
    enum class Kind {
        PointerDown,
        PointerUp,
        PointerMove,
        Scroll, // window coordinates in pixels
        WidgetPress,
        WidgetRelease,
        WidgetClick, // a widget by its path from the UI root
        KeyDown,
        KeyUp,     // key or pad-button name through the bindings
        TextInput, // typed text for the focused text field
        TypeInto,  // replace the text of the field at path
        FocusLost, // the window lost focus
    };
    Kind kind = Kind::PointerMove;
    double time = 0; // seconds since start, for recording and playback
    float x = 0, y = 0;
    std::string path; // widget path, key name or text
    std::string text;
    float amount = 0; // Scroll: wheel steps, positive towards the end of the content
};

// Key names are physical positions ("W", "Up", "Space", "Escape") and pad buttons ("Pad A",
// "Pad RightTrigger", "Pad RightShoulder", "Pad Start", ...; the left stick pushed far to a side is
// "Pad LeftStickUp", "Pad LeftStickDown", "Pad LeftStickLeft" or "Pad LeftStickRight").
class Bindings {
public:
    Bindings(); // the registered defaults
    // Reads {"Gas": ["W", "Up"], ...} and replaces the keys of every action named there; a bad entry
    // is logged naming the file and skipped, leaving that action's keys as they were; an empty list
    // leaves the action without keys. False when the
    // text is no JSON object (logged with where it fails): the bindings then are the defaults.
    bool LoadJson(const std::string& text, const std::string& fileName);
    // True when LoadJson would read the text as bindings (a JSON object), bad entries or not.
    static bool Readable(const std::string& text);
    bool Lookup(const std::string& key, Action* out) const;
    // The keys of an action in the order they were given (keys and pad buttons mixed as written).
    std::vector<std::string> KeysOf(Action a) const;
    // Replaces an action's keys; a key that another action had is taken from it.
    void SetKeys(Action a, const std::vector<std::string>& keys);
    // Every registered action with its keys, one action a line, as bindings.json holds them.
    std::string ToJson() const;
    static bool IsKnownKey(const std::string& key);
    static bool IsPadKey(const std::string& key) { return key.rfind("Pad ", 0) == 0; }
    // Names the keys as they stand: every change gives a number no other set of keys had, and a
    // copy keeps its source's, so a reader that kept what it worked out from the keys can tell
    // when to work it out again.
    uint64_t Revision() const { return revision_; }

private:
    std::vector<std::vector<std::string>> keys_; // per action, in order
    uint64_t revision_ = 0;
};

// The name a player reads for a key or pad button: "Esc", "Enter", "Up"; "A", "RT", "LB", "D-pad up".
std::string KeyLabel(const std::string& key);

class Input {
public:
    void Push(InputEvent e) { queue_.push_back(std::move(e)); }
    std::vector<InputEvent> Drain() { return std::exchange(queue_, {}); }
    bool Pending() const { return !queue_.empty(); }

    Bindings bindings;
    // Called for every change of an action's held state.
    using ActionListener = std::function<void(Action, bool down)>;
    int AddActionListener(ActionListener l);
    void RemoveActionListener(int id);
    std::vector<std::function<void()>> focusLostListeners;

    // Rebinding: the next key or pad button pressed goes to taker instead of the focus ring or the
    // bindings; taker returns true when it is done, false to go on listening. A key it took stays
    // away from everything else until it is released. Cancelled by CancelCapture.
    using KeyTaker = std::function<bool(const std::string& key)>;
    void CaptureKeys(KeyTaker taker) {
        capture_ = std::move(taker);
        ++captureGeneration_;
    }
    void CancelCapture() { capture_ = nullptr; }
    bool Capturing() const { return capture_ != nullptr; }
    // Engine, before anything else sees a key: true when a capture took it (or it is a captured key's
    // repeat or release).
    bool Captured(const std::string& key, bool down);

    // The device the player used last: a pad button or stick (true), or a key or the pointer (false).
    // Hints name the pad's buttons while it is true.
    bool PadUsedLast() const { return padUsedLast_; }
    void NoteUsed(const InputEvent& e);

    bool IsHeld(Action a) const { return int(a) >= 0 && size_t(a) < held_.size() && held_[size_t(a)] > 0; }
    // Engine: a bound key went down or up.
    void KeyChanged(const std::string& key, bool down);
    // Engine: the window lost focus; held actions are released (each raises its up event).
    void FocusLost();

private:
    void SetAction(Action a, bool down);
    std::vector<InputEvent> queue_;
    std::vector<int> held_; // presses per action, grown to the table's size on first use
    std::map<std::string, bool> keysDown_;
    std::map<int, ActionListener> listeners_;
    int nextListener_ = 1;
    KeyTaker capture_;
    int captureGeneration_ = 0;
    std::map<std::string, bool> capturedDown_; // keys a capture took, until their release
    bool padUsedLast_ = false;
};

} // namespace Platform
