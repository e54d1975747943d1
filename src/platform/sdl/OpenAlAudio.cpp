/*
 * Keeps OpenAL sources in step with the list of voices handed in on each call. Opening creates a
 * device, a context and the pool of sources; Sync then ranks the voices, releases sources that
 * lost their voice, and applies, starts, pauses or resumes the rest. Each source is either in
 * free_ or held by one entry of assigned_, and everything rests on that split. A null context_
 * marks the silent state, which Sync and Render check before they touch OpenAL.
 */
#include "platform/sdl/OpenAlAudio.h"

#include "platform/Log.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace Platform {

namespace {

ALCdevice* Dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* Ctx(void* p) { return static_cast<ALCcontext*>(p); }

// The loopback entry points are fetched at run time: a library without the extension leaves them null.
struct LoopbackApi {
    LPALCLOOPBACKOPENDEVICESOFT open = nullptr;
    LPALCISRENDERFORMATSUPPORTEDSOFT isSupported = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;
    bool Load() {
        // The extension must be asked for before its functions are fetched, and all three pointers
        // are needed for success.
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
        open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        isSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
            alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
        render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        return open && isSupported && render;
    }
};

// One table shared by every backend object: OpenLoopback fills it and Render calls through it.
LoopbackApi& Loopback() {
    static LoopbackApi api;
    return api;
}

// std::clamp would pass a NaN through, so values that are not finite are replaced first: normal
// pitch here, silence for the gain.
float ClampPitch(float p) { return std::isfinite(p) ? std::clamp(p, 0.01f, 8.0f) : 1.0f; }
float ClampGain(float g) { return std::isfinite(g) ? std::clamp(g, 0.0f, 1.0f) : 0.0f; }

} // namespace

// Sources go before buffers, because OpenAL refuses to delete a buffer still attached to a source.
// The AL calls act on the current context, so it is made current first, then detached before it is
// destroyed; the device closes last.
OpenAlAudio::~OpenAlAudio() {
    if (context_) {
        alcMakeContextCurrent(Ctx(context_));
        if (!pool_.empty()) {
            alSourceStopv(ALsizei(pool_.size()), pool_.data());
            alDeleteSources(ALsizei(pool_.size()), pool_.data());
        }
        for (auto& [clip, entry] : buffers_) alDeleteBuffers(1, &entry.second);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(Ctx(context_));
    }
    if (device_) alcCloseDevice(Dev(device_));
}

std::unique_ptr<OpenAlAudio> OpenAlAudio::Open(int maxSources) {
    std::unique_ptr<OpenAlAudio> audio(new OpenAlAudio());
    audio->device_ = alcOpenDevice(nullptr);
    if (!audio->device_) {
        Log::Line("Sound: no audio device could be opened; the game runs silent.");
        return audio;
    }
    // Attributes are key and value pairs ended by a zero. The mono source count is a request; the
    // real pool size is found in CreateContext.
    const ALCint attributes[] = {ALC_MONO_SOURCES, maxSources, 0};
    if (!audio->CreateContext(attributes, maxSources)) {
        Log::Line("Sound: the audio device refused a context; the game runs silent.");
        alcCloseDevice(Dev(audio->device_));
        // Cleared so that the destructor does not close the device a second time.
        audio->device_ = nullptr;
    }
    return audio;
}

std::unique_ptr<OpenAlAudio> OpenAlAudio::OpenLoopback(int sampleRate, int maxSources) {
    std::unique_ptr<OpenAlAudio> audio(new OpenAlAudio());
    LoopbackApi& api = Loopback();
    if (!api.open && !api.Load()) {
        Log::Line("Sound: OpenAL has no loopback device; rendering stays silent.");
        return audio;
    }
    audio->device_ = api.open(nullptr);
    if (!audio->device_) {
        Log::Line("Sound: the loopback device could not be opened; rendering stays silent.");
        return audio;
    }
    if (!api.isSupported(Dev(audio->device_), sampleRate, ALC_MONO_SOFT, ALC_FLOAT_SOFT)) {
        Log::Line("Sound: the loopback device cannot render mono float samples; rendering stays silent.");
        alcCloseDevice(Dev(audio->device_));
        audio->device_ = nullptr;
        return audio;
    }
    // A loopback device has no output format of its own, so channels, sample type and rate must
    // all be given here.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_MONO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,           ALC_FREQUENCY, sampleRate,
                                 ALC_MONO_SOURCES,         maxSources,    0};
    audio->loopback_ = true;
    audio->sampleRate_ = sampleRate;
    if (!audio->CreateContext(attributes, maxSources)) {
        Log::Line("Sound: the loopback device refused a context; rendering stays silent.");
        alcCloseDevice(Dev(audio->device_));
        audio->device_ = nullptr;
    }
    return audio;
}

bool OpenAlAudio::CreateContext(const int* attributes, int maxSources) {
    ALCcontext* ctx = alcCreateContext(Dev(device_), attributes);
    if (!ctx) return false;
    alcMakeContextCurrent(ctx);
    context_ = ctx;
    alDistanceModel(AL_NONE);
    // Clears any earlier error; otherwise the first check in the loop would see it and leave the
    // pool empty.
    alGetError();
    // Takes as many sources as the device gives, up to maxSources.
    for (int i = 0; i < maxSources; ++i) {
        ALuint s = 0;
        alGenSources(1, &s);
        if (alGetError() != AL_NO_ERROR) break;
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(s, AL_POSITION, 0, 0, 0);
        alSourcef(s, AL_ROLLOFF_FACTOR, 0);
        pool_.push_back(s);
    }
    // Reversed because sources are taken from the back: a pool of 1, 2, 3 becomes 3, 2, 1 and
    // source 1 is handed out first.
    free_.assign(pool_.rbegin(), pool_.rend());
    return true;
}

// Returns the clip's cached buffer, or converts its samples to 16 bits and uploads them. Samples
// are clamped first, so 1.0 becomes 32767, -1.0 becomes -32767 and 1.5 cannot overflow; a NaN
// becomes silence.
unsigned OpenAlAudio::BufferFor(const std::shared_ptr<const AudioClip>& clip) {
    auto it = buffers_.find(clip.get());
    if (it != buffers_.end()) return it->second.second;
    std::vector<int16_t> pcm(clip->samples.size());
    for (size_t i = 0; i < pcm.size(); ++i) {
        const float s = std::isfinite(clip->samples[i]) ? std::clamp(clip->samples[i], -1.0f, 1.0f) : 0.0f;
        pcm[i] = int16_t(std::lround(s * 32767.0f));
    }
    ALuint buffer = 0;
    alGetError();
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), ALsizei(pcm.size() * sizeof(int16_t)),
                 std::max(1, clip->sampleRate));
    if (alGetError() != AL_NO_ERROR) {
        Log::Warning("Sound: clip \"" + clip->name + "\" could not be handed to the audio device.");
        alDeleteBuffers(1, &buffer);
        // The failure is cached as buffer 0, so the clip stays silent and the warning is not
        // repeated each frame.
        buffer = 0;
    }
    // The cache holds the clip, so its address stays unique for as long as the buffer lives.
    buffers_[clip.get()] = {clip, buffer};
    return buffer;
}

void OpenAlAudio::Release(VoiceId id) {
    auto it = assigned_.find(id);
    if (it == assigned_.end()) return;
    const ALuint s = it->second.source;
    alSourceStop(s);
    // Detaches the buffer, so an idle source holds no clip's data.
    alSourcei(s, AL_BUFFER, 0);
    free_.push_back(s);
    assigned_.erase(it);
}

namespace {
// Tells a source held by the pause from one that has played to its end, which must not be started
// again on resume.
bool IsPaused(ALuint source) {
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PAUSED;
}
} // namespace

// Starts the source at the voice's play position (or leaves it waiting while the pause lasts).
void OpenAlAudio::Start(Assigned& a, const Voice& v) {
    const ALuint s = a.source;
    // OpenAL refuses a new buffer on a playing or paused source, so it is stopped first.
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, ALint(BufferFor(v.clip)));
    alSourcei(s, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
    // Recorded before the early returns below, so that Sync does not take a waiting or finished
    // voice for a changed one and restart it every frame.
    a.clip = v.clip.get();
    a.playCount = v.playCount;
    a.started = false;
    a.ignorePause = v.ignorePause;
    if (paused_ && !v.ignorePause) return;
    const float length = v.clip->Length();
    float offset = std::max(0.0f, v.position);
    if (length > 0 && offset >= length) {
        if (!v.loop) return; // already past its end: nothing left to hear
        // A looping clip of 2 seconds at position 5 starts at 1; OpenAL rejects an offset beyond
        // the buffer's end.
        offset = std::fmod(offset, length);
    }
    alSourcef(s, AL_SEC_OFFSET, offset);
    alSourcePlay(s);
    a.started = true;
}

void OpenAlAudio::Apply(Assigned& a, const Voice& v) {
    alSourcef(a.source, AL_GAIN, ClampGain(v.volume));
    alSourcef(a.source, AL_PITCH, ClampPitch(v.pitch));
    alSourcei(a.source, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
}

void OpenAlAudio::Sync(const std::vector<Voice>& voices, bool paused) {
    if (!context_) return;
    alcMakeContextCurrent(Ctx(context_));

    // Rank the voices that want to sound: most important first, ties in list order.
    std::vector<const Voice*> wanted;
    for (const Voice& v : voices)
        if (v.playing && v.clip && !v.clip->samples.empty()) wanted.push_back(&v);
    std::stable_sort(wanted.begin(), wanted.end(),
                     [](const Voice* a, const Voice* b) { return a->priority < b->priority; });
    // With a pool of two and priorities 5, 0, 5, the voice with 0 and the first 5 stay and the
    // last is cut.
    if (wanted.size() > pool_.size()) wanted.resize(pool_.size());

    // Free the sources of voices that stopped, vanished or lost their place to more important ones.
    std::vector<VoiceId> drop;
    for (const auto& [id, a] : assigned_)
        if (std::none_of(wanted.begin(), wanted.end(), [&](const Voice* v) { return v->id == id; })) drop.push_back(id);
    for (VoiceId id : drop) Release(id);

    // Worked out before paused_ is overwritten; paused_ must in turn be updated before the loop,
    // because Start reads it.
    const bool resume = paused_ && !paused;
    paused_ = paused;
    for (const Voice* v : wanted) {
        auto it = assigned_.find(v->id);
        if (it == assigned_.end()) {
            // free_ cannot be empty here: wanted is no longer than the pool, and after the
            // releases only wanted voices hold sources.
            it = assigned_.emplace(v->id, Assigned{free_.back()}).first;
            free_.pop_back();
            Apply(it->second, *v);
            Start(it->second, *v);
            continue;
        }
        Assigned& a = it->second;
        Apply(a, *v);
        a.ignorePause = v->ignorePause;
        if (a.clip != v->clip.get() || a.playCount != v->playCount)
            Start(a, *v);
        else if (resume && a.started && IsPaused(a.source))
            alSourcePlay(a.source); // a paused source goes on where it stopped
        else if (resume && !a.started)
            Start(a, *v);
    }
    // Runs on every call during a pause, so a voice that stops ignoring the pause midway is halted
    // too. Sources that have finished are left alone.
    if (paused) {
        for (auto& [id, a] : assigned_) {
            if (a.ignorePause) continue;
            ALint state = 0;
            alGetSourcei(a.source, AL_SOURCE_STATE, &state);
            if (state == AL_PLAYING) alSourcePause(a.source);
        }
    }
}

// The result has the requested length even when silent, filled with zeros; a negative count gives
// an empty vector. Mono output makes one float per frame, so the vector's size is also the frame
// count.
std::vector<float> OpenAlAudio::Render(int frames) {
    std::vector<float> out(size_t(std::max(0, frames)), 0.0f);
    if (!context_ || !loopback_ || out.empty()) return out;
    Loopback().render(Dev(device_), out.data(), ALCsizei(out.size()));
    return out;
}

} // namespace Platform
