// Whole races through the real race scenes and the shipped UI template, played by the scripts in
// tests/race/scripts as a player plays them (on the harness's pinned copy of the content, starting in
// the race scene); the save file afterwards must equal the expected file.
#include "RunCommand.h"

#include "RaceHarness.h"
#include "platform/RunLoop.h"
#include "platform/ScriptRunner.h"
#include "race/GameManager.h"

#include <gtest/gtest.h>

#include <cstdio>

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

TEST_P(RaceScript, PlaysFromSceneLoadToResultsAndSavesOnce) {
    const ScriptedRace& c = GetParam();
    RaceTest::RaceSession session(c.name, c.seed);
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
