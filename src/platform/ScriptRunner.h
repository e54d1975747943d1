// Scripted input: runs a small line-based script against the real game, one frame at a time.
//   click PATH | press PATH | release PATH        pointer on a widget, PATH from the UI root
//   key NAME down|up                              a key or pad button through the bindings
//   type PATH TEXT                                replaces a text field's text, as typing and Enter
//   wait SECONDS | frames N                       lets the game run
//   wait-active PATH true|false [TIMEOUT]          runs until the object is (in)active, or fails
//   expect-text PATH TEXT | expect-active PATH true|false | expect-pref KEY N
//   expect-interactable PATH true|false           a button's (or field's) interactable flag
//   expect-file NAME EXPECTED                     data folder file NAME equals file EXPECTED (beside the script)
//   expect-scene N [M]                            the loaded scene is number N (or one of N..M)
//   screenshot FILE | quit | log TEXT
// Arguments with spaces go in double quotes; the last argument may also be the rest of the line.
// A bad line or a failed expectation stops the run with the script's line number (exit code 2).
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

class Engine;
class Presenter;

class ScriptRunner {
public:
    struct Command {
        int line = 0;
        std::string name;
        std::vector<std::string> args;
    };

    // Parses the whole script at once, so a bad line is reported before anything runs.
    bool Parse(const std::string& text, const std::string& fileName, std::string* error);
    bool Load(const std::filesystem::path& file, std::string* error);

    // Runs commands up to the next one that lets frames pass. Call once before every frame.
    // Returns false when the script failed (Error() says why) or finished with quit.
    bool BeforeFrame(Engine& engine, Presenter* presenter);
    bool Finished() const { return next_ >= commands_.size() && !waiting_; }
    bool QuitRequested() const { return quit_; }
    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }
    const std::vector<Command>& Commands() const { return commands_; }

private:
    bool Execute(const Command& c, Engine& engine, Presenter* presenter);
    bool Fail(const Command& c, const std::string& what);
    bool Waiting(Engine& engine);

    std::string file_;
    std::vector<Command> commands_;
    size_t next_ = 0;
    std::string error_;
    bool quit_ = false;
    // The wait in progress.
    bool waiting_ = false;
    const Command* waitCommand_ = nullptr;
    double waitSecondsLeft_ = 0;
    long long waitFramesLeft_ = 0;
    double waitTimeout_ = 0;
};

} // namespace Platform
