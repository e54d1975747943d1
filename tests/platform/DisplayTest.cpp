/*
 * Checks the display and the quality settings used when the program runs without a window. Display
 * modes are read from text, changes of resolution are recorded and take effect at once, and the
 * quality level is kept within the list of level names. Each test builds its own object, so no
 * state passes between them.
 */
#include "platform/Display.h"
#include "platform/headless/HeadlessDisplay.h"

#include <gtest/gtest.h>

using namespace Platform;

TEST(DisplayMode, TextForm) {
    EXPECT_EQ((DisplayMode{1280, 720, 60}.ToString()), "1280 x 720 @ 60Hz");
    EXPECT_EQ((DisplayMode{3840, 2160, 144}.ToString()), "3840 x 2160 @ 144Hz");
}

TEST(HeadlessDisplay, ParseModesAcceptsOnlyWellFormedLists) {
    struct Case {
        const char* text;
        std::vector<DisplayMode> modes; // empty: rejected
        const char* errorPart;
    };
    // Entries are counted from 1 in the messages, so "1280x720@60," fails at its empty second
    // entry. Spaces may surround an entry but not stand inside it, and 99999999999 is all digits
    // but too large for a 32-bit integer.
    const Case cases[] = {
        {"1280x720@60,1920x1080@60", {{1280, 720, 60}, {1920, 1080, 60}}, ""},
        {"800x600@75", {{800, 600, 75}}, ""},
        {" 1280x720@60 , 1600x900@60", {{1280, 720, 60}, {1600, 900, 60}}, ""},
        {"", {}, "display mode 1 \"\""},
        {"1280x720", {}, "display mode 1 \"1280x720\""},
        {"1280x720@60,", {}, "display mode 2 \"\""},
        {"1280x720@60,1920x1080", {}, "display mode 2 \"1920x1080\""},
        {"1280x-720@60", {}, "\"1280x-720@60\""},
        {"0x720@60", {}, "\"0x720@60\""},
        {"1280x720@60Hz", {}, "\"1280x720@60Hz\""},
        {"1280 x 720 @ 60", {}, "\"1280 x 720 @ 60\""},
        {"1280x720@99999999999", {}, "\"1280x720@99999999999\""},
        {"wxh@r", {}, "\"wxh@r\""},
    };
    for (const auto& c : cases) {
        HeadlessDisplay display;
        // A new display already has modes, so a refused list must leave exactly these and not an
        // empty or half-filled list.
        const auto before = display.modes;
        std::string error;
        const bool ok = display.ParseModes(c.text, &error);
        EXPECT_EQ(ok, !c.modes.empty()) << c.text;
        if (ok) {
            EXPECT_EQ(display.modes, c.modes) << c.text;
        } else {
            EXPECT_EQ(display.modes, before) << "a rejected list leaves the modes alone: " << c.text;
            EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.text << " gave: " << error;
        }
    }
}

TEST(HeadlessDisplay, SetResolutionRecordsAndApplies) {
    HeadlessDisplay display;
    ASSERT_EQ(display.Modes().size(), 3u);
    EXPECT_EQ(display.Modes().back(), (DisplayMode{1920, 1080, 60}));
    display.SetResolution(1600, 900, ScreenMode::Windowed, 0);
    display.SetResolution(1920, 1080, ScreenMode::ExclusiveFullScreen, 75);
    ASSERT_EQ(display.requests.size(), 2u);
    EXPECT_EQ(display.requests[0].width, 1600);
    EXPECT_EQ(display.requests[0].mode, ScreenMode::Windowed);
    // The record keeps the 0 that was asked for, not the rate that results from it.
    EXPECT_EQ(display.requests[0].hz, 0);
    EXPECT_EQ(display.CurrentResolution(), (DisplayMode{1920, 1080, 75}));
    EXPECT_EQ(display.CurrentScreenMode(), ScreenMode::ExclusiveFullScreen);
    display.SetResolution(1280, 720, ScreenMode::Windowed, 0); // no preferred rate: the rate stays
    // The 75 is left over from the full-screen call above.
    EXPECT_EQ(display.CurrentResolution(), (DisplayMode{1280, 720, 75}));
}

TEST(HeadlessQuality, LevelIsClampedToTheNames) {
    HeadlessQuality quality;
    // The highest level is 5, so 6 and 1000 come down to 5 and -1 goes up to 0.
    const std::pair<int, int> cases[] = {{0, 0}, {3, 3}, {5, 5}, {6, 5}, {-1, 0}, {1000, 5}};
    for (const auto& [asked, got] : cases) {
        quality.SetLevel(asked, true);
        EXPECT_EQ(quality.Level(), got) << asked;
    }
    quality.SetLevel(2, false);
    EXPECT_FALSE(quality.lastApplyExpensive);
    // Without names there is no last index to clamp to, and size minus one would be -1, so the
    // level has to become 0.
    quality.names.clear();
    quality.SetLevel(3, true);
    EXPECT_EQ(quality.Level(), 0);
}
