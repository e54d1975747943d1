/*
 * Checks the WAV reader, the play state of AudioSource and the start and stop events a recording
 * backend derives, without playing sound. The reader tests build files in memory from
 * little-endian fields and pass them to AudioClip::LoadWav whole, cut short or with bytes
 * overwritten. A load gives a clip of mono samples from -1 to 1, or null with a reason in the
 * error string. The source tests move time by hand through Advance, so no clock is involved, and
 * their clips are silent because length is what counts. The backend test hands Sync one list of
 * voices a frame and compares the resulting events.
 */
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/headless/RecordingAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace Platform;

namespace {
// Low byte first, as RIFF wants, whatever the byte order of the host: 0x0102 is stored as 02 01.
void Put16(std::string& s, uint16_t v) { s.append({char(v & 0xFF), char(v >> 8)}); }
void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}

// A RIFF/WAVE file with the given format and raw sample bytes.
std::string MakeWav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, const std::string& data) {
    std::string fmt;
    Put16(fmt, format);
    Put16(fmt, channels);
    Put32(fmt, rate);
    Put32(fmt, rate * channels * bits / 8);
    Put16(fmt, uint16_t(channels * bits / 8));
    Put16(fmt, bits);
    std::string out = "RIFF";
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 8 + 16 for the format chunk, 8
    // + data and 8 + 4 for LIST. That is 48 + data, in a file of 56 + data bytes.
    Put32(out, uint32_t(4 + 8 + fmt.size() + 8 + data.size() + 8 + 4));
    out += "WAVE";
    out += "LIST"; // an unrelated chunk before the format, skipped
    Put32(out, 4);
    out += "INFO";
    out += "fmt ";
    Put32(out, uint32_t(fmt.size()));
    out += fmt;
    out += "data";
    Put32(out, uint32_t(data.size()));
    out += data;
    return out;
}

std::string Pcm16(const std::vector<int16_t>& v) {
    std::string s;
    for (int16_t x : v) Put16(s, uint16_t(x));
    return s;
}

std::shared_ptr<const AudioClip> Clip(float seconds, int rate = 100) {
    auto c = std::make_shared<AudioClip>();
    c->sampleRate = rate;
    // Silence is enough here. One second at the default rate of 100 is 100 samples.
    c->samples.assign(size_t(seconds * float(rate)), 0.0f);
    return c;
}
} // namespace

TEST(WavLoader, ReadsEveryEncodingAndMixesChannelsToMono) {
    struct Case {
        const char* what;
        std::string file;
        std::vector<float> expected;
    };
    std::string f32;
    // 2.0 lies outside the sample range on purpose, to show that the reader clamps it to 1.
    for (float f : {0.5f, -0.25f, 2.0f}) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        Put32(f32, bits);
    }
    std::string i32;
    // Full scale is 2^31, so 2^30 reads as 0.5 and its negative as -0.5.
    for (int32_t v : {1 << 30, -(1 << 30)}) Put32(i32, uint32_t(v));
    // Signed samples are divided by their full scale: 16384 / 32768 is 0.5, and the 24-bit bytes
    // 00 00 C0 need sign extension to give -0.5. 8-bit samples are centred on 128, so 192 gives
    // (192 - 128) / 128 = 0.5. Stereo frames are averaged: 16384 and -16384 cancel to 0. In the
    // last case three samples make one and a half frames, and the lone 7 is left out.
    const Case cases[] = {
        {"16-bit mono", MakeWav(1, 1, 22050, 16, Pcm16({0, 16384, -32768})), {0.0f, 0.5f, -1.0f}},
        {"16-bit stereo", MakeWav(1, 2, 44100, 16, Pcm16({16384, -16384, 32767, 32767})), {0.0f, 32767 / 32768.0f}},
        {"8-bit unsigned", MakeWav(1, 1, 8000, 8, std::string{char(128), char(192), char(0)}), {0.0f, 0.5f, -1.0f}},
        {"24-bit", MakeWav(1, 1, 8000, 24, std::string{0, 0, char(0x40), 0, 0, char(0xC0)}), {0.5f, -0.5f}},
        {"32-bit int", MakeWav(1, 1, 8000, 32, i32), {0.5f, -0.5f}},
        {"32-bit float, clamped", MakeWav(3, 1, 8000, 32, f32), {0.5f, -0.25f, 1.0f}},
        {"partial last frame dropped", MakeWav(1, 2, 8000, 16, Pcm16({100, 100, 7})), {100 / 32768.0f}},
    };
    for (const Case& c : cases) {
        std::string error;
        auto clip = AudioClip::LoadWav(c.file, &error);
        // A fatal check, because the lines below read through the clip and index its samples by
        // the expected count.
        ASSERT_NE(clip, nullptr) << c.what << ": " << error;
        ASSERT_EQ(clip->samples.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(clip->samples[i], c.expected[i], 1e-6f) << c.what;
    }
    // The error pointer is optional. Three mono samples at 22050 Hz last 3 / 22050 s.
    auto clip = AudioClip::LoadWav(cases[0].file, nullptr);
    EXPECT_EQ(clip->sampleRate, 22050);
    EXPECT_NEAR(clip->Length(), 3.0f / 22050.0f, 1e-9f);
}

TEST(WavLoader, RefusesWhatItCannotPlayWithAReason) {
    struct Case {
        std::string file;
        const char* reason;
    };
    std::string noData = MakeWav(1, 1, 8000, 16, "");
    noData.resize(noData.size() - 8); // drop the (empty) data chunk header
    const Case cases[] = {
        {"", "not a WAV file"},
        {"RIFF\x10\0\0\0AVI LIST", "not a WAV file"},
        {MakeWav(2, 1, 8000, 4, "ab"), "WAV encoding 2 is not supported"},
        {MakeWav(1, 1, 8000, 12, "ab"), "WAV sample size of 12 bits is not supported"},
        {MakeWav(3, 1, 8000, 64, "abcdefgh"), "WAV sample size of 64 bits is not supported"},
        {MakeWav(1, 0, 8000, 16, "ab"), "WAV file has no channels"},
        {MakeWav(1, 1, 0, 16, "ab"), "WAV sample rate is 0"},
        {noData, "WAV file has no data chunk"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(AudioClip::LoadWav(c.file, &error), nullptr) << c.reason;
        // Compares the beginning of the message, so the reader may add details after the reason.
        EXPECT_EQ(error.substr(0, std::strlen(c.reason)), c.reason);
    }
}

TEST(WavLoader, EveryTruncationOfAFileFailsCleanly) {
    const std::string full = MakeWav(1, 2, 8000, 16, Pcm16({1, 2, 3, 4, 5, 6}));
    ASSERT_NE(AudioClip::LoadWav(full, nullptr), nullptr);
    // The file has 56 header bytes and 12 sample bytes, so n runs from 0 to 67. The longest cuts
    // lose sample bytes alone: a data chunk shorter than its declared size is refused too, not
    // played as far as it goes.
    for (size_t n = 0; n < full.size(); ++n) {
        std::string error;
        EXPECT_EQ(AudioClip::LoadWav(full.substr(0, n), &error), nullptr) << n;
        EXPECT_FALSE(error.empty()) << n;
    }
}

TEST(AudioSource, AdvancesByPitchAndEndsOrLoops) {
    AudioSource s;
    s.clip = Clip(1.0f);
    s.Play();
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_EQ(s.PlayCount(), 1u);
    s.Advance(0.25f);
    EXPECT_NEAR(s.PlaybackTime(), 0.25f, 1e-6f);
    s.pitch = 2;
    // 0.25 s at pitch 2 moves the position by 0.5 s, from 0.25 to 0.75.
    s.Advance(0.25f);
    EXPECT_NEAR(s.PlaybackTime(), 0.75f, 1e-6f);
    // Adds 0.125 x 2 = 0.25 s, which brings the position to the clip's length of 1 s. Reaching the
    // end is enough to stop, and the position goes back to 0.
    s.Advance(0.125f);
    EXPECT_FALSE(s.IsPlaying()); // past the end of a non-looping clip
    EXPECT_EQ(s.PlaybackTime(), 0.0f);

    s.loop = true;
    s.Play();
    s.Advance(0.6f);
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_NEAR(s.PlaybackTime(), 0.2f, 1e-5f); // 1.2 s into a 1 s loop
    s.Play();                                   // restarts from the beginning
    EXPECT_EQ(s.PlaybackTime(), 0.0f);
    // Counts the three calls to Play above; the wrap of the loop adds nothing.
    EXPECT_EQ(s.PlayCount(), 3u);
    s.Stop();
    EXPECT_FALSE(s.IsPlaying());
    s.Advance(1.0f);
    EXPECT_EQ(s.PlaybackTime(), 0.0f); // a stopped source stands still

    AudioSource silent; // no clip: done at once
    silent.Play();
    silent.Advance(0.01f);
    EXPECT_FALSE(silent.IsPlaying());
}

TEST(AudioSource, PlayOnAwakeStartsWithItsObject) {
    Engine engine{EngineConfig{}};
    GameObject* o = engine.CreateObject("Horn");
    // The object is inactive while the source is added and set up, so the clip and playOnAwake are
    // in place when activation starts the sound.
    o->SetActive(false);
    auto* s = o->AddComponent<AudioSource>();
    s->clip = Clip(1.0f);
    s->playOnAwake = true;
    EXPECT_FALSE(s->IsPlaying());
    o->SetActive(true);
    EXPECT_TRUE(s->IsPlaying());
}

TEST(RecordingAudioBackend, RecordsStartsRestartsAndStops) {
    RecordingAudioBackend backend;
    const VoiceId a = 1, b = 2;
    auto voice = [](VoiceId id, const char* name, bool playing, uint32_t count) {
        Voice v;
        v.id = id;
        v.name = name;
        v.playing = playing;
        v.playCount = count;
        return v;
    };
    // Events come from comparing a voice with the frame before. In frame 2 the first voice stays
    // playing, and its count going from 1 to 2 alone marks the restart, which gives a second start
    // with no stop between. A voice missing from the list counts as stopped.
    backend.Sync({voice(a, "Car/Engine", true, 1), voice(b, "Horn", false, 0)}, false); // frame 0: a starts
    backend.Sync({voice(a, "Car/Engine", true, 1), voice(b, "Horn", true, 1)}, false);  // frame 1: b starts
    backend.Sync({voice(a, "Car/Engine", true, 2), voice(b, "Horn", false, 1)}, true);  // frame 2: a restarts, b stops
    backend.Sync({}, false);                                                            // frame 3: a vanishes
    std::vector<std::string> got;
    for (const auto& e : backend.Events())
        got.push_back(std::to_string(e.frame) + " " + e.name + (e.started ? " start" : " stop"));
    EXPECT_EQ(got, (std::vector<std::string>{"0 Car/Engine start", "1 Horn start", "2 Car/Engine start", "2 Horn stop",
                                             "3 Car/Engine stop"}));
    // Pausing in frame 2 added no event, and the last Sync call has replaced both the paused flag
    // and the voice list.
    EXPECT_FALSE(backend.LastPaused());
    EXPECT_TRUE(backend.LastVoices().empty());
}

TEST(WavLoader, CorruptedHeadersNeverCrash) {
    const std::string good = MakeWav(1, 2, 8000, 16, Pcm16({1, 2, 3, 4, 5, 6, 7, 8}));
    // A fixed seed damages the same bytes on each run, so a failure can be repeated.
    std::mt19937 rng(99);
    for (int i = 0; i < 3000; ++i) {
        std::string bad = good;
        // Overwrites one to four bytes among the first 56, which is everything before the samples:
        // 12 of RIFF header, 12 of LIST, 24 of format chunk and 8 of data chunk header.
        for (int k = 0; k < 1 + i % 4; ++k) bad[rng() % 56] = char(rng() & 0xFF); // header and first chunks
        std::string error;
        auto clip = AudioClip::LoadWav(bad, &error);
        // Damage may still leave a readable file, so both outcomes are accepted as long as a clip
        // is within range and a refusal has a reason.
        if (clip) {
            EXPECT_GT(clip->sampleRate, 0);
            // NaN fails both comparisons, so this also catches sample bytes reread as floats that
            // are not numbers.
            for (float s : clip->samples) EXPECT_TRUE(s >= -1.0f && s <= 1.0f);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(AudioSource, EverySourceAndEveryCopyHasItsOwnVoiceId) {
    AudioSource a;
    AudioSource b;
    // A memberwise copy would carry the id along, so copying has to give out a new one.
    AudioSource copy(a);
    EXPECT_NE(a.Id(), b.Id());
    EXPECT_NE(a.Id(), copy.Id());
    EXPECT_NE(b.Id(), copy.Id());
}
