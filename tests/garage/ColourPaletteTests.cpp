// The colour-blind palette: stored by the settings page's toggle, read back at the next launch (only 1
// means on), and drawn by swapping the meaningful tag colours and the tachometer faces, never by
// changing a text.
#include "GarageRun.h"

#include "data/PreferenceKeys.h"
#include "platform/Preferences.h"
#include "ui/ColourPalette.h"

#include <gtest/gtest.h>

using namespace Korvane::Velotrix;
using GarageTest::GarageRun;

namespace {
std::string FaceFile(GarageRun& run) {
    const Dashboard& d = run.Ui().inGameUI.gameUI.dashboards.at(0);
    return d.tachometerArrow->gameObject().Parent()->GetComponent<Platform::Image>()->sprite->file;
}

Platform::Color FirstTagColour(const std::string& text) {
    for (const auto& run : Platform::Text::ParseColorTags(text, Platform::Color{1, 1, 1, 1}))
        if (run.text == "x") return run.color;
    return {};
}

struct PaletteOff : ::testing::Test {
    ~PaletteOff() override { Platform::Text::SetTagColourSwaps({}); }
};
} // namespace

TEST_F(PaletteOff, TheToggleStoresTheChoiceAndTheNextLaunchDrawsInIt) {
    GarageRun run("rich.json");
    run.Launch();
    EXPECT_EQ(FaceFile(run), "pictures/tacho_dial.png");
    const std::string status = run.Ui().menuUI.selectCarMenu.carStatus->text;
    ASSERT_TRUE(run.Play("palette_on.txt"));
    EXPECT_EQ(FaceFile(run), "pictures/tacho_dial_cb.png");
    run.Launch();
    run.Frames(1);
    EXPECT_EQ(FaceFile(run), "pictures/tacho_dial_cb.png");
    EXPECT_TRUE(Platform::Text::TagColoursSwapped());
    EXPECT_EQ(run.Ui().menuUI.selectCarMenu.carStatus->text, status) << "the texts stay as they are";
    // The requirement colours are drawn as vermillion and bluish green; other tags stay.
    const Platform::Color red = FirstTagColour("<color=red>x</color>");
    const Platform::Color green = FirstTagColour("<color=#00FF21FF>x</color>");
    EXPECT_NEAR(red.r, 0.835f, 0.01f);
    EXPECT_NEAR(red.g, 0.369f, 0.01f);
    EXPECT_NEAR(green.g, 0.62f, 0.01f);
    EXPECT_NEAR(green.b, 0.45f, 0.01f);
    EXPECT_EQ(FirstTagColour("<color=#FFFFFFFF>x</color>"), (Platform::Color{1, 1, 1, 1}));
    // And off again.
    ColourPalette::Toggle(run.Ui());
    EXPECT_EQ(FaceFile(run), "pictures/tacho_dial.png");
    EXPECT_EQ(FirstTagColour("<color=red>x</color>"), (Platform::Color{1, 0, 0, 1}));
}

TEST_F(PaletteOff, OnlyTheValueOneMeansOn) {
    GarageRun run;
    run.Launch();
    const struct {
        int stored;
        bool on;
    } cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}, {250, false}};
    for (const auto& c : cases) {
        run.engine->prefs().SetInt(PreferenceKeys::kColourBlindPalette, c.stored);
        EXPECT_EQ(ColourPalette::Stored(), c.on) << c.stored;
    }
    run.engine->prefs().DeleteAll();
    EXPECT_FALSE(ColourPalette::Stored());
}
