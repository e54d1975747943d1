// The player's mix: what the preferences hold reaches every sound source, hand-edited values are
// clamped, and the mix survives a restart.
#include "platform/Engine.h"
#include "platform/headless/RecordingAudio.h"
#include "ui/SoundSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <unistd.h>

using namespace Korvane::Velotrix;
using Platform::AudioListener;
using Platform::SoundGroup;

namespace {

namespace fs = std::filesystem;

// Gives each test an empty data folder named after the process id, so test processes running at
// the same time keep apart. The mix lives in static members of AudioListener, which outlive an
// engine; the destructor therefore puts volumes and mute back to full and unmuted, or one test's
// mix would carry into the next.
struct SoundSettingsTest : ::testing::Test {
    fs::path data = fs::temp_directory_path() / ("velotrix-sound-" + std::to_string(::getpid()));
    SoundSettingsTest() {
        fs::remove_all(data);
        fs::create_directories(data);
    }
    ~SoundSettingsTest() override {
        // With an error code the removal reports failure instead of throwing; an exception leaving
        // a destructor would end the whole test run.
        std::error_code ec;
        fs::remove_all(data, ec);
        AudioListener::volume = AudioListener::engineVolume = AudioListener::effectsVolume = 1;
        AudioListener::mute = false;
    }
    Platform::EngineConfig Config() const {
        Platform::EngineConfig c;
        c.dataDir = data;
        return c;
    }
};

TEST_F(SoundSettingsTest, TheStoredMixIsClampedAppliedAndKeptAcrossARestart) {
    struct Case {
        const char* what;
        int stored; // -1000: no key at all
        float applied;
    };
    // Stored values are percentages: 50 becomes 0.5, 250 is cut to 1.0 and -1 is raised to 0.0. A
    // missing key must give full volume, unlike a stored 0, which is silence.
    const Case cases[] = {
        {"absent", -1000, 1.0f}, {"half", 50, 0.5f}, {"250", 250, 1.0f}, {"-1", -1, 0.0f}, {"silent", 0, 0.0f},
    };
    for (const Case& c : cases) {
        fs::remove_all(data);
        fs::create_directories(data);
        {
            // The inner scope destroys the first engine before the second one opens the same
            // folder.
            Platform::Engine first{Config()};
            if (c.stored != -1000) first.prefs().SetInt(SoundSettings::kEngineKey, c.stored);
            first.prefs().SetInt(SoundSettings::kEffectsKey, 30);
        }
        Platform::Engine next{Config()}; // a new launch reads the file the first one wrote
        SoundSettings::ApplyStored();
        EXPECT_FLOAT_EQ(AudioListener::engineVolume, c.applied) << c.what;
        // The effects key holds 30 in each case and the master key is not written, so 0.3 and 1.0
        // here show that the engine value touches neither.
        EXPECT_FLOAT_EQ(AudioListener::effectsVolume, 0.3f) << c.what;
        EXPECT_FLOAT_EQ(AudioListener::volume, 1.0f) << c.what;
        EXPECT_FALSE(AudioListener::mute) << c.what;
    }
}

// Mute silences every source without stopping it, so the engine note's pitch goes on following the
// revs and an unmuted engine is where the car is; the volumes scale by group.
TEST_F(SoundSettingsTest, TheMixScalesEachSourceAndMuteKeepsThemPlaying) {
    Platform::Engine engine{Config()};
    auto audio = std::make_unique<Platform::RecordingAudioBackend>();
    // The engine takes ownership below, so the plain pointer is kept first; it is usable only
    // while the engine holds this backend.
    Platform::RecordingAudioBackend* heard = audio.get();
    engine.SetAudio(std::move(audio));
    auto made = std::make_shared<Platform::AudioClip>();
    // The samples can be silent because the test reads the volume and pitch handed to the backend,
    // not the sound. Looping keeps the sources from ending between the frames that are checked.
    made->samples.assign(44100, 0.0f);
    const std::shared_ptr<const Platform::AudioClip> clip = made;
    auto* engineNote = engine.CreateObject("Engine")->AddComponent<Platform::AudioSource>();
    auto* click = engine.CreateObject("Click")->AddComponent<Platform::AudioSource>();
    for (auto* s : {engineNote, click}) {
        s->clip = clip;
        s->loop = true;
        s->volume = 0.5f;
        s->Play();
    }
    // Only this source joins the engine group. The click keeps its default group, so the engine
    // volume of 40 must leave it alone.
    engineNote->group = SoundGroup::Engine;
    engine.prefs().SetInt(SoundSettings::kMasterKey, 50);
    engine.prefs().SetInt(SoundSettings::kEngineKey, 40);
    SoundSettings::ApplyStored();
    // Runs one frame so that changes reach the backend, then collects its voices by object name.
    // The playing check sits in here, so it also covers the muted frame.
    auto volumes = [&] {
        engine.RunFrame(1.0 / 60.0);
        std::map<std::string, std::pair<float, float>> out; // name: volume, pitch
        for (const auto& v : heard->LastVoices()) {
            EXPECT_TRUE(v.playing) << v.name;
            out[v.name] = {v.volume, v.pitch};
        }
        return out;
    };
    auto seen = volumes();
    // Own volume times master times group: 0.5 * 0.5 * 0.4 = 0.1 for the engine note, and 0.5 *
    // 0.5 = 0.25 for the click.
    EXPECT_FLOAT_EQ(seen["Engine"].first, 0.5f * 0.5f * 0.4f);
    EXPECT_FLOAT_EQ(seen["Click"].first, 0.5f * 0.5f);

    // ApplyStored is not called again from here on, so the toggle itself has to change both the
    // preference and what is heard.
    SoundSettings::ToggleMute(nullptr);
    EXPECT_EQ(engine.prefs().GetInt(SoundSettings::kMuteKey), 1);
    engineNote->pitch = 1.7f; // the revs climb while muted
    seen = volumes();
    EXPECT_FLOAT_EQ(seen["Engine"].first, 0.0f);
    EXPECT_FLOAT_EQ(seen["Click"].first, 0.0f);
    EXPECT_FLOAT_EQ(seen["Engine"].second, 1.7f);
    SoundSettings::ToggleMute(nullptr);
    seen = volumes();
    EXPECT_FLOAT_EQ(seen["Engine"].first, 0.5f * 0.5f * 0.4f);
    EXPECT_FLOAT_EQ(seen["Engine"].second, 1.7f);
}

} // namespace
