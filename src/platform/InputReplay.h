// Input replays: every input event a run consumed, with the frame that consumed it, written as
// JSON lines; playing the file back pushes each event before its frame, so a headless run with the
// same seed repeats the original exactly.
#pragma once
#include "platform/Input.h"

#include <filesystem>
#include <string>
#include <vector>

namespace Platform {

class Engine;

class InputRecorder {
public:
    // Starts recording the engine's input; Save writes what was seen so far.
    explicit InputRecorder(Engine& engine);
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;
    bool Save(const std::filesystem::path& file, std::string* error) const;
    std::string Text() const;

private:
    Engine& engine_;
    std::vector<std::pair<long long, InputEvent>> events_;
};

class InputPlayer {
public:
    bool Load(const std::filesystem::path& file, std::string* error);
    bool Parse(const std::string& text, const std::string& fileName, std::string* error);
    // Call before each frame: queues the events recorded for the frame about to run.
    void BeforeFrame(Engine& engine);
    bool Finished() const { return next_ >= events_.size(); }

private:
    std::vector<std::pair<long long, InputEvent>> events_;
    size_t next_ = 0;
};

} // namespace Platform
