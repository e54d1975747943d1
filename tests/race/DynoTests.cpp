// The dyno's prediction is a practice run of the game itself: its finish time is what the same run
// shows when its input journal is played back through the program (velotrix --replay) from launch
// on the same save file and seed, to the millisecond; and a stage that adds power predicts a faster
// run than the car without it.
#include "RunCommand.h"

#include "data/GameHelper.h"
#include "race/Dyno.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace Korvane::Velotrix {
void RegisterGameTypes();
}

using namespace Korvane::Velotrix;
namespace fs = std::filesystem;

namespace {

// The first car of the shop, bought and selected, with its engine at stage engine (-1: stock).
ValuesToSave Hatchback(int engine) {
    ValuesToSave v;
    v.ResetAllData();
    v.selectedCar = 0;
    v.purchasedCars = {"hatchback"};
    for (const char* suffix : GameHelper::kStageSuffixes)
        v.installedUpgrades.Set(std::string("hatchback") + suffix, -1);
    v.installedUpgrades.Set(std::string("hatchback") + GameHelper::kStageSuffixes[0], engine);
    return v;
}

std::string Millis(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

TEST(Dyno, PredictionIsThePracticeRunItsJournalReplays) {
    RegisterGameTypes();
    const fs::path root = fs::temp_directory_path() / ("velotrix-dyno-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "data");
    ValuesToSave values = Hatchback(-1);
    const Dyno::Run run = Dyno::PracticeRun(VELOTRIX_CONTENT_DIR, values, 1);
    ASSERT_TRUE(run.finished);
    EXPECT_GT(run.time, 8.0f);
    EXPECT_LT(run.time, 25.0f);
    EXPECT_GT(run.trap, 100.0f);
    ASSERT_GT(run.speeds.size(), 300u);
    EXPECT_GT(run.speeds.back().speed, run.speeds.front().speed);

    std::ofstream(root / "journal.jsonl") << run.journal;
    ASSERT_TRUE(GameAssets::SaveDataToFile(values, root / "data"));
    std::string output;
    const int code =
        RunCommand(std::string(VELOTRIX_BINARY) + " --headless --content " + VELOTRIX_CONTENT_DIR + " --data-dir " +
                       (root / "data").string() + " --seed " + std::to_string(Dyno::kSeed) + " --replay " +
                       (root / "journal.jsonl").string() + " --frames 3000",
                   &output);
    EXPECT_EQ(code, 0) << output;
    const std::string tag = "Practice run: finished in ";
    const size_t at = output.find(tag);
    ASSERT_NE(at, std::string::npos) << output;
    EXPECT_NE(output.find("Garage: starting a practice run on race scene 2"), std::string::npos) << output;
    EXPECT_EQ(Millis(std::stod(output.substr(at + tag.size()))), Millis(run.time));

    const Dyno::Run tuned = Dyno::PracticeRun(VELOTRIX_CONTENT_DIR, Hatchback(2), 1);
    ASSERT_TRUE(tuned.finished);
    EXPECT_LT(tuned.time, run.time);
    fs::remove_all(root);
}

} // namespace
