// Whole races through the real race scenes and the shipped UI template, played by the scripts in
// tests/race/scripts as a player plays them (on the harness's pinned copy of the content, starting in
// the race scene); the save file afterwards must equal the expected file.
#include "RunCommand.h"

#include "RaceHarness.h"
#include "data/PersonalBests.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "platform/ScriptRunner.h"
#include "race/GameManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace {

struct ScriptedRace {
    const char* name;
    const char* scene;
    const char* script;
    uint64_t seed;
    const char* expectedSave;
};

void PrintTo(const ScriptedRace& c, std::ostream* os) { *os << c.name; }

class RaceScript : public ::testing::TestWithParam<ScriptedRace> {};

// A records file that cannot be read beside the save file: it is moved aside with a line naming it, a
// new one holds the race's best, and the race, its results and its save file are what they always are.
const char kBrokenRecords[] = "{\"bests\": [{\"car\": ";

TEST_P(RaceScript, PlaysFromSceneLoadToResultsAndSavesOnce) {
    const ScriptedRace& c = GetParam();
    RaceTest::RaceSession session(c.name, c.seed, 5, [](RaceTest::RaceFolders& folders) {
        std::ofstream(folders.data / Korvane::Velotrix::PersonalBests::kFileName) << kBrokenRecords;
    });
    Platform::LogCapture log;
    ASSERT_TRUE(session.Start(c.scene));

    Platform::ScriptRunner script;
    std::string error;
    ASSERT_TRUE(script.Load(std::string(VELOTRIX_TEST_DIR "/race/scripts/") + c.script, &error)) << error;
    const int code = Platform::RunGame(session.engine, nullptr, &script, {});
    ASSERT_EQ(code, 0) << script.Error();

    EXPECT_EQ(session.engine.ActiveScene().BuildIndex(), 0) << "the race ends back in scene 0";
    EXPECT_EQ(session.engine.time().timeScale, 1.0f);
    const std::string expected =
        RaceTest::ReadFile(std::string(VELOTRIX_TEST_DIR "/race/fixtures/expected/") + c.expectedSave);
    EXPECT_EQ(RaceTest::ReadFile(session.SaveFile()), expected);
    const std::filesystem::path records = session.folders.data / Korvane::Velotrix::PersonalBests::kFileName;
    EXPECT_EQ(RaceTest::ReadFile(records.string() + ".corrupt-1"), kBrokenRecords);
    EXPECT_TRUE(log.Contains(records.string() + ": cannot read the records")) << log.Text();
    EXPECT_EQ(Korvane::Velotrix::PersonalBests::Load(session.folders.data).Bests().size(), 1u);
}

// Two races with every line of the time slip checked by the script: a slow first run sets the first
// personal best, Restart, and a second run beats it; the records file keeps the faster run and its
// distances, and counts both races.
TEST(RaceSlip, EveryLineOfTheSlipAndABestBeatenAfterARestart) {
    RaceTest::RaceSession session("slip", 3);
    ASSERT_TRUE(session.Start("Race City"));
    Platform::ScriptRunner script;
    std::string error;
    ASSERT_TRUE(script.Load(VELOTRIX_TEST_DIR "/race/scripts/race_city_slip.txt", &error)) << error;
    ASSERT_EQ(Platform::RunGame(session.engine, nullptr, &script, {}), 0) << script.Error();
    const auto records = Korvane::Velotrix::PersonalBests::Load(session.folders.data);
    ASSERT_EQ(records.Bests().size(), 1u);
    const Korvane::Velotrix::PersonalBest& best = records.Bests().front();
    EXPECT_EQ(best.track, "Race City");
    EXPECT_NEAR(best.time, 17.212f, 0.0005f); // the second run's finish on its slip
    EXPECT_GT(best.ghost.size(), 100u);
    EXPECT_GE(best.ghost.back(), 399.0f);
    EXPECT_EQ(records.Totals().races, 2);
    EXPECT_EQ(records.Totals().wins, 0);
}

INSTANTIATE_TEST_SUITE_P(Tracks, RaceScript,
                         ::testing::Values(ScriptedRace{"CityWin", "Race City", "race_city_win.txt", 3,
                                                        "GameData_city_win.json"},
                                           ScriptedRace{"DesertDefeat", "Race Desert", "race_desert_defeat.txt", 5,
                                                        "GameData_desert_defeat.json"}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

} // namespace

namespace {
int RunVelotrix(const std::string& args, std::string* output) {
    return RunCommand(std::string(VELOTRIX_BINARY) + " " + args, output);
}
} // namespace

// The program started straight in a race (no garage before it): the save file's selected car races,
// the timings are the garage's defaults, and the same script gives the same result and save file.
TEST(RaceProgram, SceneOptionStartsARaceFromTheSaveFile) {
    RaceTest::RaceFolders folders("program");
    std::string output;
    const int code = RunVelotrix(
        "--headless --seed 3 --content '" + folders.content.string() + "' --data-dir '" + folders.data.string() +
            "' --scene 'Race City' --script '" VELOTRIX_TEST_DIR "/race/scripts/race_city_win.txt'",
        &output);
    ASSERT_EQ(code, 0) << output;
    EXPECT_EQ(RaceTest::ReadFile(folders.data / "GameData.json"),
              RaceTest::ReadFile(VELOTRIX_TEST_DIR "/race/fixtures/expected/GameData_city_win.json"));
    output.clear();
    EXPECT_EQ(RunVelotrix("--headless --frames 1 --scene Nowhere", &output), 2);
    EXPECT_NE(output.find("--scene Nowhere: no scene of that name"), std::string::npos) << output;
}

// On the shipped content, whose catalogue lists no cars of its own: a player who bought a car in the
// garage can start a race straight from the command line, with the garage's cars and the timings the
// garage stored.
TEST(RaceProgram, SceneOptionRacesTheGaragesCarsOnTheShippedContent) {
    RaceTest::RaceFolders folders("program-shipped");
    std::filesystem::remove_all(folders.data);
    const std::string data = " --data-dir '" + folders.data.string() + "'";
    std::string output;
    ASSERT_EQ(RunVelotrix("--headless --content '" VELOTRIX_CONTENT_DIR "'" + data +
                              " --script '" VELOTRIX_TEST_DIR "/scripts/car_shop.txt'",
                          &output),
              0)
        << output;
    const std::filesystem::path script = folders.root / "race.txt";
    std::ofstream(script) << "wait-active \"Race Screen\" true 5\nframes 1\n"
                             "expect-text \"Race Screen/Countdown\" 03\n"
                             "expect-active \"Race Screen/Dashboard 1/Gas\" true\nquit\n";
    for (const char* scene : {"Race City", "Race Desert"}) {
        output.clear();
        EXPECT_EQ(RunVelotrix("--headless --content '" VELOTRIX_CONTENT_DIR "'" + data + " --scene '" + scene +
                                  "' --script '" + script.string() + "'",
                              &output),
                  0)
            << scene << "\n"
            << output;
        EXPECT_EQ(output.find("cannot start"), std::string::npos) << output;
    }
}
