#include "platform/Input.h"

#include "platform/Log.h"
#include "platform/TextEscape.h"

#include <nlohmann/json.hpp>

#include <set>

namespace Platform {

namespace {

const std::set<std::string>& KnownKeys() {
    static const std::set<std::string> keys = [] {
        std::set<std::string> k;
        for (char c = 'A'; c <= 'Z'; ++c) k.insert(std::string(1, c));
        for (char c = '0'; c <= '9'; ++c) k.insert(std::string(1, c));
        for (const char* name : {"Up", "Down", "Left", "Right", "Space", "Escape", "Return", "Backspace", "Tab",
                                 "LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "LeftAlt", "RightAlt"})
            k.insert(name);
        for (int i = 1; i <= 12; ++i) k.insert("F" + std::to_string(i));
        for (const char* pad :
             {"A", "B", "X", "Y", "Back", "Guide", "Start", "LeftStick", "RightStick", "LeftShoulder", "RightShoulder",
              "DpadUp", "DpadDown", "DpadLeft", "DpadRight", "LeftTrigger", "RightTrigger"})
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

const char* ActionName(Action a) {
    const auto& actions = ActionTable::Get().Actions();
    const int i = static_cast<int>(a);
    return i >= 0 && i < int(actions.size()) ? actions[size_t(i)].name.c_str() : "?";
}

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
    for (size_t i = 0; i < actions.size(); ++i)
        for (const std::string& key : actions[i].defaultKeys) keyToAction_[key] = static_cast<Action>(i);
}

bool Bindings::IsKnownKey(const std::string& key) { return KnownKeys().count(key) != 0; }

bool Bindings::Lookup(const std::string& key, Action* out) const {
    auto it = keyToAction_.find(key);
    if (it == keyToAction_.end()) return false;
    *out = it->second;
    return true;
}

std::vector<std::string> Bindings::KeysOf(Action a) const {
    std::vector<std::string> keys;
    for (const auto& [key, action] : keyToAction_)
        if (action == a) keys.push_back(key);
    return keys;
}

namespace {
// A stand-in for each byte that is not UTF-8, one for one so positions stay as in the file: the JSON
// reader refuses such bytes, and one broken name must cost that entry only, not the whole file.
constexpr char kNotUtf8 = '\x7F';
std::string MarkBytesThatAreNotUtf8(const std::string& text) {
    std::string out = text;
    for (size_t i = 0; i < out.size();) {
        const size_t n = Utf8SequenceLength(out, i);
        if (n == 0)
            out[i++] = kNotUtf8;
        else
            i += n;
    }
    return out;
}
} // namespace

void Bindings::LoadJson(const std::string& text, const std::string& fileName) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(MarkBytesThatAreNotUtf8(text));
    } catch (const nlohmann::json::exception& e) {
        std::string what = e.what();
        const size_t tag = what.find("] ");
        if (tag != std::string::npos) what = what.substr(tag + 2);
        Log::Warning(fileName + ": input bindings do not parse (" + what + "); using the default bindings");
        return;
    }
    if (!doc.is_object()) {
        Log::Warning(fileName + ": input bindings are " + doc.type_name() +
                     ", not a JSON object; using the default bindings");
        return;
    }
    for (const auto& [name, value] : doc.items()) {
        Action action;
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
        if (!value.is_array() || value.empty()) {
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
        for (auto it = keyToAction_.begin(); it != keyToAction_.end();)
            it = it->second == action ? keyToAction_.erase(it) : std::next(it);
        for (const auto& key : keys) {
            auto [it, inserted] = keyToAction_.try_emplace(key, action);
            if (!inserted && it->second != action) {
                Log::Warning(fileName + ": key \"" + key + "\" moves from " + ActionName(it->second) + " to " + name);
                it->second = action;
            }
        }
    }
}

// --- Input ---

int Input::AddActionListener(ActionListener l) {
    const int id = nextListener_++;
    listeners_[id] = std::move(l);
    return id;
}

void Input::RemoveActionListener(int id) { listeners_.erase(id); }

void Input::SetAction(Action a, bool down) {
    auto copy = listeners_; // a listener may add or remove listeners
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
    int& count = held_[size_t(action)];
    if (!down && count == 0) return; // bindings changed while the key was held
    count += down ? 1 : -1;
    if (down && count == 1) SetAction(action, true);
    if (!down && count == 0) SetAction(action, false);
}

void Input::FocusLost() {
    keysDown_.clear();
    for (size_t i = 0; i < held_.size(); ++i) {
        if (held_[i] == 0) continue;
        held_[i] = 0;
        SetAction(static_cast<Action>(i), false);
    }
    auto listeners = focusLostListeners;
    for (auto& l : listeners)
        if (l) l();
}

} // namespace Platform
