// Whole races through the real race scenes and the shipped UI template, played by the scripts in
// tests/scripts as a player plays them; the save file afterwards must equal the expected file.
#include "platform/RunLoop.h"
#include "platform/ScriptRunner.h"
#include "race/GameManager.h"
#include "RaceHarness.h"

#include <gtest/gtest.h>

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
    ASSERT_TRUE(script.Load(std::string(VELOTRIX_TEST_DIR "/scripts/") + c.script, &error)) << error;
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
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
