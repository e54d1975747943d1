// The OpenAL Soft audio backend: turns the engine's per-frame list of voices into OpenAL sources.
// Owns one device and context, a fixed pool of sources and one buffer per clip it has played.
// Includes AL only in the .cpp; the app picks it (Open), window tests render it into memory (OpenLoopback).
//
// What each voice becomes:
//   - a source from the pool, playing the clip's buffer (made once per clip, kept for the run), with
//     looping, gain = volume (0..1) and pitch (clamped to 0.01..8; OpenAL refuses 0 and below);
//   - started at the voice's play position when it first gets a source, restarted from its position
//     when its play count changes (AudioSource::Play), stopped when it stops or vanishes;
//   - sources are non-positional (relative to the listener, no distance fall-off): the game's sound
//     is a single engine note per car, not a 3D scene.
// Priority: the pool holds at most maxSources sources (fewer if the device gives fewer). Each frame
// the playing voices are ranked by priority (0 most important; a tie keeps the list order) and only
// the first pool-size voices sound; the rest are not played. A more important voice that starts
// later takes the source of the least important one sounding. A voice that regains a source starts
// again at its current play position.
// Global pause pauses every source where it is and resumes them all; voices that start while paused
// wait and begin on resume.
// With no sound device the backend logs one line and stays silent (Sync does nothing).
#pragma once
#include "platform/Audio.h"

#include <map>
#include <memory>
#include <vector>

namespace Platform {

class OpenAlAudio final : public AudioBackend {
public:
    ~OpenAlAudio() override;
    OpenAlAudio(const OpenAlAudio&) = delete;
    OpenAlAudio& operator=(const OpenAlAudio&) = delete;

    // The default output device. Never fails: without a device the backend is silent.
    static std::unique_ptr<OpenAlAudio> Open(int maxSources = 32);
    // A device that renders into memory on request (Render), mono float samples at sampleRate.
    // Silent (and IsSilent) when the library lacks the loopback extension.
    static std::unique_ptr<OpenAlAudio> OpenLoopback(int sampleRate, int maxSources = 32);

    void Sync(const std::vector<Voice>& voices, bool paused) override;

    // True when no device could be opened: nothing is played.
    bool IsSilent() const { return context_ == nullptr; }
    // Sources in the pool (0 when silent).
    int SourceCount() const { return int(pool_.size()); }
    // Voices that hold a source now.
    int SoundingCount() const { return int(assigned_.size()); }
    // Loopback only: mixes the next frames of output and returns them as mono samples (-1..1).
    std::vector<float> Render(int frames);

private:
    OpenAlAudio() = default;
    struct Assigned {
        unsigned source = 0;
        const AudioClip* clip = nullptr;
        uint32_t playCount = 0;
        bool started = false; // alSourcePlay was called (false: waits for the end of a pause)
        bool ignorePause = false;
    };
    bool CreateContext(const int* attributes, int maxSources);
    unsigned BufferFor(const std::shared_ptr<const AudioClip>& clip);
    void Release(VoiceId id);
    void Apply(Assigned& a, const Voice& v);
    void Start(Assigned& a, const Voice& v);

    void* device_ = nullptr;  // ALCdevice
    void* context_ = nullptr; // ALCcontext
    bool loopback_ = false;
    int sampleRate_ = 0;
    bool paused_ = false;
    std::vector<unsigned> pool_;           // every source of the pool
    std::vector<unsigned> free_;           // sources holding no voice
    std::map<VoiceId, Assigned> assigned_; // voice id -> its source
    std::map<const AudioClip*, std::pair<std::shared_ptr<const AudioClip>, unsigned>> buffers_;
};

} // namespace Platform
