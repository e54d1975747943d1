#include "platform/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

using Platform::Random;

namespace {

// Raw draws handed out from a list, counting how many were taken.
struct RawList {
    std::vector<uint64_t> raws;
    size_t taken = 0;
    uint64_t operator()() { return raws.at(taken++); }
};

// The same list as a generator for the standard library's distribution.
struct RawSource {
    using result_type = uint64_t;
    RawList* list;
    static constexpr uint64_t min() { return 0; }
    static constexpr uint64_t max() { return std::numeric_limits<uint64_t>::max(); }
    uint64_t operator()() { return (*list)(); }
};

} // namespace

// The draws a seed gave when the integer draw still went through the standard library's
// distribution (GCC's library); a change here changes every seeded race, replay and balance table.
TEST(Random, SeededIntegerDrawsStayPut) {
    struct Case {
        uint64_t seed;
        int min, max;
        std::vector<int> draws;
    };
    const Case cases[] = {
        {1, 0, 2, {0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0,
                   0, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 0}},
        {7, 0, 100, {75, 94, 11, 89, 14, 5,  83, 90, 25, 71, 75, 59, 39, 30, 83, 30, 99, 99, 86, 26,
                     62, 29, 4,  3,  12, 16, 36, 33, 66, 64, 50, 1,  27, 70, 43, 89, 66, 27, 16, 78}},
        {42, 1, 4, {3, 2, 3, 1, 3, 1, 2, 2, 1, 2, 1, 2, 3, 2, 3, 3, 3, 2, 1, 1, 3, 1, 2, 1, 1, 1, 2, 2, 3, 1}},
        {3, -1, 2, {0,  -1, 0, 0, 0, 0, 1,  0,  1,  -1, -1, 0, 0, 1, -1,
                    -1, -1, 1, 1, 0, 0, -1, -1, -1, 1,  -1, 0, 0, 0, 0}},
        {5, 0, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {9, -100, -90, {-95, -96, -92, -92, -98, -100, -91, -99, -92, -100, -97, -95,  -97, -98, -97,
                        -97, -94, -91, -96, -96, -97,  -95, -95, -99, -99,  -95, -100, -99, -97, -95}},
        {11, INT_MIN, INT_MAX, {-1435751250, 1174355109, -523877781,  853101134,   -1895330914, -927777652,
                                1692716725,  731814082,  129217297,   1597414944,  -980762010,  -1723977488,
                                1653111448,  -453769942, -1041788678, -790553234,  -538309425,  -2133052625,
                                1488195555,  1899935643, -857379616,  1866643833,  1119739704,  1552345260,
                                -700984547,  -24836961,  -291211157,  -2109882715, -1770120002, 465326059}},
        {13, 0, INT_MAX, {1310577569, 867802108,  39824367,   797827047,  629488639,  1179434447,
                          2081097474, 253677318,  1126366982, 1716033943, 1353368338, 1569443754,
                          5173211,    1722738608, 1659420362, 2004163022, 915798119,  1585848214,
                          800144906,  748503615,  1798372688, 1501681227, 9918306,    752994957,
                          731937068,  1503515468, 1838607043, 159035082,  1980202435, 1168969050}},
        {17, INT_MIN, 0, {-650521794,  -2091809535, -640598168, -707363417,  -1296061093, -583903492,  -2070746201,
                          -1640155852, -1466964341, -340391513, -1038377648, -1412746662, -1310426920, -1820218155,
                          -1377692988, -560262794,  -167135084, -1232366623, -241299095,  -1252220672}},
        {19, -1000000, 1000000, {468770, 109738,  -700138, -900417, -533741, 361027, -372843, 635304,  670250,  -214809,
                                 565454, 417661,  739752,  734252,  -618337, 832743, 614434,  509939,  47426,   810305,
                                 340980, -376202, 569065,  -934465, -857091, 116353, 381663,  -316051, -293649, -4283}},
        {29, 0, 6, {3, 2, 5, 1, 2, 5, 4, 4, 0, 0, 2, 5, 1, 2, 2, 0, 2, 4, 0, 2, 0, 3, 5, 4, 0, 3, 3, 0, 4, 3}},
    };
    for (const Case& c : cases) {
        Random random(c.seed);
        std::vector<int> got;
        for (size_t i = 0; i < c.draws.size(); ++i) got.push_back(random.Range(c.min, c.max));
        EXPECT_EQ(got, c.draws) << "seed " << c.seed << ", [" << c.min << ", " << c.max << ")";
    }
}

// Ranges of every size taken in turn from one source: a range of one still takes a raw draw, an
// empty or reversed range takes none and gives its lower bound.
TEST(Random, MixedRangesFromOneSeedStayPut) {
    const int ranges[][2] = {{0, 1}, {0, 2}, {INT_MIN, INT_MAX},       {5, 5}, {-5, 5}, {0, 1000},
                             {3, 1}, {7, 8}, {-2147483647, 2147483647}};
    const std::vector<int> pinned{
        0, 0, -123992614, 5, -4, 741, 3, 7, -1785256867, 0, 1, 1295912075,  5, 1, 488, 3, 7, 542101604,
        0, 0, -894231195, 5, -3, 533, 3, 7, -571878464,  0, 1, -1338398954, 5, 3, 183, 3, 7, 399390366,
        0, 1, 985486332,  5, -4, 400, 3, 7, -936314887,  0, 0, -566290779,  5, 2, 176, 3, 7, 1473527953,
        0, 0, 615047827,  5, -3, 116, 3, 7, 86344669};
    Random random(31);
    std::vector<int> got;
    for (size_t i = 0; i < pinned.size(); ++i) got.push_back(random.Range(ranges[i % 9][0], ranges[i % 9][1]));
    EXPECT_EQ(got, pinned);
}

// The mapping on chosen raw draws, the rejected ones included (they are too rare to meet by seed).
TEST(Random, BelowRejectsTheRawDrawsThatWouldBiasTheResult) {
    constexpr uint64_t kTop = std::numeric_limits<uint64_t>::max();
    struct Case {
        std::vector<uint64_t> raws;
        uint64_t range, result;
        size_t taken;
    };
    const Case cases[] = {
        {{0, 1ull << 63}, 3, 1, 2}, // 0 × 3 falls in the 2^64 mod 3 rejected values
        {{1, kTop}, 10, 0, 1},      // low half 10: not below the range, kept at once
        {{0, 0, 5}, 10, 0, 3},      // rejected twice
        {{1ull << 34, 1ull << 63, (1ull << 63) + (1ull << 33)}, 3ull << 30, 1610612737, 3},
        {{kTop}, 0xffffffffu, 0xfffffffeu, 1}, // the largest raw draw gives the last value
        {{0, 1}, 0xffffffffu, 0, 2},
        {{0}, 1, 0, 1}, // a range of one rejects nothing
        {{kTop}, 1, 0, 1},
        {{1ull << 63}, 1ull << 32, 1ull << 31, 1},
    };
    for (const Case& c : cases) {
        RawList raws{c.raws};
        EXPECT_EQ(Random::Below(raws, c.range), c.result) << "range " << c.range;
        EXPECT_EQ(raws.taken, c.taken) << "range " << c.range;
    }
}

#if defined(__GLIBCXX__)
// Where the game is built with GCC's library, the mapping gives exactly its distribution's draws,
// on seeded sources and on raw lists that hit the rejection.
TEST(Random, BelowMatchesTheStandardLibraryItWasTakenFrom) {
    const int64_t bounds[][2] = {{0, 1},
                                 {0, 2},
                                 {-1, 2},
                                 {0, 3},
                                 {0, 7},
                                 {-100, -90},
                                 {0, 1000},
                                 {0, 1 << 20},
                                 {-(1 << 30), 1 << 30},
                                 {0, 3ll << 30},
                                 {0, INT_MAX},
                                 {INT_MIN, 0},
                                 {INT_MIN, INT_MAX},
                                 {-5, 1000003}};
    std::mt19937_64 seeded(99);
    for (const auto& b : bounds) {
        const uint64_t range = uint64_t(b[1] - b[0]);
        std::vector<uint64_t> raws{0, 0, 1, 2, 1ull << 34, 1ull << 63, std::numeric_limits<uint64_t>::max()};
        for (int i = 0; i < 200; ++i) raws.push_back(seeded());
        RawList mine{raws}, theirs{raws};
        RawSource source{&theirs};
        std::uniform_int_distribution<int64_t> dist(b[0], b[1] - 1);
        while (mine.taken + 2 < raws.size() && theirs.taken + 2 < raws.size()) {
            ASSERT_EQ(b[0] + int64_t(Random::Below(mine, range)), dist(source)) << "[" << b[0] << ", " << b[1] << ")";
            ASSERT_EQ(mine.taken, theirs.taken) << "[" << b[0] << ", " << b[1] << ")";
        }
    }
}
#endif
