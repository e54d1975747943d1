/*
 * Turns key names into actions: Bindings holds one list of key names per action, indexed by the
 * action's place in ActionTable, and Input looks each changed key up there and counts how many
 * keys hold each action down. Listeners hear only the first press and the last release of an
 * action. Bindings start from the table's defaults, and LoadJson lays a JSON document over them,
 * entry by entry. Captured offers key changes to a one-off taker, with its result saying whether
 * the change was used up, while FocusLost releases whatever is still held.
 */
#include "platform/Input.h"

#include "platform/Log.h"
#include "platform/TextEscape.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <set>

namespace Platform {

namespace {

// The set is built on the first call and then shared. Names are case-sensitive, and a key missing
// here makes LoadJson reject the entry that uses it.
const std::set<std::string>& KnownKeys() {
    static const std::set<std::string> keys = [] {
        std::set<std::string> k;
        for (char c = 'A'; c <= 'Z'; ++c) k.insert(std::string(1, c));
        for (char c = '0'; c <= '9'; ++c) k.insert(std::string(1, c));
        for (const char* name : {"Up", "Down", "Left", "Right", "Space", "Escape", "Return", "Backspace", "Tab",
                                 "LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "LeftAlt", "RightAlt"})
            k.insert(name);
        for (int i = 1; i <= 12; ++i) k.insert("F" + std::to_string(i));
        // The "Pad " prefix keeps pad buttons apart from keyboard keys: "A" is the letter and "Pad
        // A" the button.
        for (const char* pad : {"A",
                                "B",
                                "X",
                                "Y",
                                "Back",
                                "Guide",
                                "Start",
                                "LeftStick",
                                "RightStick",
                                "LeftShoulder",
                                "RightShoulder",
                                "DpadUp",
                                "DpadDown",
                                "DpadLeft",
                                "DpadRight",
                                "LeftTrigger",
                                "RightTrigger",
                                "LeftStickUp",
                                "LeftStickDown",
                                "LeftStickLeft",
                                "LeftStickRight"})
            k.insert(std::string("Pad ") + pad);
        return k;
    }();
    return keys;
}
} // namespace

ActionTable& ActionTable::Get() {
    static ActionTable table;
    return table;
}

// The returned pointer refers to the name inside the table's entry, so it is good only as long as
// that entry is. A value outside the table gives "?".
const char* ActionName(Action a) {
    const auto& actions = ActionTable::Get().Actions();
    const int i = static_cast<int>(a);
    return i >= 0 && i < int(actions.size()) ? actions[size_t(i)].name.c_str() : "?";
}

// Writes to out only when a name matches exactly; on false the caller's value is untouched.
bool ParseAction(const std::string& name, Action* out) {
    const auto& actions = ActionTable::Get().Actions();
    for (size_t i = 0; i < actions.size(); ++i) {
        if (name == actions[i].name) {
            *out = static_cast<Action>(i);
            return true;
        }
    }
    return false;
}

// --- Bindings ---

Bindings::Bindings() {
    const auto& actions = ActionTable::Get().Actions();
    keys_.resize(actions.size());
    // SetKeys takes a key from its former owner, so a default key listed for two actions ends up
    // with the later one in the table.
    for (size_t i = 0; i < actions.size(); ++i) SetKeys(Action(int(i)), actions[i].defaultKeys);
}

bool Bindings::IsKnownKey(const std::string& key) { return KnownKeys().count(key) != 0; }

// SetKeys leaves a key in at most one action's list, so the first match is the only one. Writes to
// out only on success.
bool Bindings::Lookup(const std::string& key, Action* out) const {
    for (size_t i = 0; i < keys_.size(); ++i) {
        if (std::find(keys_[i].begin(), keys_[i].end(), key) == keys_[i].end()) continue;
        *out = Action(int(i));
        return true;
    }
    return false;
}

std::vector<std::string> Bindings::KeysOf(Action a) const {
    const size_t i = size_t(a);
    return int(a) >= 0 && i < keys_.size() ? keys_[i] : std::vector<std::string>{};
}

// Replaces the action's whole key list. An empty list leaves the action without keys, and an
// action past the end grows the table of lists.
void Bindings::SetKeys(Action a, const std::vector<std::string>& keys) {
    if (int(a) < 0) return;
    if (keys_.size() <= size_t(a)) keys_.resize(size_t(a) + 1);
    // The new keys are removed from every action first, which keeps each key tied to one action.
    // If "Space" belongs to action 2 and is given to action 5, action 2 loses it and keeps its
    // others.
    for (auto& list : keys_)
        list.erase(
            std::remove_if(list.begin(), list.end(),
                           [&](const std::string& k) { return std::find(keys.begin(), keys.end(), k) != keys.end(); }),
            list.end());
    // The counter is shared by all Bindings objects, so each SetKeys call on an accepted action
    // gives a number no earlier call gave, even on another object. A plain per-object count could
    // repeat after one object is assigned to another.
    static std::atomic<uint64_t> revisions{0};
    revision_ = ++revisions;
    std::vector<std::string>& mine = keys_[size_t(a)];
    mine.clear();
    // Repeated names are dropped while the given order is kept.
    for (const std::string& k : keys)
        if (std::find(mine.begin(), mine.end(), k) == mine.end()) mine.push_back(k);
}

// Writes one line per action in table order, with every name escaped by dump(). An action without
// keys is written as an empty list, which LoadJson reads back as no keys.
std::string Bindings::ToJson() const {
    std::string out = "{\n";
    const auto& actions = ActionTable::Get().Actions();
    for (size_t i = 0; i < actions.size(); ++i) {
        out += "  " + nlohmann::json(actions[i].name).dump() + ": [";
        const std::vector<std::string> keys = KeysOf(Action(int(i)));
        for (size_t k = 0; k < keys.size(); ++k) out += (k ? ", " : "") + nlohmann::json(keys[k]).dump();
        out += i + 1 < actions.size() ? "],\n" : "]\n";
    }
    return out + "}\n";
}

namespace {
// A stand-in for each byte that is not UTF-8, one for one so positions stay as in the file: the JSON
// reader refuses such bytes, and one broken name must cost that entry only, not the whole file.
constexpr char kNotUtf8 = '\x7F';
std::string MarkBytesThatAreNotUtf8(const std::string& text) {
    std::string out = text;
    for (size_t i = 0; i < out.size();) {
        // A length of zero marks one byte and moves on by one, so the text keeps its length and
        // the parser's error positions still fit the file.
        const size_t n = Utf8SequenceLength(out, i);
        if (n == 0)
            out[i++] = kNotUtf8;
        else
            i += n;
    }
    return out;
}
} // namespace

namespace {
// The bindings document, or the reason it is none (where it does not parse, or what it is instead).
bool ParseBindings(const std::string& text, nlohmann::json* doc, std::string* why) {
    try {
        *doc = nlohmann::json::parse(MarkBytesThatAreNotUtf8(text));
    } catch (const nlohmann::json::exception& e) {
        std::string what = e.what();
        // The library starts its messages with a bracketed tag such as
        // "[json.exception.parse_error.101] "; only the text after it is kept.
        const size_t tag = what.find("] ");
        if (tag != std::string::npos) what = what.substr(tag + 2);
        *why = "do not parse (" + what + ")";
        return false;
    }
    if (!doc->is_object()) {
        *why = std::string("are ") + doc->type_name() + ", not a JSON object";
        return false;
    }
    return true;
}
} // namespace

bool Bindings::Readable(const std::string& text) {
    nlohmann::json doc;
    std::string why;
    return ParseBindings(text, &doc, &why);
}

// Returns false only when the document as a whole can't be used, and then resets to the defaults.
// Bad entries are logged and skipped but still give true. Actions the file doesn't name keep their
// keys, except those the file hands to others.
bool Bindings::LoadJson(const std::string& text, const std::string& fileName) {
    nlohmann::json doc;
    std::string why;
    if (!ParseBindings(text, &doc, &why)) {
        Log::Warning(fileName + ": input bindings " + why + "; using the default bindings");
        *this = Bindings();
        return false;
    }
    std::set<std::string> givenByFile;
    // nlohmann::json keeps object members sorted by name, so entries are applied in name order and
    // "later" below means later by name, not further down the file.
    for (const auto& [name, value] : doc.items()) {
        Action action;
        // Tested before the name is looked up, so the log blames the encoding rather than an
        // unknown action. Searching the dumped list finds a marked byte in any of its values.
        if (name.find(kNotUtf8) != std::string::npos ||
            (value.is_array() && value.dump().find(kNotUtf8) != std::string::npos)) {
            Log::Warning(fileName + ": " + Quoted(name) + " holds text that is not valid UTF-8; entry skipped");
            continue;
        }
        if (!ParseAction(name, &action)) {
            Log::Warning(fileName + ": " + Quoted(name) + " is not an action; entry skipped");
            continue;
        }
        // The whole entry is checked first, so a bad entry leaves that action as it was.
        std::vector<std::string> keys;
        std::string problem;
        if (!value.is_array()) { // an empty list is an action left without keys
            problem = "is not a list of key names";
        } else {
            for (const auto& key : value) {
                if (!key.is_string()) {
                    problem = "holds a value that is not a key name";
                    break;
                }
                if (!IsKnownKey(key.get<std::string>())) {
                    problem = "names the unknown key " + Quoted(key.get<std::string>());
                    break;
                }
                keys.push_back(key.get<std::string>());
            }
        }
        if (!problem.empty()) {
            Log::Warning(fileName + ": " + name + " " + problem + "; keeping its bindings " + "(" +
                         std::to_string(KeysOf(action).size()) + " keys)");
            continue;
        }
        // A key the file gives to two actions goes to the later one, with a line; a key taken from the
        // bindings before the file (the defaults) goes silently, as the file says.
        for (const auto& key : keys) {
            Action had;
            // Earlier entries have already gone through SetKeys, so for a key the file gave
            // before, Lookup finds the action that entry gave it to.
            if (givenByFile.count(key) && Lookup(key, &had) && had != action)
                Log::Warning(fileName + ": key \"" + key + "\" moves from " + ActionName(had) + " to " + name);
            givenByFile.insert(key);
        }
        SetKeys(action, keys);
    }
    return true;
}

std::string KeyLabel(const std::string& key) {
    static const std::map<std::string, std::string> kLabels = {
        {"Escape", "Esc"},
        {"Return", "Enter"},
        {"LeftShift", "Left Shift"},
        {"RightShift", "Right Shift"},
        {"LeftCtrl", "Left Ctrl"},
        {"RightCtrl", "Right Ctrl"},
        {"LeftAlt", "Left Alt"},
        {"RightAlt", "Right Alt"},
        {"Pad LeftShoulder", "LB"},
        {"Pad RightShoulder", "RB"},
        {"Pad LeftTrigger", "LT"},
        {"Pad RightTrigger", "RT"},
        {"Pad LeftStick", "LS"},
        {"Pad RightStick", "RS"},
        {"Pad DpadUp", "D-pad up"},
        {"Pad DpadDown", "D-pad down"},
        {"Pad DpadLeft", "D-pad left"},
        {"Pad DpadRight", "D-pad right"},
        {"Pad LeftStickUp", "Stick up"},
        {"Pad LeftStickDown", "Stick down"},
        {"Pad LeftStickLeft", "Stick left"},
        {"Pad LeftStickRight", "Stick right"},
    };
    if (auto it = kLabels.find(key); it != kLabels.end()) return it->second;
    // Pad keys without a label of their own lose the four characters of "Pad ", so "Pad Back"
    // shows as "Back".
    return Bindings::IsPadKey(key) ? key.substr(4) : key;
}

// --- Input ---

bool Input::Captured(const std::string& key, bool down) {
    // A release is used up only if its press was, so an action that saw a key go down also sees it
    // come up.
    if (!down) return capturedDown_.erase(key) > 0;
    if (capturedDown_.count(key)) return true; // a held key's repeat
    if (!capture_) return false;
    capturedDown_[key] = true;
    // The call runs on a copy because replacing capture_ from inside the taker would destroy the
    // function being run. The taker returns true when it is done; on false the capture stays for
    // the next key, though this key is still used up. The generation check keeps a capture the
    // taker has just started from being cleared.
    KeyTaker taker = capture_; // the taker may cancel, or start another capture
    const int generation = captureGeneration_;
    if (taker(key) && generation == captureGeneration_) capture_ = nullptr;
    return true;
}

// Releases and the kinds not listed leave the flag as it was.
void Input::NoteUsed(const InputEvent& e) {
    using K = InputEvent::Kind;
    if (e.kind == K::KeyDown)
        padUsedLast_ = Bindings::IsPadKey(e.path);
    else if (e.kind == K::PointerDown || e.kind == K::Scroll || e.kind == K::WidgetClick || e.kind == K::TextInput)
        padUsedLast_ = false;
}

int Input::AddActionListener(ActionListener l) {
    const int id = nextListener_++;
    listeners_[id] = std::move(l);
    return id;
}

void Input::RemoveActionListener(int id) { listeners_.erase(id); }

void Input::SetAction(Action a, bool down) {
    auto copy = listeners_; // a listener may add or remove listeners
    // A listener removed by an earlier one in this round is skipped, and one added now first hears
    // the next change. Ids count upwards, so a new listener isn't mistaken for a removed one.
    for (auto& [id, l] : copy)
        if (listeners_.count(id)) l(a, down);
}

void Input::KeyChanged(const std::string& key, bool down) {
    Action action;
    if (!bindings.Lookup(key, &action)) return;
    bool& isDown = keysDown_[key];
    if (isDown == down) return; // key repeat, or a release we never saw pressed
    isDown = down;
    if (held_.size() <= size_t(action)) held_.resize(size_t(action) + 1);
    // Counts the keys holding this action. With two keys bound to it, pressing both gives 1 then 2
    // and letting go gives 1 then 0; listeners hear only the change to 1 on the way down and to 0
    // on the way up.
    int& count = held_[size_t(action)];
    if (!down && count == 0) return; // bindings changed while the key was held
    count += down ? 1 : -1;
    if (down && count == 1) SetAction(action, true);
    if (!down && count == 0) SetAction(action, false);
}

void Input::FocusLost() {
    // With the held keys forgotten, a release that arrives later is dropped in KeyChanged instead
    // of being counted twice.
    keysDown_.clear();
    capturedDown_.clear();
    for (size_t i = 0; i < held_.size(); ++i) {
        if (held_[i] == 0) continue;
        // Zeroed before the listeners run, so each held action gets a single release however many
        // keys held it.
        held_[i] = 0;
        SetAction(static_cast<Action>(i), false);
    }
    // Copied so that a listener may change the list while it is being walked.
    auto listeners = focusLostListeners;
    for (auto& l : listeners)
        if (l) l();
}

} // namespace Platform
