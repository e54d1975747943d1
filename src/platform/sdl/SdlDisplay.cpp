#include "platform/sdl/SdlDisplay.h"

#include "platform/Log.h"

#include <SDL.h>

#include <algorithm>
#include <tuple>

namespace Platform {

// --- The SDL driver ---

std::vector<DisplayMode> SdlDisplayDriver::SystemModes() const {
    std::vector<DisplayMode> out;
    const int display = window_ ? std::max(0, SDL_GetWindowDisplayIndex(window_)) : 0;
    const int n = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < n; ++i) {
        SDL_DisplayMode m{};
        // Some drivers (offscreen) list a mode of no size; it is no mode a window can take.
        if (SDL_GetDisplayMode(display, i, &m) == 0 && m.w > 0 && m.h > 0) out.push_back({m.w, m.h, m.refresh_rate});
    }
    return out;
}

DisplayMode SdlDisplayDriver::DesktopMode() const {
    SDL_DisplayMode m{};
    const int display = window_ ? std::max(0, SDL_GetWindowDisplayIndex(window_)) : 0;
    if (SDL_GetDesktopDisplayMode(display, &m) != 0 || m.w <= 0 || m.h <= 0) {
        // No display size known (offscreen): the window is all there is.
        int w = 1280, h = 720;
        if (window_) SDL_GetWindowSize(window_, &w, &h);
        return {w, h, m.refresh_rate > 0 ? m.refresh_rate : 60};
    }
    return {m.w, m.h, m.refresh_rate};
}

ScreenArea SdlDisplayDriver::UsableArea() const {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::string(driver) == "offscreen") {
        // Its display (1024 x 768) is made up and nobody looks at it: a picture of any size fits.
        constexpr int kNoLimit = 16384;
        return {0, 0, kNoLimit, kNoLimit};
    }
    const int display = window_ ? std::max(0, SDL_GetWindowDisplayIndex(window_)) : 0;
    SDL_Rect r{};
    if (SDL_GetDisplayUsableBounds(display, &r) != 0 || r.w <= 0 || r.h <= 0) {
        const DisplayMode desktop = DesktopMode();
        r = {0, 0, desktop.width, desktop.height};
    }
    ScreenArea area{r.x, r.y, r.w, r.h};
    // Known only once the window manager has framed the window; before that the borders count as none.
    const WindowFrame f = Frame();
    area.x += f.left;
    area.y += f.top;
    area.width = std::max(1, area.width - f.left - f.right);
    area.height = std::max(1, area.height - f.top - f.bottom);
    return area;
}

WindowFrame SdlDisplayDriver::Frame() const {
    // Off screen there is no window manager to ask (SDL would set an error on every call).
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!window_ || (driver && std::string(driver) == "offscreen")) return {};
    WindowFrame f;
    if (SDL_GetWindowBordersSize(window_, &f.top, &f.left, &f.bottom, &f.right) != 0) return {};
    return f;
}

void SdlDisplayDriver::WindowSize(int* w, int* h) const { SDL_GetWindowSize(window_, w, h); }

void SdlDisplayDriver::WindowPosition(int* x, int* y) const { SDL_GetWindowPosition(window_, x, y); }

int SdlDisplayDriver::WindowRefreshRate() const {
    SDL_DisplayMode m{};
    if (SDL_GetWindowDisplayMode(window_, &m) == 0 && m.refresh_rate > 0) return m.refresh_rate;
    return DesktopMode().refreshRate;
}

static bool Report(int result, const char* what) {
    if (result != 0) Log::Warning(std::string("display: ") + what + " failed: " + SDL_GetError());
    return result == 0;
}

bool SdlDisplayDriver::SetWindowed(int w, int h) {
    bool ok = Report(SDL_SetWindowFullscreen(window_, 0), "leaving full screen");
    SDL_RestoreWindow(window_);
    SDL_SetWindowSize(window_, w, h);
    const ScreenArea area = UsableArea();
    SDL_SetWindowPosition(window_, area.x + std::max(0, (area.width - w) / 2),
                          area.y + std::max(0, (area.height - h) / 2));
    return ok;
}

bool SdlDisplayDriver::SetMaximized() {
    bool ok = Report(SDL_SetWindowFullscreen(window_, 0), "leaving full screen");
    SDL_MaximizeWindow(window_);
    return ok;
}

// Without a window manager nobody moves a full-screen window to the display's corner: it would
// stay where the window was (centred), its right and bottom quarters off screen.
static void MoveToDisplayOrigin(SDL_Window* window) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &bounds) == 0)
        SDL_SetWindowPosition(window, bounds.x, bounds.y);
}

bool SdlDisplayDriver::SetFullScreenDesktop() {
    MoveToDisplayOrigin(window_);
    return Report(SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP), "full-screen window");
}

bool SdlDisplayDriver::SetFullScreenExclusive(const DisplayMode& mode) {
    if (mode.width <= 0 || mode.height <= 0) return false;
    SDL_DisplayMode want{};
    want.w = mode.width;
    want.h = mode.height;
    want.refresh_rate = mode.refreshRate;
    SDL_DisplayMode closest{};
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    if (!SDL_GetClosestDisplayMode(display, &want, &closest)) closest = want;
    // Leave full screen first so that SDL applies the new mode rather than keeping the old one.
    SDL_SetWindowFullscreen(window_, 0);
    if (!Report(SDL_SetWindowDisplayMode(window_, &closest), "setting the display mode")) return false;
    SDL_SetWindowSize(window_, closest.w, closest.h);
    MoveToDisplayOrigin(window_);
    return Report(SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN), "exclusive full screen");
}

// --- The display service ---

SdlDisplay::SdlDisplay(DisplayDriver& driver, ScreenMode startMode) : driver_(driver), mode_(startMode) {
    int w = 0, h = 0;
    driver_.WindowSize(&w, &h);
    if (w > 0 && h > 0) {
        windowedW_ = w;
        windowedH_ = h;
    }
}

std::vector<DisplayMode> SdlDisplay::Modes() const {
    auto modes = driver_.SystemModes();
    auto key = [](const DisplayMode& m) { return std::tuple(m.width, m.height, m.refreshRate); };
    std::sort(modes.begin(), modes.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    modes.erase(std::unique(modes.begin(), modes.end()), modes.end());
    return modes;
}

DisplayMode SdlDisplay::CurrentResolution() const {
    DisplayMode m;
    driver_.WindowSize(&m.width, &m.height);
    m.refreshRate = driver_.WindowRefreshRate();
    return m;
}

DisplayMode SdlDisplay::PickMode(int width, int height, int hz) const {
    const auto modes = Modes();
    const DisplayMode* best = nullptr;
    for (const auto& m : modes) {
        if (m.width != width || m.height != height) continue;
        if (hz > 0 && m.refreshRate == hz) return m;
        if (!best || m.refreshRate > best->refreshRate) best = &m; // sorted: the highest rate wins
    }
    if (best) return *best;
    for (const auto& m : modes) // the largest that fits inside the asked size
        if (m.width <= width && m.height <= height) best = &m;
    if (best) return *best;
    if (!modes.empty()) return modes.front();
    return driver_.DesktopMode();
}

void SdlDisplay::RememberWindowedSize() {
    if (mode_ != ScreenMode::Windowed) return;
    int w = 0, h = 0;
    driver_.WindowSize(&w, &h);
    if (w > 0 && h > 0) {
        windowedW_ = w;
        windowedH_ = h;
    }
}

void SdlDisplay::WindowResized(int w, int h) {
    if (mode_ == ScreenMode::Windowed && w > 0 && h > 0) {
        windowedW_ = askedW_ = w;
        windowedH_ = askedH_ = h;
    }
}

void SdlDisplay::OpenWindowed(int w, int h) {
    if (w <= 0 || h <= 0) return;
    ApplyWindowed(w, h);
    mode_ = ScreenMode::Windowed;
}

void SdlDisplay::FrameChanged() {
    const WindowFrame frame = driver_.Frame();
    if (frame == frame_) return;
    frame_ = frame;
    if (mode_ != ScreenMode::Windowed) return;
    int x = 0, y = 0, w = 0, h = 0;
    driver_.WindowPosition(&x, &y);
    driver_.WindowSize(&w, &h);
    const ScreenArea a = driver_.UsableArea();
    const bool fits = x >= a.x && y >= a.y && x + w <= a.x + a.width && y + h <= a.y + a.height;
    if (!fits) ApplyWindowed(askedW_, askedH_); // a window that fits, frame and all, stays where it is
}

// A window never reaches past the usable area, where its title bar or borders would be out of reach.
void SdlDisplay::ApplyWindowed(int w, int h) {
    askedW_ = w;
    askedH_ = h;
    frame_ = driver_.Frame();
    const ScreenArea area = driver_.UsableArea();
    windowedW_ = area.width > 0 ? std::min(w, area.width) : w;
    windowedH_ = area.height > 0 ? std::min(h, area.height) : h;
    driver_.SetWindowed(windowedW_, windowedH_);
}

void SdlDisplay::ApplyExclusive(const DisplayMode& mode) {
    if (mode_ == ScreenMode::ExclusiveFullScreen && mode == exclusive_) return; // already so: no flicker
    if (driver_.SetFullScreenExclusive(mode)) exclusive_ = mode;
}

void SdlDisplay::SetScreenMode(ScreenMode mode) {
    if (mode == mode_) return;
    RememberWindowedSize();
    if (mode == ScreenMode::ExclusiveFullScreen) {
        // The native mode: the window's size may be anything the player dragged it to.
        const DisplayMode desktop = driver_.DesktopMode();
        Apply(mode, desktop.width, desktop.height, desktop.refreshRate);
    } else {
        Apply(mode, windowedW_, windowedH_, 0);
    }
}

void SdlDisplay::SetResolution(int width, int height, ScreenMode mode, int hz) {
    if (width <= 0 || height <= 0) {
        Log::Warning("display: ignoring a request for " + std::to_string(width) + " x " + std::to_string(height));
        return;
    }
    RememberWindowedSize();
    Apply(mode, width, height, hz);
}

void SdlDisplay::Apply(ScreenMode mode, int width, int height, int hz) {
    switch (mode) {
    case ScreenMode::ExclusiveFullScreen:
        ApplyExclusive(PickMode(width, height, hz));
        break;
    case ScreenMode::FullScreenWindow:
        driver_.SetFullScreenDesktop();
        break;
    case ScreenMode::MaximizedWindow:
        driver_.SetMaximized();
        break;
    case ScreenMode::Windowed:
        ApplyWindowed(width, height);
        break;
    }
    mode_ = mode;
}

// --- Quality ---

SdlQuality::SdlQuality(std::function<bool(int)> setSwapInterval, bool allowVSync)
        : setSwapInterval_(std::move(setSwapInterval)), allowVSync_(allowVSync) {}

std::vector<std::string> SdlQuality::Names() const { return {"Very Low", "Low", "Medium", "High", "Ultra"}; }

// Every level draws something the one below it does not (README, quality levels). Software GL
// offers 4 samples or none, so there is no 2-sample step. On a software renderer the cost of a
// frame is its pixels' work, so the two lowest levels light per vertex; the lowest one doubles its
// half-size pixels exactly (nearest filtering) rather than blending them.
RenderSettings SdlQuality::ForLevel(int level) {
    static const RenderSettings table[] = {
        {0, 0.5f, false, 0, true, true, false, false}, // Very Low: half the window's resolution, no shadows,
                                                       // plain road, no reflections
        {0, 0.75f, false, 0, true, false, false},      // Low: three quarters of the resolution, plain road
        {0, 1.0f, true, 512},                          // Medium: full resolution, shadows from a 512 map
        {4, 1.0f, true, 1024},                         // High: 4x multisampling, a 1024 shadow map
        {4, 1.0f, true, 2048},                         // Ultra: a 2048 shadow map (sharper shadow edges)
    };
    return table[std::clamp(level, 0, 4)];
}

void SdlQuality::SetLevel(int level, bool applyExpensiveChanges) {
    level_ = std::clamp(level, 0, int(Names().size()) - 1);
    const RenderSettings next = ForLevel(level_);
    const int samples = settings_.msaaSamples;
    settings_ = next;
    if (!applyExpensiveChanges) settings_.msaaSamples = samples; // multisampling waits for a costly apply
}

bool SdlQuality::IsSlowRenderer(const std::string& glRenderer) {
    // Mesa's software rasterisers and other CPU renderers: every pixel is drawn by the processor.
    static const char* const kSlow[] = {
        "llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SwiftShader", "Microsoft Basic Render"};
    for (const char* name : kSlow)
        if (glRenderer.find(name) != std::string::npos) return true;
    return false;
}

void SdlQuality::SetRenderer(const std::string& glRenderer) {
    slow_ = IsSlowRenderer(glRenderer);
    if (slow_ && level_ > kSlowRendererStartLevel) SetLevel(kSlowRendererStartLevel, true);
}

void SdlQuality::ProbeAdaptive() {
    adaptive_ = setSwapInterval_ && setSwapInterval_(-1);
    SetVSyncMode(mode_); // back to the mode in force
}

bool SdlQuality::SetVSyncMode(VSyncMode mode) {
    if (mode == VSyncMode::Adaptive && !adaptive_) return false;
    mode_ = mode;
    const int interval = !allowVSync_ || mode == VSyncMode::Off ? 0 : mode == VSyncMode::On ? 1 : -1;
    vSyncRefused_ = setSwapInterval_ && !setSwapInterval_(interval);
    return !vSyncRefused_;
}

} // namespace Platform
