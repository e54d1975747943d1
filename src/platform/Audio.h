// The audio model: clips (shared assets), sound sources (components) and a global pause.
// The engine hands the backend a plain list of voices once per frame; the backend plays them.
// Game code only touches AudioSource and AudioListener; it never sees a backend.
#pragma once
#include "platform/GameObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Platform {

// A sound clip: mono samples (float, -1..1) at a sample rate, loaded from a WAV file in content.
class AudioClip final : public AssetBase {
public:
    int sampleRate = 44100;
    std::vector<float> samples;
    float Length() const { return sampleRate > 0 ? float(samples.size()) / float(sampleRate) : 0.0f; }
    // Reads a PCM WAV file (8/16/32-bit integer or 32-bit float, any channel count; mixed to mono).
    static std::shared_ptr<AudioClip> LoadWav(const std::string& bytes, std::string* error);
};

// The player's mix: which volume setting a source answers to besides the master volume.
enum class SoundGroup : int32_t { Effects = 0, Engine = 1 };

// Identity of a sound source for the device; a new source (or a copy) gets a new one, so a source
// made where an old one stood is never taken for it.
using VoiceId = uint64_t;

class AudioSource final : public Component {
    VELOTRIX_COMPONENT(AudioSource)
public:
    AssetRef<AudioClip> clip;
    bool loop = false;
    bool playOnAwake = false;
    float volume = 1;
    float pitch = 1;
    // 0 is the most important, 256 the least. When the device runs short of voices, the sources
    // with the lowest importance (highest number; later ones on a tie) are the ones left silent.
    int32_t priority = 128;
    // Plays on through the global pause (menu sounds such as button clicks).
    bool ignoreListenerPause = false;
    // Set by the game where it makes the source (a car's engine note); not stored in content.
    SoundGroup group = SoundGroup::Effects;

    void Fields(FieldVisitor& v) override;
    ~AudioSource() override;
    void Awake() override;
    void OnDestroy() override;

    // Starts the clip from its beginning (restarts it if playing).
    void Play();
    void Stop();
    bool IsPlaying() const { return playing_; }
    // Seconds into the clip, advanced by the engine in real time while not paused.
    float PlaybackTime() const { return position_; }
    uint32_t PlayCount() const { return playCount_; }
    VoiceId Id() const { return id_.value; }

    // Engine: advances the play position by seconds of real time; a non-looping clip ends by itself.
    void Advance(float seconds);

private:
    // A fresh number for every source, copies included.
    struct Serial {
        VoiceId value = Next();
        Serial() = default;
        Serial(const Serial&) : value(Next()) {}
        Serial& operator=(const Serial&) { return *this; }
        static VoiceId Next() {
            static VoiceId last = 0;
            return ++last;
        }
    };
    Serial id_;
    bool playing_ = false;
    float position_ = 0;
    uint32_t playCount_ = 0;
};

// Global audio state: pause silences every source and resumes them where they were.
// The mix: master, engine and effects volume (0..1 each) and mute scale what every source asks for.
// A muted source still plays on, silent, so its pitch keeps following the game.
struct AudioListener {
    static bool pause;
    static float volume;
    static float engineVolume;
    static float effectsVolume;
    static bool mute;
    // What a source of the group sounds at, times its own volume.
    static float Gain(SoundGroup group) {
        if (mute) return 0.0f;
        return volume * (group == SoundGroup::Engine ? engineVolume : effectsVolume);
    }
};

// What one sound source asks of the device this frame.
struct Voice {
    VoiceId id = 0; // one per source, never reused within a run
    std::shared_ptr<const AudioClip> clip;
    bool loop = false;
    bool playing = false;
    float volume = 1;
    float pitch = 1;
    int priority = 128;
    bool ignorePause = false; // sounds on while the rest is paused
    uint32_t playCount = 0;   // changes when Play() restarts the clip
    float position = 0;       // seconds into the clip
    std::string name;         // the source's object path, for logs and tests (empty: see object)
    // The source's object, alive during the Sync the voice is handed to (never kept beyond it):
    // its path is worked out only by a backend that asks, not every frame for every source.
    const GameObject* object = nullptr;
    std::string Name() const;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Called once a frame with every live source's voice; voices that vanished are stopped.
    virtual void Sync(const std::vector<Voice>& voices, bool paused) = 0;
};

// A sound device that plays and keeps nothing: for runs that race without being heard (the dyno, the
// balance table, long soaks, where the headless recorder's log of every start and stop would grow).
class SilentAudio final : public AudioBackend {
public:
    void Sync(const std::vector<Voice>&, bool) override {}
};

} // namespace Platform
