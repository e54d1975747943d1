// Input: a queue of timestamped events from the backend or a script, a binding table from keys and
// pad buttons to named actions, and the held state of each action. The engine knows no action by
// name: the game registers its actions and their default keys at start-up (ActionTable::Register,
// beside its type registration). The engine drains the queue at the start of each frame
// (Engine::RunFrame); handlers run from there.
#pragma once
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
    // is logged naming the file and skipped, leaving that action's defaults.
    void LoadJson(const std::string& text, const std::string& fileName);
    bool Lookup(const std::string& key, Action* out) const;
    std::vector<std::string> KeysOf(Action a) const;
    static bool IsKnownKey(const std::string& key);

private:
    std::map<std::string, Action> keyToAction_;
};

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
};

} // namespace Platform
