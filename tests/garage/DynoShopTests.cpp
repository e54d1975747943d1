// The dyno in the upgrade shop: the previewed stage's predicted change is the difference of two
// practice runs of the game (the car as it is and with the stage), shown as "-0.21 s, +6 km/h" with
// a chart of both runs' speed against time; measuring writes nothing and leaves the garage running.
#include "GarageRun.h"

#include <regex>

using namespace Korvane::Velotrix;
using GarageTest::GarageRun;

TEST(DynoShop, PreviewShowsThePredictedChangeOfTwoPracticeRuns) {
    GarageRun run("two_cars.json");
    run.Launch();
    run.Frames(1);
    const std::string save = run.SaveFile();
    MenuManager* menu = run.Menu();
    menu->OpenMenu("upgrade");
    menu->ChooseUpgrade("engine", true);
    run.Frames(1);
    const UpgradeMenu& page = run.Ui().menuUI.upgradeMenu;
    ASSERT_TRUE(page.dynoPanel && page.dynoPanel->ActiveInHierarchy());

    // The same two runs, measured here.
    ValuesToSave now = menu->gameAssets->valuesToSave;
    ValuesToSave staged = now;
    staged.installedUpgrades["hatchbackengineStage"] = now.installedUpgrades["hatchbackengineStage"] + 1;
    const std::map<std::string, int> settings = run.engine->prefs().Values();
    const Dyno::Run a = Dyno::PracticeRun(run.content, now, 0, Dyno::kSeed, &settings);
    const Dyno::Run b = Dyno::PracticeRun(run.content, staged, 0, Dyno::kSeed, &settings);
    ASSERT_TRUE(a.finished && b.finished);
    EXPECT_LT(b.time, a.time) << "an engine stage makes the car quicker";
    char expected[64];
    std::snprintf(expected, sizeof expected, "%+.2f s, %+ld km/h", double(b.time) - a.time,
                  std::lround(double(b.trap) - a.trap));
    EXPECT_EQ(page.dynoPrediction->text, expected);
    EXPECT_TRUE(std::regex_match(page.dynoPrediction->text, std::regex(R"(-\d+\.\d\d s, [+-]\d+ km/h)")));
    EXPECT_EQ(page.dynoChart->ChildCount(), 2u * 76u);
    EXPECT_EQ(page.dynoTimeMax->text, std::to_string(int(std::ceil(a.speeds.back().time))) + " s");

    // Nothing written, and the garage goes on: the next kind is measured too.
    EXPECT_EQ(run.SaveFile(), save);
    EXPECT_EQ(&Platform::Engine::Get(), run.engine.get());
    menu->ChooseUpgrade("turbo", true);
    run.Frames(2);
    EXPECT_EQ(page.dynoChart->ChildCount(), 2u * 76u);
    EXPECT_EQ(run.SaveFile(), save);
}
