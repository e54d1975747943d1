/*
 * Turns a text script into a list of checked commands and plays them against the running game.
 * Load reads the file; Parse splits each line into tokens, looks up its Grammar entry and tests
 * the argument forms, so Execute can convert arguments without checking them again. RunGame calls
 * BeforeFrame ahead of a frame; it executes commands until one has to wait, and that wait is
 * tested again on the next call. Run-time failures go through Fail, which fills error_ and ends
 * the run, while quit ends it without an error.
 */
#include "platform/ScriptRunner.h"

#include "platform/Engine.h"
#include "platform/FileSystem.h"
#include "platform/Log.h"
#include "platform/Presenter.h"

#include <charconv>
#include <cmath>
#include <map>
#include <sstream>

namespace Platform {

namespace {
struct Token {
    std::string text;
    size_t begin; // position in the line where the token starts
};

// Splits at blanks and tabs. A quote opens a quoted token only at the token's start; inside a bare
// word it is an ordinary character. An empty pair of quotes still yields a token, so an empty
// argument can be written.
bool Tokenize(const std::string& line, std::vector<Token>* out, std::string* error) {
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        Token t{{}, i};
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                // A backslash takes the next character literally, which is how a quote gets into
                // quoted text. As the last character of the line it has nothing to escape and
                // counts as text.
                if (line[i] == '\\' && i + 1 < line.size()) {
                    t.text += line[i + 1];
                    i += 2;
                } else if (line[i] == '"') {
                    ++i;
                    closed = true;
                    break;
                } else {
                    t.text += line[i++];
                }
            }
            if (!closed) {
                *error = "unclosed double quote";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') t.text += line[i++];
        }
        out->push_back(std::move(t));
    }
    return true;
}

// The carriage return is dropped at the end too, so scripts with Windows line breaks parse the
// same.
std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
    size_t b = 0;
    while (b < s.size() && (s[b] == ' ' || s[b] == '\t')) ++b;
    return s.substr(b);
}

struct Syntax {
    int minArgs, maxArgs;
    // Applies only when more than maxArgs tokens were given; with fewer, the tokens stand as they
    // are, quotes already removed.
    bool restOfLine; // the last argument takes the rest of the line
};
const std::map<std::string, Syntax>& Grammar() {
    static const std::map<std::string, Syntax> g{
        {"click", {1, 1, true}},          {"press", {1, 1, true}},         {"release", {1, 1, true}},
        {"key", {2, 2, false}},           {"type", {2, 2, true}},          {"wait", {1, 1, false}},
        {"frames", {1, 1, false}},        {"wait-active", {2, 3, false}},  {"expect-text", {2, 2, true}},
        {"expect-active", {2, 2, false}}, {"expect-pref", {2, 2, false}},  {"screenshot", {1, 1, true}},
        {"quit", {0, 0, false}},          {"log", {1, 1, true}},           {"expect-interactable", {2, 2, false}},
        {"expect-file", {2, 2, true}},    {"expect-scene", {1, 2, false}}, {"expect-focus", {1, 1, true}},
    };
    return g;
}

// "Main Menu/Buttons/Start": the names from the top of the object's tree, for messages.
std::string PathOf(const GameObject& o) {
    std::string path = o.name;
    for (const GameObject* p = o.Parent(); p; p = p->Parent()) path = p->name + "/" + path;
    return path;
}

// The whole string must be a finite number of at least 0: "1.5" passes, "1.5s" and "-1" do not.
// out is written even when the result is false.
bool ParseNumber(const std::string& s, double* out) {
    char* end = nullptr;
    *out = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(*out) && *out >= 0;
}

// Accepts a leading minus, so callers that need 0 or more test for it themselves. Trailing text
// and values beyond long long are refused.
bool ParseInt(const std::string& s, long long* out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Leaves out untouched on any other word.
bool ParseBool(const std::string& s, bool* out) {
    if (s == "true")
        *out = true;
    else if (s == "false")
        *out = false;
    else
        return false;
    return true;
}
} // namespace

bool ScriptRunner::Load(const std::filesystem::path& file, std::string* error) {
    std::string why;
    auto text = FileSystem::ReadWholeFile(file, &why);
    if (!text) {
        *error = file.string() + ": cannot read script: " + why;
        return false;
    }
    return Parse(*text, file.string(), error);
}

// Stops at the first bad line and reports it as file, line number, reason and text. The file name
// is kept for later messages and for finding expect-file's expected file.
bool ScriptRunner::Parse(const std::string& text, const std::string& fileName, std::string* error) {
    file_ = fileName;
    commands_.clear();
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        // Blank and comment lines count too, so the numbers in messages match the file.
        ++lineNo;
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#') continue;
        std::vector<Token> tokens;
        std::string why;
        auto fail = [&](const std::string& reason) {
            *error = file_ + ":" + std::to_string(lineNo) + ": " + reason + ": " + line;
            return false;
        };
        if (!Tokenize(line, &tokens, &why)) return fail(why);
        // The trimmed line is not empty, so there is at least one token.
        const auto it = Grammar().find(tokens[0].text);
        if (it == Grammar().end()) return fail("unknown command \"" + tokens[0].text + "\"");
        const Syntax& syn = it->second;
        Command c{lineNo, tokens[0].text, {}};
        const int given = int(tokens.size()) - 1;
        // Lets paths and texts with blanks go unquoted. "click Main Menu/Start" has two tokens
        // after the name where one is allowed, so the argument is cut from position 6 of the line:
        // "Main Menu/Start". The cut is raw text, so quotes and backslashes in it stay as written.
        if (syn.restOfLine && given > syn.maxArgs) {
            for (int i = 1; i < syn.maxArgs; ++i) c.args.push_back(tokens[size_t(i)].text);
            c.args.push_back(Trim(line.substr(tokens[size_t(syn.maxArgs)].begin)));
        } else {
            for (int i = 1; i <= given; ++i) c.args.push_back(tokens[size_t(i)].text);
        }
        // Counted after the joining above, so a rest-of-line command can only fail here by having
        // too few arguments.
        const int n = int(c.args.size());
        if (n < syn.minArgs || n > syn.maxArgs)
            return fail("\"" + c.name + "\" takes " + std::to_string(syn.minArgs) +
                        (syn.maxArgs != syn.minArgs ? " to " + std::to_string(syn.maxArgs) : "") +
                        " argument(s), got " + std::to_string(n));
        // Check argument forms now, so that a typo fails before the game runs.
        double d;
        long long ll;
        bool b;
        if (c.name == "key" && (c.args[1] != "down" && c.args[1] != "up"))
            return fail("key state must be \"down\" or \"up\"");
        if (c.name == "key" && !Bindings::IsKnownKey(c.args[0])) return fail("unknown key \"" + c.args[0] + "\"");
        if (c.name == "wait" && !ParseNumber(c.args[0], &d)) return fail("wait needs a number of seconds");
        if (c.name == "frames" && (!ParseInt(c.args[0], &ll) || ll < 0)) return fail("frames needs a whole number");
        if ((c.name == "expect-active" || c.name == "wait-active") && !ParseBool(c.args[1], &b))
            return fail("state must be \"true\" or \"false\"");
        if (c.name == "wait-active" && n == 3 && !ParseNumber(c.args[2], &d)) return fail("timeout must be seconds");
        // Unlike frames and expect-scene, a negative number is allowed here.
        if (c.name == "expect-pref" && !ParseInt(c.args[1], &ll)) return fail("expect-pref needs a whole number");
        if (c.name == "expect-interactable" && !ParseBool(c.args[1], &b))
            return fail("state must be \"true\" or \"false\"");
        if (c.name == "expect-scene")
            for (const std::string& a : c.args)
                if (!ParseInt(a, &ll) || ll < 0) return fail("expect-scene needs scene numbers");
        // A file of the data folder by its plain name: nothing outside the folder can be named.
        if (c.name == "expect-file" &&
            (c.args[0].find('/') != std::string::npos || c.args[0].find('\\') != std::string::npos ||
             c.args[0].empty() || c.args[0][0] == '.'))
            return fail("expect-file takes a plain file name of the data folder");
        commands_.push_back(std::move(c));
    }
    next_ = 0;
    error_.clear();
    return true;
}

// Returns false in every case, so Execute can record the failure and stop in one return statement.
bool ScriptRunner::Fail(const Command& c, const std::string& what) {
    error_ = file_ + ":" + std::to_string(c.line) + ": " + c.name + ": " + what;
    return false;
}

// True while the current wait still holds. False means it is over or has failed, so the caller has
// to ask Failed() afterwards. waitCommand_ points into commands_, which must not change during a
// wait.
bool ScriptRunner::Waiting(Engine& engine) {
    const Command& c = *waitCommand_;
    // With "frames 2" the calls leave 1, 0 and -1: the first two let a frame run, the third goes
    // on with the script. "frames 0" lets none run.
    if (c.name == "frames") return --waitFramesLeft_ >= 0;
    // waitSecondsLeft_ holds the end time, not a remainder. The small margin keeps rounding in the
    // summed time from costing one more frame.
    if (c.name == "wait") return engine.time().realtime < waitSecondsLeft_ - 1e-9;
    // wait-active
    GameObject* o = Ui::FindByPath(engine.ActiveScene(), c.args[0]);
    bool want = false;
    ParseBool(c.args[1], &want);
    // Tested before the timeout, so a state reached just at the limit still counts. A missing
    // object is not taken as inactive: waiting for "false" also needs the object to exist.
    if (o && o->ActiveInHierarchy() == want) return false;
    if (engine.time().realtime >= waitTimeout_) {
        waiting_ = false;
        Fail(c, "\"" + c.args[0] + "\" did not become " + (want ? "active" : "inactive") + " in time");
        return false;
    }
    return true;
}

// Returns false when the run should stop, by failure or quit, and true when a frame should run. No
// frame runs between two commands unless a wait stands between them, so a check of what a click
// causes needs a wait before it.
bool ScriptRunner::BeforeFrame(Engine& engine, Presenter* presenter) {
    if (Failed() || quit_) return false;
    if (waiting_) {
        if (Waiting(engine)) return true;
        waiting_ = false;
        if (Failed()) return false;
    }
    while (next_ < commands_.size()) {
        // Moved on before executing, so a wait resumes with the following command and does not
        // start itself again.
        const Command& c = commands_[next_++];
        if (!Execute(c, engine, presenter)) return false;
        // Tested at once, so a wait that is already fulfilled costs no frame.
        if (waiting_) {
            if (Waiting(engine)) return true;
            waiting_ = false;
            if (Failed()) return false;
        }
    }
    // Also reached once the commands are used up; RunGame then decides whether the run goes on.
    return true;
}

// False means failure or quit; only a failure leaves an error behind. The wait commands merely
// note what to wait for, and BeforeFrame does the testing.
bool ScriptRunner::Execute(const Command& c, Engine& engine, Presenter* presenter) {
    Scene& scene = engine.ActiveScene();
    // Records the failure itself when nothing is found, so callers just return false.
    auto widget = [&](const std::string& path) -> GameObject* {
        GameObject* o = Ui::FindByPath(scene, path);
        if (!o) Fail(c, "no UI object at \"" + path + "\"");
        return o;
    };
    using K = InputEvent::Kind;
    if (c.name == "click" || c.name == "press" || c.name == "release") {
        GameObject* o = widget(c.args[0]);
        if (!o) return false;
        if (!o->ActiveInHierarchy()) return Fail(c, "\"" + c.args[0] + "\" is not shown");
        InputEvent e;
        e.kind = c.name == "click" ? K::WidgetClick : c.name == "press" ? K::WidgetPress : K::WidgetRelease;
        // The event carries the path, not the object found here; the lookup above only makes a
        // wrong or hidden target fail at this script line.
        e.path = c.args[0];
        e.time = engine.time().realtime;
        engine.input().Push(e);
    } else if (c.name == "key") {
        InputEvent e;
        e.kind = c.args[1] == "down" ? K::KeyDown : K::KeyUp;
        e.path = c.args[0];
        e.time = engine.time().realtime;
        engine.input().Push(e);
    } else if (c.name == "type") {
        GameObject* o = widget(c.args[0]);
        if (!o) return false;
        if (!o->GetComponent<InputField>() && !o->GetComponent<Dropdown>() && !o->GetComponent<Slider>())
            return Fail(c, "\"" + c.args[0] + "\" is not a text field, a drop-down or a slider");
        InputEvent e;
        e.kind = K::TypeInto;
        e.path = c.args[0];
        e.text = c.args[1];
        engine.input().Push(e);
    } else if (c.name == "wait") {
        waiting_ = true;
        waitCommand_ = &c;
        // At a realtime of 12.5, "wait 2" ends at 14.5.
        waitSecondsLeft_ = engine.time().realtime + std::strtod(c.args[0].c_str(), nullptr);
    } else if (c.name == "frames") {
        waiting_ = true;
        waitCommand_ = &c;
        waitFramesLeft_ = std::strtoll(c.args[0].c_str(), nullptr, 10);
    } else if (c.name == "wait-active") {
        waiting_ = true;
        waitCommand_ = &c;
        // Without a third argument the limit is 10 seconds.
        waitTimeout_ = engine.time().realtime + (c.args.size() > 2 ? std::strtod(c.args[2].c_str(), nullptr) : 10.0);
    } else if (c.name == "expect-text") {
        GameObject* o = widget(c.args[0]);
        if (!o) return false;
        std::string seen;
        if (auto* t = o->GetComponent<Text>())
            seen = t->text;
        else if (auto* f = o->GetComponent<InputField>())
            seen = f->text;
        else
            return Fail(c, "\"" + c.args[0] + "\" has no text");
        // Either form may be expected: the text as stored, or the text after StripTags.
        if (seen != c.args[1] && Text::StripTags(seen) != c.args[1])
            return Fail(c, "expected \"" + c.args[1] + "\" but saw \"" + seen + "\"");
    } else if (c.name == "expect-active") {
        // A missing object fails even when "false" is expected.
        GameObject* o = widget(c.args[0]);
        if (!o) return false;
        bool want = false;
        ParseBool(c.args[1], &want);
        if (o->ActiveInHierarchy() != want)
            return Fail(c, std::string("expected ") + (want ? "active" : "inactive") + " but it is " +
                               (want ? "inactive" : "active"));
    } else if (c.name == "expect-pref") {
        const long long want = std::strtoll(c.args[1].c_str(), nullptr, 10);
        // Asked first, so an absent key is reported as such and not compared as a number.
        if (!engine.prefs().HasKey(c.args[0])) return Fail(c, "no stored preference \"" + c.args[0] + "\"");
        const int seen = engine.prefs().GetInt(c.args[0]);
        if (seen != want) return Fail(c, "expected " + std::to_string(want) + " but saw " + std::to_string(seen));
    } else if (c.name == "expect-focus") {
        GameObject* o = widget(c.args[0]);
        if (!o) return false;
        // This runs ahead of the coming frame, so the layout is redone for the current window size
        // before the focus is asked for.
        engine.ui().Layout(scene, engine.WindowWidth(), engine.WindowHeight());
        const GameObject* seen = engine.ui().navigation.Focus(engine.ui(), scene);
        if (seen != o) return Fail(c, "the focus is on \"" + (seen ? PathOf(*seen) : std::string("nothing")) + "\"");
    } else if (c.name == "expect-interactable") {
        GameObject* o = widget(c.args[0]);
        if (!o) return false;
        const auto* s = o->GetComponent<Selectable>();
        if (!s) return Fail(c, "\"" + c.args[0] + "\" is not a button or field");
        bool want = false;
        ParseBool(c.args[1], &want);
        if (s->interactable != want)
            return Fail(c, std::string("expected ") + (want ? "interactable" : "not interactable") + " but it is " +
                               (s->interactable ? "interactable" : "not interactable"));
    } else if (c.name == "expect-file") {
        // The data folder's file against an expected file beside the script (a final line break aside).
        if (engine.DataDir().empty()) return Fail(c, "the run has no data folder");
        // The expected file is looked up from the script's own folder, not the working directory.
        const std::filesystem::path expectedPath = std::filesystem::path(file_).parent_path() / c.args[1];
        std::string why;
        const auto seen = FileSystem::ReadWholeFile(engine.DataDir() / c.args[0], &why);
        if (!seen) return Fail(c, "cannot read " + c.args[0] + ": " + why);
        const auto expected = FileSystem::ReadWholeFile(expectedPath, &why);
        if (!expected) return Fail(c, "cannot read " + expectedPath.string() + ": " + why);
        // Strips all line breaks at the end, not just one; those inside the text still have to
        // match.
        auto chomp = [](std::string t) {
            while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
            return t;
        };
        if (chomp(*seen) != chomp(*expected))
            return Fail(c, c.args[0] + " differs from " + c.args[1] + ":\n  saw      " + chomp(*seen) +
                               "\n  expected " + chomp(*expected));
    } else if (c.name == "expect-scene") {
        const long long low = std::strtoll(c.args[0].c_str(), nullptr, 10);
        // One number stands for a range of itself; "expect-scene 2 4" accepts scenes 2, 3 and 4.
        const long long high = c.args.size() > 1 ? std::strtoll(c.args[1].c_str(), nullptr, 10) : low;
        const int seen = scene.BuildIndex();
        if (seen < low || seen > high)
            return Fail(c, "expected scene " + c.args[0] + (c.args.size() > 1 ? ".." + c.args[1] : "") + " but scene " +
                               std::to_string(seen) + " (\"" + scene.Name() + "\") is loaded");
    } else if (c.name == "screenshot") {
        if (!presenter) {
            // Skipped rather than failed, so the same script also runs headless.
            Log::Line(file_ + ":" + std::to_string(c.line) + ": screenshot: a headless run has no picture; skipped");
        } else {
            std::string why;
            if (!presenter->SaveScreenshot(c.args[0], &why)) return Fail(c, why);
        }
    } else if (c.name == "quit") {
        // No error is set, so RunGame leaves its loop with code 0.
        quit_ = true;
        return false;
    } else if (c.name == "log") {
        Log::Line(c.args[0]);
    }
    return true;
}

} // namespace Platform
