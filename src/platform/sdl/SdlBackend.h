// The desktop backend: an SDL2 window with an OpenGL 3.3 core context that shows the engine's
// active scene and its UI, and feeds the engine's input queue from the mouse, keyboard, game
// controllers and window focus. It installs the SDL display and quality services into the engine.
// It is the run loop's Presenter: PollEvents -> engine.RunFrame (Draw from onFrameEnd) -> Present;
// Frame() runs that once on its own for tests and benchmarks. Nothing of the game lives here.
#pragma once
#include "platform/Presenter.h"
#include "platform/sdl/FramePacer.h"
#include "platform/sdl/SdlDisplay.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

struct SDL_Window;
typedef void* SDL_GLContext;
typedef struct _SDL_GameController SDL_GameController;
union SDL_Event;

namespace Platform {

class Engine;
class SceneRenderer;
class UiRenderer;
class TextCache;
class TextureCache;

struct SdlOptions {
    int width = 1280, height = 720;
    std::string title = "Velotrix";
    bool hidden = false; // no visible window (benchmarks)
    bool vsync = true;
    bool audio = true; // open the sound device (OpenAL); off leaves the engine's backend
};

class SdlBackend final : public Presenter {
public:
    // Opens the window and the GL context, finds the font and installs the display and quality
    // services. nullptr (with the reason in error) when any of that fails.
    static std::unique_ptr<SdlBackend> Create(Engine& engine, const SdlOptions& options, std::string* error);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // The Presenter steps work on the engine the backend was made for (the argument is that one).
    // Turns the pending window events into input events on the engine's queue. False once the
    // window was closed (the engine is then asked to quit).
    bool PollEvents(Engine& engine) override;
    // Draws the active scene and then its UI, laid out for the window's size, into the back buffer.
    void Draw(Engine& engine) override;
    // Writes a requested screenshot, shows the frame and, when vertical sync is off, waits so the
    // loop keeps to the target frame rate.
    void Present(Engine& engine) override;
    // Draws the scene as it stands again and writes that picture as a PNG (the back buffer is
    // undefined once a frame was shown, so the last picture is made anew, identically).
    bool SaveScreenshot(const std::filesystem::path& file, std::string* error) override;
    double Now() const override { return Seconds(); }

    // One whole frame: PollEvents, RunFrame with the real time since the last frame, Draw, Present.
    // False when the window was closed or the engine asked to quit.
    bool Frame();
    // Draw on the backend's own engine.
    void Render() { Draw(engine_); }
    // Saves a screenshot of the next frame, just before it is shown.
    void RequestScreenshot(const std::filesystem::path& file) { pendingScreenshot_ = file; }

    SDL_Window* Window() const { return window_; }
    SdlDisplay& Display() { return *display_; }
    SdlQuality& Quality() { return *quality_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Meshes (in the scene, drawn by the camera pass, drawn into the shadow map), UI quads and UI
    // draw calls of the last Render (frame figures).
    size_t LastMeshCount() const;
    size_t LastDrawnMeshCount() const;
    size_t LastShadowMeshCount() const;
    size_t LastTriangleCount() const; // triangles the camera pass drew
    size_t LastQuadCount() const;
    size_t LastUiDrawCount() const;
    // Present keeps to the target frame rate when vertical sync is off; benchmarks turn that off.
    void SetPacing(bool on) { pacing_ = on; }
    const TextCache& Labels() const { return *text_; }
    const TextureCache& Pictures() const { return *textures_; }

private:
    explicit SdlBackend(Engine& engine);
    bool Open(const SdlOptions& options, std::string* error);
    void Handle(const SDL_Event& e);
    void PushKey(const std::string& name, bool down);
    void ReleasePad(int instance);
    void UpdateSize();
    void ToggleWindowMode();
    void Pace();
    double Seconds() const;

    Engine& engine_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::unique_ptr<SdlDisplayDriver> driver_;
    SdlDisplay* display_ = nullptr; // owned by the engine
    SdlQuality* quality_ = nullptr; // owned by the engine
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<TextCache> text_;
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<UiRenderer> ui_;
    std::map<int, SDL_GameController*> pads_;
    std::map<int, std::map<std::string, bool>> padHeld_; // per pad: buttons and triggers held
    std::filesystem::path pendingScreenshot_;
    int width_ = 0, height_ = 0;
    unsigned long long startCounter_ = 0, lastFrameCounter_ = 0;
    FramePacer pacer_;
    bool textInputOn_ = false;
    bool showOnFirstFrame_ = false;
    bool pacing_ = true;
    bool closed_ = false;
};

// False when SDL chose a driver that shows nothing (offscreen, dummy) without being asked for it
// (SDL_VIDEODRIVER): there is no display.
bool SdlDriverWasAsked(const char* driver);

// Reads the bound framebuffer's width × height pixels (rows bottom-up in GL) into a PNG file.
bool SaveFramebufferPng(const std::filesystem::path& file, int width, int height, std::string* error);

} // namespace Platform
