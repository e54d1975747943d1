#include <epoxy/gl.h>

#include "platform/headless/HeadlessDisplay.h"
#include "platform/sdl/SdlBackend.h"

#include "platform/Engine.h"
#include "platform/FileSystem.h"
#include "platform/Log.h"
#include "platform/sdl/KeyNames.h"
#include "platform/sdl/OpenAlAudio.h"
#include "platform/sdl/PadMappings.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/SdlPresenter.h"
#include "platform/sdl/TextCache.h"
#include "platform/sdl/TextureCache.h"
#include "platform/sdl/UiRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace Platform {

std::unique_ptr<Presenter> CreateSdlPresenter(Engine& engine, std::string* error) {
    return SdlBackend::Create(engine, SdlOptions{}, error);
}

bool SdlDriverWasAsked(const char* driver) {
    const std::string current = driver ? driver : "";
    if (current != "offscreen" && current != "dummy") return true;
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return asked && std::string(asked).find(current) != std::string::npos;
}

// Names the display that could not be opened: the one DISPLAY (or WAYLAND_DISPLAY) names, or none set.
static std::string NoDisplayReason() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (x11 && *x11) return std::string("cannot open display \"") + x11 + "\"";
    if (wayland && *wayland) return std::string("cannot open Wayland display \"") + wayland + "\"";
    return "cannot open a display: DISPLAY is not set";
}

std::unique_ptr<SdlBackend> SdlBackend::Create(Engine& engine, const SdlOptions& options, std::string* error) {
    std::unique_ptr<SdlBackend> b(new SdlBackend(engine));
    if (!b->Open(options, error)) return nullptr;
    return b;
}

SdlBackend::SdlBackend(Engine& engine) : engine_(engine) {}

bool SdlBackend::Open(const SdlOptions& options, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    showFrameFigures_ = engine_.prefs().GetInt(kShowFrameFiguresKey) == 1;
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The click that brings the window to the front also reaches the button under it.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // With no display SDL falls back to drawing off screen: the game would run where nobody sees it.
    // Off-screen drawing is only for a run that asks for it (SDL_VIDEODRIVER=offscreen).
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0)
        return fail(NoDisplayReason() + " (SDL: " + SDL_GetError() + ")");
    if (!SdlDriverWasAsked(SDL_GetCurrentVideoDriver())) return fail(NoDisplayReason());
    // Mappings for pads SDL does not know, from the data folder, before any pad is opened.
    if (!engine_.DataDir().empty())
        if (auto db = FileSystem::ReadWholeFile(engine_.DataDir() / "gamecontrollerdb.txt"))
            AddPadMappings(*db, "gamecontrollerdb.txt");
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0)
        return fail(std::string("SDL_image has no PNG support: ") + IMG_GetError());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // Hidden until the first frame: by then the game has put it in the player's stored window mode
    // and size, so the first thing on screen is the real thing, not a window that changes at once.
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    showOnFirstFrame_ = !options.hidden;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                               options.height, flags);
    if (!window_) return fail(std::string("the window could not be opened: ") + SDL_GetError());
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) return fail(std::string("no OpenGL 3.3 core context: ") + SDL_GetError());
    SDL_GL_MakeCurrent(window_, context_);
    if (epoxy_gl_version() < 33)
        return fail("OpenGL 3.3 is needed, the driver offers " + std::to_string(epoxy_gl_version() / 10) + "." +
                    std::to_string(epoxy_gl_version() % 10));

    text_ = std::make_unique<TextCache>();
    std::string fontError;
    if (!text_->Init(&fontError)) return fail(fontError);
    textures_ = std::make_unique<TextureCache>(engine_.resources().ContentDir());
    scene_ = std::make_unique<SceneRenderer>(*textures_);
    ui_ = std::make_unique<UiRenderer>(*text_, *textures_);
    if (!scene_->Init() || !ui_->Init()) return fail("the shaders could not be built (see the log)");

    driver_ = std::make_unique<SdlDisplayDriver>(window_);
    auto display = std::make_unique<SdlDisplay>(*driver_, ScreenMode::Windowed);
    display_ = display.get();
    display_->OpenWindowed(options.width, options.height);
    engine_.SetDisplay(std::move(display));
    auto quality = std::make_unique<SdlQuality>(
        [](int interval) {
            // Under some X servers (Xvfb) the swap interval cannot be set; the loop then paces itself.
            return SDL_GL_SetSwapInterval(interval) == 0;
        },
        options.vsync);
    quality_ = quality.get();
    quality_->ProbeAdaptive();
    quality_->SetVSyncMode(options.vsync ? VSyncMode::On : VSyncMode::Off);
    if (const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) quality_->SetRenderer(renderer);
    engine_.SetQuality(std::move(quality));
    if (options.audio) engine_.SetAudio(OpenAlAudio::Open());

    SDL_StopTextInput();
    UpdateSize();
    startCounter_ = lastFrameCounter_ = SDL_GetPerformanceCounter();
    return true;
}

SdlBackend::~SdlBackend() {
    // The engine may live on (tests): give it services that do not reach into this window.
    if (Engine::TryGet() == &engine_) {
        if (display_) {
            auto headless = std::make_unique<HeadlessDisplay>();
            headless->current = display_->CurrentResolution();
            engine_.SetDisplay(std::move(headless));
        }
        if (quality_) {
            auto headless = std::make_unique<HeadlessQuality>();
            headless->level = quality_->Level();
            headless->vSync = quality_->VSyncCount();
            headless->vsyncMode = quality_->CurrentVSyncMode();
            engine_.SetQuality(std::move(headless));
        }
    }
    ui_.reset();
    scene_.reset();
    text_.reset();
    textures_.reset();
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    IMG_Quit();
    SDL_Quit();
}

double SdlBackend::Seconds() const {
    return double(SDL_GetPerformanceCounter() - startCounter_) / double(SDL_GetPerformanceFrequency());
}

void SdlBackend::UpdateSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    if (w <= 0 || h <= 0) SDL_GetWindowSize(window_, &w, &h);
    width_ = std::max(1, w);
    height_ = std::max(1, h);
    engine_.SetWindowSize(width_, height_);
}

size_t SdlBackend::LastMeshCount() const { return scene_ ? scene_->LastMeshCount() : 0; }
size_t SdlBackend::LastDrawnMeshCount() const { return scene_ ? scene_->LastDrawnCount() : 0; }
size_t SdlBackend::LastTriangleCount() const { return scene_ ? scene_->LastTriangleCount() : 0; }
size_t SdlBackend::LastShadowMeshCount() const { return scene_ ? scene_->LastShadowDrawnCount() : 0; }
size_t SdlBackend::LastQuadCount() const { return ui_ ? ui_->LastQuadCount() : 0; }
size_t SdlBackend::LastUiDrawCount() const { return ui_ ? ui_->LastDrawCount() : 0; }

bool SdlBackend::PollEvents(Engine&) {
    // Typed text only while a text field has the focus, so keys stay plain keys otherwise.
    const bool wantText = engine_.ui().Focused() != nullptr;
    if (wantText != textInputOn_) {
        wantText ? SDL_StartTextInput() : SDL_StopTextInput();
        textInputOn_ = wantText;
    }
    if (showOnFirstFrame_) {
        showOnFirstFrame_ = false;
        SDL_ShowWindow(window_);
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
    if (display_) display_->FrameChanged(); // the window manager frames a window after it is shown
    if (closed_) engine_.Quit();
    return !closed_;
}

void SdlBackend::PushKey(const std::string& name, bool down) {
    if (name.empty()) return;
    InputEvent ev;
    ev.kind = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    ev.time = Seconds();
    ev.path = name;
    engine_.input().Push(std::move(ev));
}

void SdlBackend::ReleasePad(int instance) {
    for (auto& [name, held] : padHeld_[instance])
        if (held) PushKey(name, false);
    padHeld_.erase(instance);
}

// The left stick pushed past the trigger threshold towards a side is that side's key until it comes
// back inside the release threshold, so the menus' focus ring moves one step a push.
void SdlBackend::StickMoved(int instance, int axis, int value) {
    const bool x = axis == SDL_CONTROLLER_AXIS_LEFTX;
    const char* low = x ? "Pad LeftStickLeft" : "Pad LeftStickUp";
    const char* high = x ? "Pad LeftStickRight" : "Pad LeftStickDown";
    for (const char* name : {low, high}) {
        const int along = name == low ? -value : value;
        bool& held = padHeld_[instance][name];
        if (!held && along > SdlKeys::kTriggerDown) {
            held = true;
            PushKey(name, true);
        } else if (held && along < SdlKeys::kTriggerUp) {
            held = false;
            PushKey(name, false);
        }
    }
}

void SdlBackend::Handle(const SDL_Event& e) {
    // Mouse coordinates are in window units; the layout is in drawable pixels.
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    const float sx = float(width_) / float(std::max(1, ww)), sy = float(height_) / float(std::max(1, wh));
    auto pointer = [&](InputEvent::Kind kind, float x, float y) {
        InputEvent ev;
        ev.kind = kind;
        ev.time = Seconds();
        ev.x = x * sx;
        ev.y = y * sy;
        engine_.input().Push(std::move(ev));
    };
    switch (e.type) {
    case SDL_QUIT:
        closed_ = true;
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            InputEvent ev;
            ev.kind = InputEvent::Kind::FocusLost;
            ev.time = Seconds();
            engine_.input().Push(std::move(ev));
        } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
            UpdateSize();
            int w = 0, h = 0;
            SDL_GetWindowSize(window_, &w, &h);
            display_->WindowResized(w, h);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT)
            pointer(InputEvent::Kind::PointerDown, float(e.button.x), float(e.button.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT)
            pointer(InputEvent::Kind::PointerUp, float(e.button.x), float(e.button.y));
        break;
    case SDL_MOUSEMOTION:
        pointer(InputEvent::Kind::PointerMove, float(e.motion.x), float(e.motion.y));
        break;
    case SDL_MOUSEWHEEL: {
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        InputEvent ev;
        ev.kind = InputEvent::Kind::Scroll;
        ev.time = Seconds();
        ev.x = float(mx) * sx;
        ev.y = float(my) * sy;
        // Wheel up shows what lies above: towards the start of the content.
        ev.amount = -e.wheel.preciseY;
        engine_.input().Push(std::move(ev));
        break;
    }
    case SDL_KEYDOWN: {
        const SDL_Scancode code = e.key.keysym.scancode;
        if (((code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT)) ||
            code == SDL_SCANCODE_F11) {
            if (!e.key.repeat) ToggleWindowMode();
            break;
        }
        if (code == SDL_SCANCODE_F12 || code == SDL_SCANCODE_F3) {
            if (e.key.repeat) break;
            if (code == SDL_SCANCODE_F12)
                TakeScreenshot();
            else
                ToggleFrameFigures();
            break;
        }
        // Held keys repeat only where repetition means something: deleting typed text.
        if (e.key.repeat && code != SDL_SCANCODE_BACKSPACE) break;
        // While a text field takes typing, the keys that type characters are typing, not actions
        // (a W in a nickname is no gas). Their releases still pass, so nothing stays held. Ctrl+A
        // types nothing: it selects the field's text.
        const SDL_Keycode key = SDL_GetKeyFromScancode(code);
        const bool selectAll = code == SDL_SCANCODE_A && (e.key.keysym.mod & KMOD_CTRL);
        if (textInputOn_ && key >= 0x20 && key < 0x7F && !selectAll) break;
        PushKey(SdlKeys::ScancodeName(code), true);
        break;
    }
    case SDL_KEYUP:
        PushKey(SdlKeys::ScancodeName(e.key.keysym.scancode), false);
        break;
    case SDL_TEXTINPUT: {
        InputEvent ev;
        ev.kind = InputEvent::Kind::TextInput;
        ev.time = Seconds();
        ev.text = e.text.text;
        engine_.input().Push(std::move(ev));
        break;
    }
    case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
            const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            if (pads_.count(id)) SDL_GameControllerClose(pads_[id]);
            pads_[id] = pad;
        }
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
            SDL_GameControllerClose(it->second);
            pads_.erase(it);
        }
        ReleasePad(e.cdevice.which); // a pad pulled out while gas was held lets go of it
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const std::string name = SdlKeys::PadButtonName(SDL_GameControllerButton(e.cbutton.button));
        const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        if (name.empty()) break;
        padHeld_[e.cbutton.which][name] = down;
        PushKey(name, down);
        break;
    }
    case SDL_CONTROLLERAXISMOTION: {
        const auto axis = SDL_GameControllerAxis(e.caxis.axis);
        if (axis == SDL_CONTROLLER_AXIS_LEFTX || axis == SDL_CONTROLLER_AXIS_LEFTY) {
            StickMoved(e.caxis.which, axis, e.caxis.value);
            break;
        }
        const std::string name = SdlKeys::PadTriggerName(axis);
        if (name.empty()) break;
        bool& held = padHeld_[e.caxis.which][name];
        if (!held && e.caxis.value > SdlKeys::kTriggerDown) {
            held = true;
            PushKey(name, true);
        } else if (held && e.caxis.value < SdlKeys::kTriggerUp) {
            held = false;
            PushKey(name, false);
        }
        break;
    }
    default:
        break;
    }
}

void SdlBackend::ToggleWindowMode() {
    DisplayService& d = engine_.display();
    if (d.onToggleWindowMode.HasListeners()) {
        d.onToggleWindowMode.Raise();
        return;
    }
    if (d.CurrentScreenMode() == ScreenMode::Windowed)
        d.SetScreenMode(ScreenMode::ExclusiveFullScreen);
    else
        d.SetScreenMode(ScreenMode::Windowed);
}

void SdlBackend::Draw(Engine&) {
    UpdateSize();
    Scene& scene = engine_.ActiveScene();
    scene_->Draw(scene, engine_.time().blend, width_, height_, quality_->Settings());
    engine_.ui().Layout(scene, width_, height_);
    UiRenderer::Overlay overlay;
    if (const GameObject* o = engine_.ui().navigation.Ring(engine_.ui(), scene))
        if (const auto* rt = o->GetComponent<RectTransform>()) overlay.focusRing = rt->screenRect;
    if (showFrameFigures_) overlay.corner = frameFigures_;
    if (Seconds() < noticeUntil_) overlay.notice = notice_;
    ui_->Draw(scene, width_, height_, Seconds(), scene_->Labels(), overlay);
    text_->EndFrame();
}

bool SdlBackend::SaveScreenshot(const std::filesystem::path& file, std::string* error) {
    Draw(engine_);
    glFinish();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    return SaveFramebufferPng(file, width_, height_, error);
}

void SdlBackend::Present(Engine&) {
    const double now = Seconds(); // every loop presents once a frame: the frame figures count here
    CountFrame(now - lastPresent_);
    lastPresent_ = now;
    if (!pendingScreenshot_.empty()) {
        // The picture just drawn, before it is shown.
        std::string error;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        const bool saved = SaveFramebufferPng(pendingScreenshot_, width_, height_, &error);
        if (!saved) Log::Warning("screenshot " + pendingScreenshot_.string() + ": " + error);
        if (noticeScreenshot_) {
            notice_ = saved ? "Screenshot saved: " + pendingScreenshot_.filename().string() : "Screenshot failed";
            noticeUntil_ = Seconds() + 3.0;
            if (saved) Log::Line("screenshot: " + pendingScreenshot_.string());
        }
        noticeScreenshot_ = false;
        pendingScreenshot_.clear();
    }
    SDL_GL_SwapWindow(window_);
    Pace();
}

void SdlBackend::Pace() {
    const bool vsyncOn = quality_->FramesWaitForDisplay();
    const int target = engine_.platform().targetFrameRate;
    // -1 is the platform's default: the desktop keeps to 60 frames a second without vertical sync.
    const int fps = !pacing_ || vsyncOn ? 0 : target > 0 ? target : 60;
    const double due = pacer_.Due(Seconds(), fps);
    // Sleep through most of the wait, then spin the last two milliseconds for an even beat.
    for (double left = due - Seconds(); left > 0; left = due - Seconds())
        if (left > 0.002) SDL_Delay(Uint32((left - 0.002) * 1000.0));
}

// F12: the next frame goes into the screenshot folder under a time-stamped name that is not taken.
void SdlBackend::TakeScreenshot() {
    const std::filesystem::path folder = FileSystem::ScreenshotFolder(engine_.DataDir());
    std::error_code ec;
    if (folder.empty() || (std::filesystem::create_directories(folder, ec), ec)) {
        Log::Warning("screenshot: no folder to write into" +
                     (ec ? " (" + folder.string() + ": " + ec.message() + ")" : ""));
        notice_ = "Screenshot failed";
        noticeUntil_ = Seconds() + 3.0;
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
    std::filesystem::path file = folder / ("Velotrix_" + std::string(stamp) + ".png");
    for (int n = 2; std::filesystem::exists(file, ec); ++n)
        file = folder / ("Velotrix_" + std::string(stamp) + "_" + std::to_string(n) + ".png");
    pendingScreenshot_ = file;
    noticeScreenshot_ = true;
}

// F3: frames per second and the frame time in the corner; the choice is kept in the preferences.
void SdlBackend::ToggleFrameFigures() {
    showFrameFigures_ = !showFrameFigures_;
    engine_.prefs().SetInt(kShowFrameFiguresKey, showFrameFigures_ ? 1 : 0);
}

// The figures are averaged over half a second, so they can be read.
void SdlBackend::CountFrame(double seconds) {
    figureFrames_ += 1;
    figureSeconds_ += seconds;
    if (figureSeconds_ < 0.5) return;
    char text[64];
    std::snprintf(text, sizeof text, "%.0f fps | %.1f ms", double(figureFrames_) / figureSeconds_,
                  1000.0 * figureSeconds_ / double(figureFrames_));
    frameFigures_ = text;
    figureFrames_ = 0;
    figureSeconds_ = 0;
}

bool SdlBackend::Frame() {
    if (!PollEvents(engine_)) return false;
    const Uint64 now = SDL_GetPerformanceCounter();
    const double seconds = double(now - lastFrameCounter_) / double(SDL_GetPerformanceFrequency());
    lastFrameCounter_ = now;
    engine_.RunFrame(seconds);
    Draw(engine_);
    Present(engine_);
    return !engine_.QuitRequested();
}

bool SaveFramebufferPng(const std::filesystem::path& file, int width, int height, std::string* error) {
    if (width <= 0 || height <= 0) {
        if (error) *error = "empty framebuffer";
        return false;
    }
    std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL hands rows bottom-up; PNG wants them top-down. The picture is opaque.
    std::vector<unsigned char> flipped(pixels.size());
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height; ++y) std::copy_n(&pixels[size_t(height - 1 - y) * row], row, &flipped[size_t(y) * row]);
    for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(flipped.data(), width, height, 32, int(row), SDL_PIXELFORMAT_ABGR8888);
    if (!s) {
        if (error) *error = SDL_GetError();
        return false;
    }
    if (file.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    const bool ok = IMG_SavePNG(s, file.string().c_str()) == 0;
    if (!ok && error) *error = IMG_GetError();
    SDL_FreeSurface(s);
    return ok;
}

} // namespace Platform
