// The settings' controls page and vsync choice from launch, as a player uses them: scripts press keys
// and pad buttons and compare bindings.json; the tests restart the game between scripts, edit the
// file by hand as a player would, and look at what a script cannot see (the log, the vsync applied).
#include "GarageRun.h"

#include "platform/Log.h"
#include "platform/headless/HeadlessDisplay.h"
#include "ui/VSyncSetting.h"

#include <gtest/gtest.h>

#include <fstream>

using GarageTest::GarageRun;
using GarageTest::Read;
using Platform::VSyncMode;

namespace {

std::string Slot(GarageRun& run, const std::string& action, const std::string& slot) {
    Platform::GameObject* o = Platform::Ui::FindByPath(run.engine->ActiveScene(), "Settings/Controls Page/Box/Rows/" +
                                                                                      action + "/" + slot + "/Text");
    return o && o->GetComponent<Platform::Text>() ? o->GetComponent<Platform::Text>()->text : "(none)";
}

void OpenControls(GarageRun& run) {
    Korvane::Velotrix::UIManager& ui = run.Ui();
    run.Menu()->OpenMenu("settings");
    run.engine->ui().Click(&ui.menuUI.settingsMenu.controls.openButton->gameObject());
    run.Frames(1);
}

Platform::HeadlessQuality& Quality(GarageRun& run) {
    return static_cast<Platform::HeadlessQuality&>(run.engine->quality());
}

} // namespace

TEST(ControlsPage, RebindingByKeysAndPadSurvivesARestartAndDefaultsComeBack) {
    GarageRun run;
    run.Launch();
    ASSERT_TRUE(run.Play("controls_by_keys.txt"));
    run.Launch(); // a restart: the engine reads bindings.json again
    ASSERT_TRUE(run.Play("controls_after_restart.txt"));
}

TEST(ControlsPage, AKeyBoundElsewhereAsksToSwap) {
    GarageRun run;
    run.Launch();
    ASSERT_TRUE(run.Play("controls_swap.txt"));
    // An action left without keys stays so after a restart, with nothing to complain about.
    Platform::LogCapture log;
    run.Launch();
    EXPECT_EQ(log.Text().find("bindings.json"), std::string::npos) << log.Text();
    OpenControls(run);
    EXPECT_EQ(Slot(run, "Mute", "Key 1"), "\u2014");
    EXPECT_EQ(Slot(run, "ShiftDown", "Key 2"), "M");
}

// The page reads the file each time it opens: an edit by hand while the game runs shows there, a bad
// entry keeps that action's keys and names itself in the log, every other entry applies.
TEST(ControlsPage, AHandEditShowsOnThePageAndABadEntryKeepsThatActionsKeys) {
    GarageRun run;
    run.Launch();
    std::ofstream(run.data / "bindings.json") << R"({"Gas": ["G", "Pad Y"], "Nitro": ["Spaceship"], "Mute": ["U"]})";
    Platform::LogCapture log;
    OpenControls(run);
    EXPECT_EQ(Slot(run, "Gas", "Key 1"), "G");
    EXPECT_EQ(Slot(run, "Gas", "Key 2"), "\u2014");
    EXPECT_EQ(Slot(run, "Gas", "Pad 1"), "Y");
    EXPECT_EQ(Slot(run, "Nitro", "Key 1"), "Space");
    EXPECT_EQ(Slot(run, "Mute", "Key 1"), "U");
    EXPECT_TRUE(log.Contains("bindings.json: Nitro names the unknown key \"Spaceship\"; keeping its bindings"))
        << log.Text();
    EXPECT_EQ(log.Count(), 1) << log.Text();
}

// A file that does not parse is logged with where it fails and the defaults apply; the page's first
// change keeps the broken file aside instead of writing over it.
TEST(ControlsPage, AFileThatDoesNotParseGivesTheDefaultsAndIsKeptAsideOnTheFirstChange) {
    GarageRun run;
    const std::string broken = "{\"Gas\": [\"G\"],\n \"Nitro\": [\"N\"\n";
    std::ofstream(run.data / "bindings.json") << broken;
    Platform::LogCapture log;
    run.Launch();
    EXPECT_TRUE(log.Contains("bindings.json: input bindings do not parse (parse error at line 3, column 1"))
        << log.Text();
    EXPECT_TRUE(log.Contains("using the default bindings")) << log.Text();
    OpenControls(run);
    EXPECT_EQ(Slot(run, "Gas", "Key 1"), "W");
    run.engine->ui().Click(
        Platform::Ui::FindByPath(run.engine->ActiveScene(), "Settings/Controls Page/Box/Rows/Mute/Key 2"));
    Platform::InputEvent k;
    k.kind = Platform::InputEvent::Kind::KeyDown;
    k.path = "U";
    run.engine->input().Push(k);
    run.Frames(1);
    EXPECT_EQ(Slot(run, "Mute", "Key 2"), "U");
    EXPECT_EQ(Read(run.data / "bindings.json.corrupt-1"), broken);
    EXPECT_NE(Read(run.data / "bindings.json").find("\"Mute\": [\"M\", \"U\"]"), std::string::npos);
}

// The settings' vsync button goes On -> Adaptive -> Off -> On where the driver has adaptive, and On
// <-> Off where it has not; each choice applies at once, is stored, and applies at the next start.
TEST(VSyncChoice, EachChoiceAppliesAtOnceAndAtTheNextStart) {
    GarageRun run;
    run.Launch();
    EXPECT_EQ(Quality(run).vsyncMode, VSyncMode::On) << "on when nothing is stored";
    ASSERT_TRUE(run.Play("vsync.txt"));
    EXPECT_EQ(Quality(run).vsyncMode, VSyncMode::Off);
    run.Launch();
    EXPECT_EQ(Quality(run).vsyncMode, VSyncMode::Off);

    // A driver without adaptive: a stored adaptive applies as on and stays stored; the button skips it.
    // A value the game never writes reads as on, with a line in the log.
    run.engine->prefs().SetInt("VSync", 2);
    Quality(run).adaptive = false;
    Korvane::Velotrix::VSyncSetting::ApplyStored();
    EXPECT_EQ(Quality(run).vsyncMode, VSyncMode::On);
    EXPECT_EQ(run.engine->prefs().GetInt("VSync"), 2);
    run.Menu()->OpenMenu("settings");
    Platform::Button* button = run.Ui().menuUI.settingsMenu.vsyncButton.Get();
    run.engine->ui().Click(&button->gameObject());
    EXPECT_EQ(run.engine->prefs().GetInt("VSync"), 0);
    run.engine->ui().Click(&button->gameObject());
    EXPECT_EQ(run.engine->prefs().GetInt("VSync"), 1);
    run.engine->prefs().SetInt("VSync", 7);
    Platform::LogCapture log;
    Korvane::Velotrix::VSyncSetting::ApplyStored();
    EXPECT_EQ(Quality(run).vsyncMode, VSyncMode::On);
    EXPECT_TRUE(log.Contains("preferences: VSync 7 is no choice")) << log.Text();
}
