// Runs the game frame after frame: headless with a fixed frame time and no sleeping, or with a
// window backend's clock, events and drawing. Scripts and frame limits are applied here.
#pragma once
#include <filesystem>
#include <string>

namespace Platform {

class Engine;
class Presenter;
class ScriptRunner;
class InputPlayer;

struct RunOptions {
    long long frames = -1;            // stop after this many frames (-1: no limit)
    std::filesystem::path screenshot; // written after the last frame (window backends)
    double headlessFrameTime = 1.0 / 60.0;
    std::filesystem::path record;  // write the run's input events here at the end
    InputPlayer* replay = nullptr; // push recorded input events before their frames
};

// Returns the process exit code: 0 done, 2 script failure, 1 other failure.
int RunGame(Engine& engine, Presenter* presenter, ScriptRunner* script, const RunOptions& options);

} // namespace Platform
