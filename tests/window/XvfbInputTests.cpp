// The real window under an X server, driven by xdotool as a player would drive it: a mouse click
// reaches a button's handler, a key press reaches its action, and losing the focus lets go of a
// held key; typed text reaches a text field and the wheel scrolls a list. Starts an X server of its
// own (Xvfb), else uses $DISPLAY.
#include "WindowTestSupport.h"
#include "data/GameActions.h"
#include "platform/Scene.h"
#include "platform/sdl/SdlBackend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

using namespace Platform;
using Korvane::Velotrix::GameAction;

// The game's actions and default keys, as the program registers them at start-up.
static const bool kGameActions = (GameAction::Register(), true);
using namespace WindowTest;

namespace {

class XvfbInput : public ::testing::Test {
protected:
    void SetUp() override {
        if (Shell("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
        // Its own X server: other window tests' windows would take its clicks and its focus.
        if (!EnsurePrivateXDisplay()) GTEST_SKIP() << "no X display and no Xvfb to start one";
        setenv("SDL_VIDEODRIVER", "x11", 1);
        engine_ = std::make_unique<Engine>(EngineConfig{});
        engine_->SetSceneNames({"Input"});
        engine_->SetSceneBuilder([this](Scene& scene) {
            GameObject* canvas = AddCanvas(scene);
            GameObject* button = AddWidget(canvas, "Start", 400, 300, 240, 90);
            button->AddComponent<Image>();
            button_ = button->AddComponent<Button>();
            GameObject* field = AddWidget(canvas, "Name", 400, 420, 300, 60);
            field->AddComponent<Image>();
            field_ = field->AddComponent<InputField>();
            GameObject* list = AddWidget(canvas, "List", 800, 100, 200, 200);
            list->AddComponent<Image>();
            scroll_ = list->AddComponent<ScrollRect>();
            GameObject* content = AddWidget(list, "Content", 0, 0, 200, 1000);
            scroll_->content = content->GetComponent<RectTransform>();
            return true;
        });
        ASSERT_TRUE(engine_->LoadFirstScene(0));
        button_->onClick.AddListener([this] { ++clicks_; });
        engine_->input().AddActionListener([this](Action a, bool down) {
            if (a == GameAction::Gas) gasChanges_.push_back(down);
        });
        title_ = "Velotrix input test " + std::to_string(getpid());
        SdlOptions options;
        options.title = title_;
        options.audio = false;
        options.vsync = false;
        std::string error;
        backend_ = SdlBackend::Create(*engine_, options, &error);
        ASSERT_TRUE(backend_) << error;
        ASSERT_TRUE(Frames(3));
        window_ = Shell("xdotool search --sync --name '" + title_ + "' | head -n 1");
        ASSERT_FALSE(window_.empty()) << "the window did not appear";
    }
    void TearDown() override {
        Shell("xdotool keyup w 2>/dev/null");
        backend_.reset();
        engine_.reset();
    }
    // Moves the pointer to the centre of a widget and clicks there.
    void ClickOn(const Component& widget) {
        const Rect r = widget.gameObject().GetComponent<RectTransform>()->screenRect;
        Shell("xdotool mousemove --window " + window_ + " " + std::to_string(int(r.x + r.w / 2)) + " " +
              std::to_string(int(r.y + r.h / 2)) + " click 1");
    }
    bool Frames(int n) {
        for (int i = 0; i < n; ++i)
            if (!backend_->Frame()) return false;
        return true;
    }
    // Runs frames until the condition holds, for at most five seconds of real time.
    bool FramesUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            if (!backend_->Frame()) return false;
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    std::unique_ptr<Engine> engine_;
    std::unique_ptr<SdlBackend> backend_;
    Button* button_ = nullptr;
    InputField* field_ = nullptr;
    ScrollRect* scroll_ = nullptr;
    int clicks_ = 0;
    std::vector<bool> gasChanges_;
    std::string title_, window_;
};

// One test on purpose: tests run in parallel, and two windows of this kind on one X server would
// take each other's clicks and focus.
TEST_F(XvfbInput, ClicksTypingWheelKeysAndFocusLossReachTheGame) {
    // A click on the button reaches its handler; one beside it does not.
    ASSERT_GT(button_->gameObject().GetComponent<RectTransform>()->screenRect.w, 0);
    Shell("xdotool mousemove --window " + window_ + " 20 20 click 1");
    Frames(10);
    EXPECT_EQ(clicks_, 0);
    ClickOn(*button_);
    EXPECT_TRUE(FramesUntil([&] { return clicks_ == 1; })) << "clicks: " << clicks_;

    // The text field takes typed text once clicked, and Backspace takes the last character off.
    Shell("xdotool windowfocus --sync " + window_ + " 2>/dev/null");
    ClickOn(*field_);
    ASSERT_TRUE(FramesUntil([&] { return field_->focused; })) << "the field did not take the focus";
    Shell("xdotool type --delay 20 'Awe 7x'");
    Shell("xdotool key BackSpace");
    EXPECT_TRUE(FramesUntil([&] { return field_->text == "Awe 7"; })) << "typed: \"" << field_->text << "\"";
    EXPECT_FALSE(engine_->input().IsHeld(GameAction::Back)) << "Backspace while typing is no Back";
    EXPECT_TRUE(gasChanges_.empty()) << "the W typed into the field worked the gas";
    // Ctrl+A selects the whole text for the next typing to replace; what runs past the limit is refused.
    field_->characterLimit = 8;
    Shell("xdotool key ctrl+a");
    EXPECT_TRUE(FramesUntil([&] { return field_->allSelected; })) << "Ctrl+A selected nothing";
    Shell("xdotool type --delay 20 'Ace Drive'");
    EXPECT_TRUE(FramesUntil([&] { return field_->text == "Ace Driv"; })) << "typed: \"" << field_->text << "\"";
    Shell("xdotool key Return");
    EXPECT_TRUE(FramesUntil([&] { return !field_->focused; })) << "Return did not end the editing";

    // The wheel scrolls the view under the pointer; downwards shows what lies further on.
    const Rect lr = scroll_->gameObject().GetComponent<RectTransform>()->screenRect;
    Shell("xdotool mousemove --window " + window_ + " " + std::to_string(int(lr.x + lr.w / 2)) + " " +
          std::to_string(int(lr.y + lr.h / 2)) + " click 5 click 5");
    EXPECT_TRUE(FramesUntil([&] { return scroll_->scrollPosition.y > 0; })) << "the wheel did not scroll";
    Shell("xdotool click 4 click 4 click 4");
    EXPECT_TRUE(FramesUntil([&] { return scroll_->scrollPosition.y == 0; })) << "the wheel did not scroll back";

    // Alt+Enter goes to whoever owns the window-mode setting, and is no key press of its own.
    Shell("xdotool windowfocus --sync " + window_ + " 2>/dev/null");
    int toggles = 0;
    Platform::Subscription toggle = engine_->display().onToggleWindowMode.Subscribe([&] { ++toggles; });
    Shell("xdotool key alt+Return");
    EXPECT_TRUE(FramesUntil([&] { return toggles == 1; })) << "Alt+Enter did not switch the window mode";
    EXPECT_FALSE(engine_->input().IsHeld(GameAction::Confirm));
    Shell("xdotool key F11"); // as desktop games have it
    EXPECT_TRUE(FramesUntil([&] { return toggles == 2; })) << "F11 did not switch the window mode";
    toggle.Reset();

    // F12 writes a PNG of the window into Velotrix/ in the Pictures folder that user-dirs.dirs names.
    const std::filesystem::path home = TempFolder("screenshot-home");
    std::filesystem::create_directories(home / "config");
    std::ofstream(home / "config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                  << "XDG_PICTURES_DIR=\"" << (home / "Bilder").string() << "\"\n";
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    Shell("xdotool key F12");
    const auto shot = [&] {
        std::error_code ec;
        for (const auto& f : std::filesystem::directory_iterator(home / "Bilder/Velotrix", ec))
            if (f.path().extension() == ".png") return f.path();
        return std::filesystem::path();
    };
    EXPECT_TRUE(FramesUntil([&] { return !shot().empty(); })) << "F12 wrote no screenshot";
    unsetenv("XDG_CONFIG_HOME");
    if (!shot().empty()) {
        std::ifstream png(shot(), std::ios::binary);
        unsigned char head[24] = {};
        png.read(reinterpret_cast<char*>(head), 24);
        const auto be32 = [&](int at) {
            return int(head[at]) << 24 | int(head[at + 1]) << 16 | int(head[at + 2]) << 8 | int(head[at + 3]);
        };
        EXPECT_EQ(be32(16), backend_->Width());
        EXPECT_EQ(be32(20), backend_->Height());
        EXPECT_EQ(shot().filename().string().rfind("Velotrix_", 0), 0u) << shot();
    }
    std::error_code ec;
    std::filesystem::remove_all(home, ec);

    // W is bound to gas by its position on the keyboard.
    Shell("xdotool keydown w");
    ASSERT_TRUE(FramesUntil([&] { return engine_->input().IsHeld(GameAction::Gas); })) << "W did not reach gas";

    // Another window takes the focus while W is still held down: gas is let go.
    SDL_Window* other = SDL_CreateWindow("Velotrix other window", 0, 0, 200, 100, SDL_WINDOW_SHOWN);
    ASSERT_NE(other, nullptr);
    const std::string otherId = Shell("xdotool search --sync --name 'Velotrix other window' | head -n 1");
    Shell("xdotool windowfocus --sync " + otherId);
    EXPECT_TRUE(FramesUntil([&] { return !engine_->input().IsHeld(GameAction::Gas); })) << "gas is still held";
    EXPECT_EQ(gasChanges_, (std::vector<bool>{true, false}));
    SDL_DestroyWindow(other);

    // Full screen covers the display from its corner, with or without a window manager to put it there.
    DisplayService& display = engine_->display();
    display.SetResolution(display.MainDisplayWidth(), display.MainDisplayHeight(), ScreenMode::ExclusiveFullScreen, 0);
    Frames(3);
    const std::string size =
        std::to_string(display.MainDisplayWidth()) + "x" + std::to_string(display.MainDisplayHeight());
    EXPECT_TRUE(FramesUntil([&] {
        const std::string geometry = Shell("xdotool getwindowgeometry " + window_);
        return geometry.find("Position: 0,0") != std::string::npos && geometry.find(size) != std::string::npos;
    })) << Shell("xdotool getwindowgeometry " + window_);
}

} // namespace
