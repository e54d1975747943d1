// The personal bests file: a best stored, read again, beaten and replaced; the totals; the ghost's
// compact distances; a broken file moved aside with a line naming it.
#include "DataTestSupport.h"
#include "data/PersonalBests.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Korvane::Velotrix;
using namespace DataTest;

namespace {

// Gives steps + 1 distances starting at 0. The factor grows with the index, so the gaps widen as
// they do for an accelerating car: Ghost(0.5f, 800) has 801 values and ends at 720.
std::vector<float> Ghost(float metresPerStep, int steps) {
    std::vector<float> d;
    for (int i = 0; i <= steps; ++i) d.push_back(metresPerStep * static_cast<float>(i) * (1.0f + 0.001f * float(i)));
    return d;
}

// Fills a run with fixed details; won also sets perfectStart, so those two totals rise together.
// The ghost is only pointed at, so the vector passed in must stay alive while the run is in use.
FinishedRun ARun(float time, float sixty, float trap, bool won, const std::vector<float>* ghost = nullptr) {
    FinishedRun r;
    r.car = "pipit";
    r.carName = "Pipit Hatch";
    r.track = "Race City";
    r.date = "2026-12-26";
    r.time = time;
    r.sixtyFeet = sixty;
    r.trap = trap;
    r.won = won;
    r.perfectStart = won;
    r.perfectShifts = 2;
    r.money = 150;
    r.ghostStartOffset = -0.01f;
    r.ghost = ghost;
    return r;
}

} // namespace

// Each block stands for one launch: its object is gone at the closing brace, so whatever the next
// block finds must have come from the file.
TEST(PersonalBests, ABestIsStoredReadAgainBeatenAndReplaced) {
    TempDir dir;
    const std::vector<float> slowRun = Ghost(0.5f, 800), fastRun = Ghost(0.6f, 700);
    {
        PersonalBests records = PersonalBests::Load(dir.path);
        const PersonalBests::Outcome first = records.Add(ARun(16.5f, 2.4f, 180.0f, false, &slowRun));
        EXPECT_TRUE(first.newBest);
        // With no earlier best for this car and track, previous is empty rather than zero.
        EXPECT_FALSE(first.previous);
        ASSERT_TRUE(records.Save());
    }
    {
        PersonalBests records = PersonalBests::Load(dir.path); // a new launch
        const PersonalBest* best = records.Find("pipit", "Race City");
        ASSERT_NE(best, nullptr);
        EXPECT_FLOAT_EQ(best->time, 16.5f);
        EXPECT_EQ(best->date, "2026-12-26");
        ASSERT_EQ(best->ghost.size(), slowRun.size());
        // Rounding to whole millimetres moves a value by at most 0.0005; the rest of the tolerance
        // leaves room for float error.
        for (size_t i = 0; i < slowRun.size(); ++i)
            ASSERT_NEAR(best->ghost[i], slowRun[i], 0.0006f) << i; // kept to the millimetre
        EXPECT_FLOAT_EQ(best->ghostStartOffset, -0.01f);
        // Slower, but with a better trap: the time and its ghost stay, the trap is replaced.
        const PersonalBests::Outcome slower = records.Add(ARun(16.9f, 2.5f, 185.0f, true));
        EXPECT_FALSE(slower.newBest);
        // Outcome reports the best that stood before the run, even when the run did not beat it.
        EXPECT_FLOAT_EQ(*slower.previous, 16.5f);
        // Faster: replaced, with its own ghost; the best 60 ft of any run is kept.
        const PersonalBests::Outcome faster = records.Add(ARun(15.25f, 2.45f, 182.0f, true, &fastRun));
        EXPECT_TRUE(faster.newBest);
        // Still 16.5 and not 16.9, which shows that the slower run did not replace the best time.
        EXPECT_FLOAT_EQ(*faster.previous, 16.5f);
        ASSERT_TRUE(records.Save());
    }
    const PersonalBests records = PersonalBests::Load(dir.path);
    ASSERT_EQ(records.Bests().size(), 1u);
    const PersonalBest& best = records.Bests().front();
    // One record gathers the best of several runs: the time comes from the third, the 60 ft time
    // from the first and the trap speed from the second. Lower is better for the first two, higher
    // for the trap.
    EXPECT_FLOAT_EQ(best.time, 15.25f);
    EXPECT_FLOAT_EQ(best.sixtyFeet, 2.4f);
    EXPECT_FLOAT_EQ(best.trap, 185.0f);
    EXPECT_EQ(best.ghost.size(), fastRun.size());
    // Totals count every run, whether or not it set a best: three runs with 2 perfect shifts and
    // 150 money each give 6 and 450, the lost one included. Two of them were won.
    const RecordTotals& t = records.Totals();
    EXPECT_EQ(t.races, 3);
    EXPECT_EQ(t.wins, 2);
    EXPECT_EQ(t.perfectStarts, 2);
    EXPECT_EQ(t.perfectShifts, 6);
    EXPECT_EQ(t.moneyWon, 450);
}

// Bests are kept per pair of car and track. The later runs are slower, at 17 and 18 seconds
// against 16, yet each is a new best because one half of its pair differs.
TEST(PersonalBests, EachCarAndTrackHasItsOwnBest) {
    PersonalBests records;
    records.Add(ARun(16.0f, 2.4f, 180.0f, true));
    FinishedRun desert = ARun(17.0f, 2.4f, 170.0f, true);
    desert.track = "Race Desert";
    EXPECT_TRUE(records.Add(desert).newBest);
    FinishedRun other = ARun(18.0f, 2.4f, 170.0f, true);
    other.car = "ramhorn";
    EXPECT_TRUE(records.Add(other).newBest);
    EXPECT_EQ(records.Bests().size(), 3u);
    // Clear also resets the totals, not just the list of bests.
    records.Clear();
    EXPECT_TRUE(records.Bests().empty());
    EXPECT_EQ(records.Totals().races, 0);
}

TEST(PersonalBests, GhostDistancesSurviveTheirCompactText) {
    // The edge cases are no values, a single zero, and a one-millimetre step in the same run as a
    // jump of about 401 metres.
    const std::vector<std::vector<float>> runs = {{}, {0.0f}, {0.0f, 0.001f, 1.4f, 402.3f}, Ghost(1.9f, 1200)};
    for (const auto& run : runs) {
        std::vector<float> back;
        ASSERT_TRUE(PersonalBests::DecodeDistances(PersonalBests::EncodeDistances(run), back));
        ASSERT_EQ(back.size(), run.size());
        for (size_t i = 0; i < run.size(); ++i) EXPECT_NEAR(back[i], run[i], 0.0006f);
    }
    // There are 1001 values here, so the limit allows slightly less than three characters for
    // each.
    EXPECT_LT(PersonalBests::EncodeDistances(Ghost(1.4f, 1000)).size(), 3000u); // about 3 characters a step
    std::vector<float> back;
    // Bad text has to be reported through the return value; what the output vector holds after a
    // refusal is not checked.
    for (const char* bad : {"abc", "ab=c", "!!!!", "gA=="})
        EXPECT_FALSE(PersonalBests::DecodeDistances(bad, back)) << bad;
}

TEST(PersonalBests, ABrokenFileIsMovedAsideWithALineAndTheGameGoesOnWithNone) {
    // The rows move from text that is not JSON to a wrong type ever deeper inside. One bad field
    // rejects the whole file: the fifth row has a usable car, track and time, but its unreadable
    // ghost still leaves no bests.
    const char* broken[] = {
        "{not json",
        "[1, 2]",
        R"({"bests": {"car": "pipit"}})",
        R"({"bests": [{"car": "pipit", "track": "Race City", "time": "fast"}]})",
        R"({"bests": [{"car": "pipit", "track": "Race City", "time": 15, "ghost": {"step": 0.02, "millimetres": "?"}}]})",
        R"({"totals": {"races": 1.5}})",
    };
    for (const char* text : broken) {
        // A new folder for each row means the moved file is always the first of its kind, so its
        // name ends in 1.
        TempDir dir;
        const fs::path file = dir.path / PersonalBests::kFileName;
        WriteBytes(file, text);
        // A save file next to the records shows that moving the broken one aside leaves its
        // neighbours alone.
        WriteBytes(dir.SaveFile(), "{\"currentScore\":5}");
        Platform::LogCapture log;
        const PersonalBests records = PersonalBests::Load(dir.path);
        EXPECT_TRUE(records.Bests().empty()) << text;
        EXPECT_EQ(records.Totals().races, 0) << text;
        EXPECT_TRUE(log.Contains(file.string() + ": cannot read the records")) << log.Text();
        EXPECT_FALSE(fs::exists(file)) << text;
        // The moved file keeps its exact bytes, so nothing the player had is lost with the
        // rejection.
        EXPECT_EQ(ReadBytes(dir.path / "records.json.corrupt-1"), text);
        EXPECT_EQ(ReadBytes(dir.SaveFile()), "{\"currentScore\":5}"); // nothing else changes
    }
}
