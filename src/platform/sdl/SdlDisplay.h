// Display and quality services of the desktop backend. SdlDisplay keeps the policy (mode order,
// which mode a resolution asks for, the windowed size to restore, a window kept inside the usable
// area with its frame) and talks to the window through
// a small DisplayDriver, so tests can run it against a made-up mode list; SdlDisplayDriver is the
// real one over SDL. SdlQuality turns a quality level into render settings the renderer reads.
#pragma once
#include "platform/Display.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

struct SDL_Window;

namespace Platform {

// A rectangle of the screen in pixels.
struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;
};

// The window manager's frame around a window's inside (title bar and borders), in pixels.
struct WindowFrame {
    int top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const WindowFrame&) const = default;
};

// What the display service needs of the window system.
class DisplayDriver {
public:
    virtual ~DisplayDriver() = default;
    // The modes of the main display as the system lists them (any order, repeats allowed).
    virtual std::vector<DisplayMode> SystemModes() const = 0;
    virtual DisplayMode DesktopMode() const = 0;
    // Where a window's inside may lie: the display less its panels and task bars, and less the
    // window's own borders and title bar when the system tells them.
    virtual ScreenArea UsableArea() const = 0;
    // The frame as the window manager last reported it; none before it has framed the window.
    virtual WindowFrame Frame() const = 0;
    virtual void WindowSize(int* w, int* h) const = 0;
    virtual void WindowPosition(int* x, int* y) const = 0; // of the window's inside
    virtual int WindowRefreshRate() const = 0;
    virtual bool SetWindowed(int w, int h) = 0; // leaves full screen, un-maximises, sizes, centres in the usable area
    virtual bool SetMaximized() = 0;
    virtual bool SetFullScreenDesktop() = 0;
    virtual bool SetFullScreenExclusive(const DisplayMode& mode) = 0;
};

class SdlDisplayDriver final : public DisplayDriver {
public:
    explicit SdlDisplayDriver(SDL_Window* window) : window_(window) {}
    std::vector<DisplayMode> SystemModes() const override;
    DisplayMode DesktopMode() const override;
    ScreenArea UsableArea() const override;
    WindowFrame Frame() const override;
    void WindowSize(int* w, int* h) const override;
    void WindowPosition(int* x, int* y) const override;
    int WindowRefreshRate() const override;
    bool SetWindowed(int w, int h) override;
    bool SetMaximized() override;
    bool SetFullScreenDesktop() override;
    bool SetFullScreenExclusive(const DisplayMode& mode) override;

private:
    SDL_Window* window_;
};

class SdlDisplay final : public DisplayService {
public:
    // The window starts in startMode; its present size is the windowed size to come back to.
    SdlDisplay(DisplayDriver& driver, ScreenMode startMode = ScreenMode::Windowed);

    // Smallest first (so the last is the largest, the display's native mode), one entry per
    // width × height × refresh rate.
    std::vector<DisplayMode> Modes() const override;
    DisplayMode CurrentResolution() const override;
    ScreenMode CurrentScreenMode() const override { return mode_; }
    void SetScreenMode(ScreenMode mode) override;
    int MainDisplayWidth() const override { return driver_.DesktopMode().width; }
    int MainDisplayHeight() const override { return driver_.DesktopMode().height; }
    void SetResolution(int width, int height, ScreenMode mode, int hz) override;

    // Backend: the player resized the window by hand; that becomes the size to restore.
    void WindowResized(int w, int h);
    // Backend: a window of this size, placed inside the display's usable area (smaller if it must be).
    void OpenWindowed(int w, int h);
    // Backend, once a frame: the window manager frames a window only after it is shown, so a window
    // sized to the usable area before then would reach past it by its title bar. When the frame
    // has changed since the window was placed, a window that no longer fits is fitted again.
    void FrameChanged();
    // The windowed size that leaving full screen restores.
    int WindowedWidth() const { return windowedW_; }
    int WindowedHeight() const { return windowedH_; }
    // The system mode that exclusive full screen would use for a size and refresh rate (0: any):
    // the exact size with the asked (else the highest) rate, else the largest mode that fits.
    DisplayMode PickMode(int width, int height, int hz) const;

private:
    void RememberWindowedSize();
    void ApplyWindowed(int w, int h);
    void ApplyExclusive(const DisplayMode& mode);
    // Puts the window in mode: exclusive at PickMode(width, height, hz), windowed at
    // width x height (kept inside the usable area); the two desktop modes take no size.
    void Apply(ScreenMode mode, int width, int height, int hz);
    DisplayDriver& driver_;
    ScreenMode mode_;
    int windowedW_ = 1280, windowedH_ = 720;
    int askedW_ = 1280, askedH_ = 720; // the windowed size last asked for, before fitting
    WindowFrame frame_;                // the frame the window was last fitted with
    DisplayMode exclusive_;            // the system mode exclusive full screen uses now
};

// What a quality level changes in the picture.
struct RenderSettings {
    int msaaSamples = 4;   // 0, 2 or 4
    float renderScale = 1; // 3D scene resolution relative to the window
    bool shadows = true;
    int shadowMapSize = 2048;
    bool lightPerVertex = false; // light per vertex instead of per pixel (without shadows only)
    bool nearestStretch = false; // a scene drawn smaller is stretched with nearest, not linear, filtering
    bool surfacePictures = true; // tiled pictures (asphalt) are drawn; without, such meshes show their colour
    bool reflections = true;     // glossy paint and glass mirror the scene's sky (its environment map)
};

class SdlQuality final : public QualityService {
public:
    // setSwapInterval switches vertical sync (SDL_GL_SetSwapInterval: 1 on, 0 off, -1 adaptive); false
    // when refused. With allowVSync false frames never wait for the display, whatever is chosen
    // (benchmarks and tests that must not be held to the display's rate).
    explicit SdlQuality(std::function<bool(int)> setSwapInterval = {}, bool allowVSync = true);
    std::vector<std::string> Names() const override;
    int Level() const override { return level_; }
    // Cheap settings (render scale, shadows) change at once; multisampling only with applyExpensive.
    void SetLevel(int level, bool applyExpensiveChanges) override;
    int VSyncCount() const override { return vSync_; }
    void SetVSyncCount(int count) override { vSync_ = std::max(0, count); }
    bool SetVSyncMode(VSyncMode mode) override;
    VSyncMode CurrentVSyncMode() const override { return mode_; }
    // Asks the driver once (the context must be current) whether it takes adaptive vsync.
    void ProbeAdaptive();
    bool HasAdaptiveVSync() const override { return adaptive_; }
    // True when shown frames wait for the display: the loop need not keep the beat itself.
    bool FramesWaitForDisplay() const { return allowVSync_ && mode_ != VSyncMode::Off && !vSyncRefused_; }

    const RenderSettings& Settings() const { return settings_; }
    static RenderSettings ForLevel(int level);
    int StartLevel() const override { return slow_ ? kSlowRendererStartLevel : -1; }
    // Told once the GL context exists: a renderer known to be slow (software rasterisers) starts,
    // and stays until the player chooses, at the cheapest level: the one that holds 60 frames a
    // second in a race on two cores (velotrix_frame_bench with LP_NUM_THREADS=2).
    void SetRenderer(const std::string& glRenderer);
    static bool IsSlowRenderer(const std::string& glRenderer);
    static constexpr int kSlowRendererStartLevel = 0; // Very Low
    // True when the last vertical-sync request was refused (the loop then paces itself).
    bool VSyncRefused() const { return vSyncRefused_; }

private:
    std::function<bool(int)> setSwapInterval_;
    bool allowVSync_ = true;
    int level_ = 4;
    int vSync_ = 1;
    VSyncMode mode_ = VSyncMode::On;
    bool adaptive_ = false;
    bool vSyncRefused_ = false;
    bool slow_ = false;
    RenderSettings settings_ = ForLevel(4);
};

} // namespace Platform
