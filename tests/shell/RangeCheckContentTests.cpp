// The content check reports authored pairs outside the range their MinMaxSliderAttribute allows.
#include "platform/Content.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace Korvane::Velotrix {
void RegisterGameTypes();
}

namespace {

void Write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

TEST(RangeCheck, ContentCheckNamesTheFileAndFieldOfAPairOutOfRange) {
    Korvane::Velotrix::RegisterGameTypes();
    const auto dir = std::filesystem::temp_directory_path() / ("velotrix_range_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    Write(dir / "scenes.json", R"({"scenes": ["Garage"]})");
    Write(dir / "scenes/Garage.json", R"({"objects": [{"name": "UI", "components": [{"type": "UIManager",
        "inGameUI": {"gameUI": {"dashboards": [{"perfectStartRange": [-50, 50]}, {"tachometerLimits": [-200, 100]}]}}}]}]})");
    Write(
        dir / "assets/GameAssets.json",
        R"({"type": "GameAssets", "levels": [{"limits": [0, 100]}, {"limits": [100, 10001]}, {"limits": [0, 10000]}]})");
    std::vector<std::string> got;
    for (const auto& e : Platform::CheckContent(dir)) got.push_back(e.ToString());
    std::filesystem::remove_all(dir);
    EXPECT_EQ(got, (std::vector<std::string>{
                       "scenes/Garage.json: UI.UIManager.inGameUI.gameUI.dashboards[1].tachometerLimits: (-200, 100) "
                       "lies outside the range -180 to 180",
                       "assets/GameAssets.json: levels[1].limits: (100, 10001) lies outside the range 0 to 10000",
                   }));
}

} // namespace
