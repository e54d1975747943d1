// Runs the settings page script against the shipped content in a headless engine, from the garage's
// first frame as the program starts it, then checks what the display and quality services were asked
// on the way.
#include "RunCommand.h"
#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/RunLoop.h"
#include "platform/ScriptRunner.h"
#include "platform/headless/HeadlessDisplay.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace Korvane::Velotrix {
void RegisterGameTypes();
}

using namespace Korvane::Velotrix;
using Platform::ScreenMode;

TEST(SettingsScript, ChoicesReachTheDisplayQualityAndPreferences) {
    const auto data =
        std::filesystem::temp_directory_path() / ("velotrix-settings-script-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    Platform::Engine engine{Platform::EngineConfig{VELOTRIX_CONTENT_DIR, data, 1}};
    RegisterGameTypes();
    engine.SetSceneNames(Platform::LoadSceneList(engine.resources()));
    ASSERT_TRUE(engine.LoadFirstScene(0));

    Platform::ScriptRunner script;
    std::string error;
    ASSERT_TRUE(script.Load(VELOTRIX_TEST_DIR "/scripts/settings_page.txt", &error)) << error;
    const int code = Platform::RunGame(engine, nullptr, &script, {});
    ASSERT_EQ(code, 0) << script.Error();

    auto& quality = static_cast<Platform::HeadlessQuality&>(engine.quality());
    EXPECT_EQ(quality.level, 1);
    EXPECT_EQ(quality.vSync, 0);
    auto& display = static_cast<Platform::HeadlessDisplay&>(engine.display());
    std::vector<std::string> asked;
    for (const auto& r : display.requests)
        asked.push_back(std::to_string(r.width) + "x" + std::to_string(r.height) + " " +
                        std::to_string(static_cast<int>(r.mode)) + " " + std::to_string(r.hz));
    EXPECT_EQ(asked, (std::vector<std::string>{
                         "1920x1080 0 0", // set-up: the last mode in exclusive full screen
                         "1600x900 0 0",  // resolution entry 1
                         "1600x900 3 0",  // windowed keeps a resolution smaller than the display
                         "1600x900 0 0",  // full screen at the chosen entry
                         "1920x1080 0 0", // entry 2
                         "1600x900 3 0",  // windowed: the last mode smaller than the display
                     }));
    EXPECT_EQ(display.screenMode, ScreenMode::Windowed);
    std::filesystem::remove_all(data);
}

// A data folder carried from a display with one mode to one with many: the program opens at the
// mode the player had (the native one), not at whatever mode sits at the stored position here.
TEST(SettingsScript, ADataFolderFromAOneModeDisplayOpensAtTheSameSizeOnAManyModeDisplay) {
    const auto root = std::filesystem::temp_directory_path() / ("velotrix-carried-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    const std::string data = " --headless --data-dir " + (root / "data").string();
    std::string out;
    ASSERT_EQ(RunCommand(VELOTRIX_BINARY + data + " --frames 2 --display-modes 1920x1080@60", &out), 0) << out;

    const auto script = root / "later.txt";
    std::ofstream(script)
        << "frames 1\n"
           "expect-pref CurrentResolutionButton 4\n"
           "click Main Menu/Buttons/Settings\n"
           "frames 1\n"
           "expect-text \"Settings/Resolutions/Viewport/Content/Resolution Entry 4/Text\" 1920x1080\n";
    const std::string many = "640x480@60,800x600@60,1024x768@60,1280x720@60,1920x1080@60";
    EXPECT_EQ(RunCommand(VELOTRIX_BINARY + data + " --display-modes " + many + " --script " + script.string(), &out), 0)
        << out;
    std::filesystem::remove_all(root);
}
