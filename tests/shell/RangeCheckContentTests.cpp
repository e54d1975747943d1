// The content check reports authored pairs outside the range their MinMaxSliderAttribute allows.
#include "platform/Content.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace Korvane::Velotrix {
// The name and namespace here must match the definition, or the tests fail to link.
void RegisterGameTypes();
}

namespace {

// The parent folders come first because an ofstream creates none. The temporary stream closes at
// the end of its statement, so the text is written out before CheckContent reads the folder.
void Write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

TEST(RangeCheck, ContentCheckNamesTheFileAndFieldOfAPairOutOfRange) {
    Korvane::Velotrix::RegisterGameTypes();
    // The process id keeps test runs going on at the same time apart, and the prefix differs from
    // the other test's.
    const auto dir = std::filesystem::temp_directory_path() / ("velotrix_range_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    Write(dir / "scenes.json", R"({"scenes": ["Garage"]})");
    // Only the second dashboard is at fault: -50 to 50 fits within -180 to 180, while -200 falls
    // below it. Hence the index 1 in the expected path.
    Write(dir / "scenes/Garage.json", R"({"objects": [{"name": "UI", "components": [{"type": "UIManager",
        "inGameUI": {"gameUI": {"dashboards": [{"perfectStartRange": [-50, 50]}, {"tachometerLimits": [-200, 100]}]}}}]}]})");
    // The bounds themselves are allowed: 0 to 10000 passes, and 10001 fails by one.
    Write(
        dir / "assets/GameAssets.json",
        R"({"type": "GameAssets", "levels": [{"limits": [0, 100]}, {"limits": [100, 10001]}, {"limits": [0, 10000]}]})");
    std::vector<std::string> got;
    for (const auto& e : Platform::CheckContent(dir)) got.push_back(e.ToString());
    std::filesystem::remove_all(dir);
    // Comparing the whole list also checks the order, scene before asset, and that the valid pairs
    // add no line.
    EXPECT_EQ(got, (std::vector<std::string>{
                       "scenes/Garage.json: UI.UIManager.inGameUI.gameUI.dashboards[1].tachometerLimits: (-200, 100) "
                       "lies outside the range -180 to 180",
                       "assets/GameAssets.json: levels[1].limits: (100, 10001) lies outside the range 0 to 10000",
                   }));
}

// Prices and rewards below 0, and reward tables whose one race would pay beyond 32 bits, are refused
// with file and field (the garage's lists are the ones the game uses: they replace the catalogue's).
TEST(RangeCheck, ContentCheckRefusesNegativePricesAndRewardsThatCouldOverflow) {
    Korvane::Velotrix::RegisterGameTypes();
    const auto dir = std::filesystem::temp_directory_path() / ("velotrix_money_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    Write(dir / "scenes.json", R"({"scenes": ["Garage"]})");
    // The winRace and goodStart scores add up to 2147483648, one more than a signed 32-bit int
    // holds. The money total of 3000000000 is 300000 times 10000, so the distance bonus counts
    // 10000 times and the negative loseRace takes nothing off.
    Write(dir / "scenes/Garage.json", R"({"objects": [{"name": "M", "components": [{"type": "MenuManager",
        "cars": [{"price": 100}, {"price": -5}],
        "upgradeParameters": {"engineUpgrades": [{"price": 10}, {"price": -1}]},
        "scoreValues": {"winRace": 2147483647, "goodStart": 1},
        "moneyValues": {"loseRace": -20, "distanceBonus": 300000}}]}]})");
    std::vector<std::string> got;
    for (const auto& e : Platform::CheckContent(dir)) got.push_back(e.ToString());
    std::filesystem::remove_all(dir);
    const char* const expected[] = {
        "scenes/Garage.json: M.MenuManager.cars[1].price: a price below 0 (-5)",
        "scenes/Garage.json: M.MenuManager.upgradeParameters.engineUpgrades[1].price: a price below 0 (-1)",
        "scenes/Garage.json: M.MenuManager.scoreValues: one race could pay 2147483648",
        "scenes/Garage.json: M.MenuManager.moneyValues.loseRace: a reward below 0 (-20)",
        "scenes/Garage.json: M.MenuManager.moneyValues: one race could pay 3000000000",
    };
    std::string all;
    for (const auto& line : got) all += line + "\n";
    // Each line is looked for in the joined text, so neither the order nor further errors matter
    // here, unlike in the test above.
    for (const char* line : expected) EXPECT_NE(all.find(line), std::string::npos) << line << "\nin:\n" << all;
}

} // namespace
