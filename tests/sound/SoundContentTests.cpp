// The generated sound clips in content: each loads by name through the resources, in the agreed
// format, and the engine loops join end to start without a click.
#include "platform/Audio.h"
#include "platform/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Platform;

namespace {

// One row of the clip table: the name to load, the length range with both ends allowed, and which
// ending check applies.
struct ClipCase {
    const char* name;
    float minSeconds, maxSeconds;
    bool loops;
};

const ClipCase kClips[] = {
    {"engine_sport", 0.9f, 1.1f, true},   {"engine_muscle", 0.9f, 1.1f, true},   {"engine_compact", 0.9f, 1.1f, true},
    {"engine_saloon", 0.9f, 1.1f, true},  {"engine_super", 0.9f, 1.1f, true},    {"engine_hyper", 0.9f, 1.1f, true},
    {"test_tone_440", 0.9f, 1.1f, true},  {"gear_shift", 0.05f, 0.5f, false},    {"nitro", 1.0f, 4.0f, false},
    {"button_click", 0.01f, 0.2f, false}, {"countdown_beep", 0.1f, 0.5f, false}, {"go_beep", 0.2f, 1.0f, false},
};

TEST(SoundContent, EveryClipLoadsByNameAndLoopsJoinWithoutAClick) {
    Resources resources(VELOTRIX_CONTENT_DIR);
    for (const ClipCase& c : kClips) {
        SCOPED_TRACE(c.name);
        auto clip = resources.LoadClip(c.name);
        // A clip that fails to load ends the whole test here, because the lines below read through
        // the pointer; the EXPECT checks let the remaining clips run.
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->sampleRate, 22050);
        EXPECT_GE(clip->Length(), c.minSeconds);
        EXPECT_LE(clip->Length(), c.maxSeconds);
        const auto& s = clip->samples;
        float peak = 0, biggestStep = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            peak = std::max(peak, std::abs(s[i]));
            // The first sample has no predecessor, and i - 1 would wrap round at 0.
            if (i > 0) biggestStep = std::max(biggestStep, std::abs(s[i] - s[i - 1]));
        }
        EXPECT_GT(peak, 0.3f) << "audible";
        EXPECT_LT(peak, 0.95f) << "headroom left";
        if (c.loops) {
            // A loop plays the last sample straight before the first, so the seam counts as one
            // more step: with a biggest inner step of 0.05, a seam of 0.04 passes and 0.06 fails.
            EXPECT_LE(std::abs(s.front() - s.back()), biggestStep) << "the seam jumps more than any step inside";
        } else {
            EXPECT_LT(std::abs(s.back()), 0.02f) << "a one-shot fades out instead of stopping dead";
        }
    }
}

} // namespace
