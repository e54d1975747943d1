// What a window backend gives the run loop: events in, pictures out, a clock and pacing.
// The headless run has none (fixed frame time, no drawing); the SDL backend implements it.
#pragma once
#include <filesystem>
#include <string>

namespace Platform {

class Engine;

class Presenter {
public:
    virtual ~Presenter() = default;
    // Moves pending window events into the engine's input queue; false once the window was closed.
    virtual bool PollEvents(Engine& engine) = 0;
    // Draws the active scene and its UI for the frame just run (called from Engine::onFrameEnd).
    virtual void Draw(Engine& engine) = 0;
    // Shows the drawn picture, then waits as needed to keep to the target frame rate.
    virtual void Present(Engine& engine) = 0;
    // Writes the last drawn picture as a PNG; false with the reason on failure.
    virtual bool SaveScreenshot(const std::filesystem::path& file, std::string* error) = 0;
    // Seconds on a monotonic clock.
    virtual double Now() const = 0;
};

} // namespace Platform
