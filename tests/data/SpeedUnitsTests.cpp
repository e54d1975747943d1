// Speeds in the player's units: km/h as the car's speed value, mph = km/h x 0.621, rounded.
#include "data/SpeedUnits.h"

#include <gtest/gtest.h>

using namespace Korvane::Velotrix;

TEST(SpeedUnits, KmhKeepsTheSpeedValueAndMphConvertsItRounded) {
    struct Case {
        float kmh;
        bool mph;
        int32_t whole;
        const char* text;
        const char* tenths;
    };
    // 182 x 0.621 = 113.02 gives 113 and "113.0"; 152.7 x 0.621 = 94.83 gives 95 and "94.8".
    // Tenths are rounded from the converted speed, not from the whole number. 100.5 gives 101, so
    // a half goes up, not to the even neighbour.
    const Case cases[] = {
        {182.0f, false, 182, "182 km/h", "182.0 km/h"},
        {182.0f, true, 113, "113 mph", "113.0 mph"},
        {152.7f, false, 153, "153 km/h", "152.7 km/h"},
        {152.7f, true, 95, "95 mph", "94.8 mph"},
        {0.0f, true, 0, "0 mph", "0.0 mph"},
        {100.5f, false, 101, "101 km/h", "100.5 km/h"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SpeedUnits::Whole(c.kmh, c.mph), c.whole) << c.kmh;
        EXPECT_EQ(SpeedUnits::Text(c.kmh, c.mph), c.text) << c.kmh;
        EXPECT_EQ(SpeedUnits::Tenths(c.kmh, c.mph), c.tenths) << c.kmh;
    }
}
