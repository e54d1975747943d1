// The OpenAL backend rendered through the loopback device into memory: no sound card, no display.
#include "platform/sdl/OpenAlAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace Platform;

namespace {

constexpr int kRate = 44100;

// A clip of whole cycles of a sine, so it loops without a seam.
std::shared_ptr<AudioClip> Sine(float hz, float seconds = 1.0f, float amplitude = 0.5f) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "sine " + std::to_string(int(hz));
    clip->sampleRate = kRate;
    clip->samples.resize(size_t(seconds * kRate));
    for (size_t i = 0; i < clip->samples.size(); ++i)
        clip->samples[i] = amplitude * float(std::sin(2 * std::numbers::pi * hz * double(i) / kRate));
    return clip;
}

Voice MakeVoice(const void* id, std::shared_ptr<const AudioClip> clip, int priority = 128) {
    Voice v;
    v.id = reinterpret_cast<uintptr_t>(id);
    v.clip = std::move(clip);
    v.loop = true;
    v.playing = true;
    v.priority = priority;
    v.playCount = 1;
    v.name = "voice";
    return v;
}

float Rms(const std::vector<float>& s) {
    double sum = 0;
    for (float x : s) sum += double(x) * x;
    return s.empty() ? 0.0f : float(std::sqrt(sum / double(s.size())));
}

// Frequency of a single tone from its rising zero crossings.
float ZeroCrossingHz(const std::vector<float>& s) {
    int crossings = 0;
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i - 1] < 0 && s[i] >= 0) ++crossings;
    return float(crossings) * kRate / float(s.size());
}

// Amplitude of one frequency in the signal (Goertzel), 0.5 for a sine of amplitude 0.5.
float ToneLevel(const std::vector<float>& s, float hz) {
    const double w = 2 * std::numbers::pi * hz / kRate, c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (float x : s) {
        const double s0 = x + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    return float(2 * std::sqrt(std::max(0.0, power)) / double(s.size()));
}

class OpenAlLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        audio = OpenAlAudio::OpenLoopback(kRate, 4);
        ASSERT_FALSE(audio->IsSilent()) << "OpenAL Soft's loopback device is needed";
    }
    // Syncs the voices, lets gain ramps settle, then returns a second of output.
    std::vector<float> Hear(const std::vector<Voice>& voices, bool paused = false, int frames = kRate) {
        audio->Sync(voices, paused);
        audio->Render(2048);
        return audio->Render(frames);
    }
    std::unique_ptr<OpenAlAudio> audio;
    int a = 0, b = 0, c = 0; // voice identities
};

TEST_F(OpenAlLoopback, PitchScalesTheFrequency) {
    auto clip = Sine(440);
    for (float pitch : {1.0f, 2.0f, 0.5f, 1.5f}) {
        Voice v = MakeVoice(&a, clip);
        v.pitch = pitch;
        EXPECT_NEAR(ZeroCrossingHz(Hear({v})), 440 * pitch, 3) << "pitch " << pitch;
    }
}

TEST_F(OpenAlLoopback, GainScalesTheLevel) {
    auto clip = Sine(440);
    Voice v = MakeVoice(&a, clip);
    const float full = Rms(Hear({v}));
    ASSERT_GT(full, 0.1f);
    for (float volume : {0.5f, 0.25f, 0.0f}) {
        v.volume = volume;
        EXPECT_NEAR(Rms(Hear({v})) / full, volume, 0.01f) << "volume " << volume;
    }
}

TEST_F(OpenAlLoopback, StoppedOrVanishedVoiceIsSilent) {
    auto clip = Sine(440);
    Voice v = MakeVoice(&a, clip);
    ASSERT_GT(Rms(Hear({v})), 0.1f);
    v.playing = false;
    EXPECT_LT(Rms(Hear({v})), 1e-4f);

    v.playing = true;
    v.playCount = 2;
    ASSERT_GT(Rms(Hear({v})), 0.1f);
    EXPECT_LT(Rms(Hear({})), 1e-4f) << "a voice missing from the list is stopped";
}

TEST_F(OpenAlLoopback, GlobalPauseSilencesAndResumes) {
    auto low = Sine(300), high = Sine(700);
    std::vector<Voice> voices{MakeVoice(&a, low), MakeVoice(&b, high)};
    ASSERT_GT(Rms(Hear(voices)), 0.1f);
    EXPECT_LT(Rms(Hear(voices, true)), 1e-4f);
    // A voice started during the pause waits for the resume too.
    voices.push_back(MakeVoice(&c, Sine(1100)));
    EXPECT_LT(Rms(Hear(voices, true)), 1e-4f);
    const auto resumed = Hear(voices, false);
    for (float hz : {300.0f, 700.0f, 1100.0f}) EXPECT_NEAR(ToneLevel(resumed, hz), 0.5f, 0.05f) << hz << " Hz";
}

// A menu sound (a button click) sounds through the pause; the game's sounds stay silent meanwhile.
TEST_F(OpenAlLoopback, AVoiceThatIgnoresThePauseSoundsOnThroughIt) {
    std::vector<Voice> voices{MakeVoice(&a, Sine(300)), MakeVoice(&b, Sine(700))};
    voices[1].ignorePause = true;
    ASSERT_GT(Rms(Hear(voices)), 0.1f);
    const auto paused = Hear(voices, true);
    EXPECT_LT(ToneLevel(paused, 300), 0.01f);
    EXPECT_NEAR(ToneLevel(paused, 700), 0.5f, 0.05f);
    // One started during the pause sounds at once.
    Voice click = MakeVoice(&c, Sine(1100));
    click.ignorePause = true;
    voices.push_back(click);
    EXPECT_NEAR(ToneLevel(Hear(voices, true), 1100), 0.5f, 0.05f);
    const auto resumed = Hear(voices, false);
    for (float hz : {300.0f, 700.0f, 1100.0f}) EXPECT_NEAR(ToneLevel(resumed, hz), 0.5f, 0.05f) << hz << " Hz";
}

TEST_F(OpenAlLoopback, PlayCountRestartsAFinishedClip) {
    Voice v = MakeVoice(&a, Sine(440, 0.25f));
    v.loop = false;
    audio->Sync({v}, false);
    EXPECT_GT(Rms(audio->Render(kRate / 8)), 0.1f);
    audio->Render(kRate / 4);
    ASSERT_LT(Rms(Hear({v})), 1e-4f) << "the clip has ended and the voice asks for no restart";
    v.playCount = 2;
    audio->Sync({v}, false);
    EXPECT_GT(Rms(audio->Render(kRate / 8)), 0.1f);
}

// With more voices than sources, the least important (highest number; later on a tie) are not played.
TEST(OpenAlPriority, LeastImportantVoicesAreLeftSilent) {
    auto audio = OpenAlAudio::OpenLoopback(kRate, 2);
    ASSERT_FALSE(audio->IsSilent());
    ASSERT_EQ(audio->SourceCount(), 2);
    int ids[4];
    const float hz[4] = {300, 500, 700, 900};
    struct Case {
        int priorities[4];
        bool sounds[4];
    } cases[] = {
        {{10, 200, 50, 128}, {true, false, true, false}},
        {{0, 0, 0, 0}, {true, true, false, false}},
        {{256, 255, 1, 2}, {false, false, true, true}},
    };
    for (const Case& k : cases) {
        std::vector<Voice> voices;
        for (int i = 0; i < 4; ++i) voices.push_back(MakeVoice(&ids[i], Sine(hz[i]), k.priorities[i]));
        audio->Sync(voices, false);
        audio->Render(2048);
        const auto out = audio->Render(kRate);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(ToneLevel(out, hz[i]) > 0.25f, k.sounds[i]) << hz[i] << " Hz, priority " << k.priorities[i];
        EXPECT_EQ(audio->SoundingCount(), 2);
    }
}

} // namespace
