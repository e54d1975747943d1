/*
 * Turns WAV bytes into mono float clips and keeps the play state of sound sources. LoadWav first
 * walks the chunks to find the format and the samples, then checks them, and only then decodes
 * each frame and averages its channels. A source joins the engine's list in Awake and leaves it in
 * its destructor. In between, Play and Stop set its state, and Advance moves the position by the
 * time passed, scaled by pitch, until the clip wraps or ends. No sound is put out here: the code
 * only keeps the state from which playing can be described.
 */
#include "platform/Audio.h"

#include "platform/Engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace Platform {

bool AudioListener::pause = false;
float AudioListener::volume = 1.0f;
float AudioListener::engineVolume = 1.0f;
float AudioListener::effectsVolume = 1.0f;
bool AudioListener::mute = false;

// ---------------------------------------------------------------- WAV files

namespace {
// Built byte by byte, so neither the machine's byte order nor the alignment of p matters. The
// casts come before the shifts because a high byte shifted by 24 would not fit a signed int.
uint32_t Le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

constexpr uint16_t kFormatPcm = 1, kFormatFloat = 3, kFormatExtensible = 0xFFFE;

// One sample of the given encoding, scaled to -1..1.
float DecodeSample(const unsigned char* p, uint16_t format, uint16_t bits) {
    if (format == kFormatFloat) {
        float f;
        std::memcpy(&f, p, 4);
        // NaN and infinity become silence; otherwise one such sample would spoil the whole mixed
        // frame.
        return std::isfinite(f) ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
    }
    switch (bits) {
    case 8:
        return (float(p[0]) - 128.0f) / 128.0f; // 8-bit WAV is unsigned
    case 16:
        // The cast to int16_t brings back the sign: bytes 00 80 are -32768 and give -1, bytes FF
        // 7F are 32767 and give just under 1.
        return float(int16_t(Le16(p))) / 32768.0f;
    case 24: {
        // The three bytes fill the top of a 32-bit word, and the shift back down carries the sign
        // along: FF FF FF becomes -256, then -1.
        int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
        return float(v) / 8388608.0f;
    }
    // This is the 32-bit case, since LoadWav lets only 8, 16, 24 and 32 bits through.
    default:
        return float(double(int32_t(Le32(p))) / 2147483648.0);
    }
}
} // namespace

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& bytes, std::string* error) {
    auto fail = [error](const std::string& why) -> std::shared_ptr<AudioClip> {
        if (error) *error = why;
        return nullptr;
    };
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    // The size field in bytes 4 to 7 is not checked; the walk below goes by the real length of the
    // data.
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return fail("not a WAV file (no RIFF/WAVE header)");

    bool haveFormat = false;
    uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
    uint32_t rate = 0;
    const unsigned char* samples = nullptr;
    size_t sampleBytes = 0;
    // Chunks follow one another, each padded to an even length; unknown ones are skipped.
    for (size_t pos = 12; pos + 8 <= size;) {
        const unsigned char* chunk = data + pos;
        const size_t length = Le32(chunk + 4);
        // Cannot wrap, because the loop condition keeps a whole 8-byte chunk header within the
        // data.
        const size_t available = size - pos - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16 || available < 16) return fail("WAV format chunk is truncated");
            format = Le16(chunk + 8);
            channels = Le16(chunk + 10);
            rate = Le32(chunk + 12);
            blockAlign = Le16(chunk + 20);
            bits = Le16(chunk + 22);
            if (format == kFormatExtensible) {
                // The real format code is the first two bytes of the sub-format GUID.
                if (length < 40 || available < 40) return fail("WAV extensible format chunk is truncated");
                format = Le16(chunk + 8 + 24);
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (length > available)
                return fail("WAV data is truncated (" + std::to_string(available) + " of " + std::to_string(length) +
                            " bytes)");
            // Of several data chunks the last one counts. An empty one still sets the pointer and
            // so gives a clip with no samples, not an error.
            samples = chunk + 8;
            sampleBytes = length;
        }
        if (length > available) break; // a truncated chunk we do not need: nothing follows it
        // An odd chunk has one padding byte: a length of 5 moves on by 8 + 5 + 1 = 14.
        pos += 8 + length + (length & 1);
    }
    // The checks wait until the walk is over, so the format and data chunks may come in either
    // order.
    if (!haveFormat) return fail("WAV file has no format chunk");
    if (!samples) return fail("WAV file has no data chunk");
    if (format != kFormatPcm && format != kFormatFloat)
        return fail("WAV encoding " + std::to_string(format) + " is not supported (only PCM and 32-bit float)");
    const bool bitsOk = format == kFormatFloat ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if (!bitsOk) return fail("WAV sample size of " + std::to_string(bits) + " bits is not supported");
    if (channels == 0) return fail("WAV file has no channels");
    if (rate == 0) return fail("WAV sample rate is 0");
    if (rate > 1000000) return fail("WAV sample rate " + std::to_string(rate) + " is not plausible");
    // At least 1 here, as channels and bits have been checked, so the division below is valid.
    // 16-bit stereo gives 4.
    const size_t frameBytes = size_t(channels) * (bits / 8);
    // The decoding loop steps by frameBytes, so a file that states another frame size would be
    // read out of step and is refused.
    if (blockAlign != frameBytes)
        return fail("WAV block size " + std::to_string(blockAlign) + " does not match " + std::to_string(channels) +
                    " channels of " + std::to_string(bits) + " bits");

    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = int(rate);
    const size_t frames = sampleBytes / frameBytes; // a partial last frame is dropped
    clip->samples.resize(frames);
    for (size_t f = 0; f < frames; ++f) {
        const unsigned char* frame = samples + f * frameBytes;
        float sum = 0;
        for (size_t c = 0; c < channels; ++c) sum += DecodeSample(frame + c * (bits / 8), format, bits);
        // The average, not the sum, keeps the mix within -1..1: channels of 0.5 and -0.1 give 0.2.
        clip->samples[f] = sum / float(channels);
    }
    return clip;
}

// ---------------------------------------------------------------- AudioSource

void AudioSource::Fields(FieldVisitor& v) {
    Field(v, "clip", clip);
    Field(v, "loop", loop);
    Field(v, "playOnAwake", playOnAwake);
    Field(v, "volume", volume);
    Field(v, "pitch", pitch);
    Field(v, "priority", priority);
    Field(v, "ignoreListenerPause", ignoreListenerPause);
}

AudioSource::~AudioSource() {
    // The engine may already be gone when a source is destroyed, hence TryGet and not Get.
    if (Engine* e = Engine::TryGet()) e->UnregisterAudioSource(this);
}

void AudioSource::Awake() {
    // Only created sources are heard, so the engine keeps a list of them rather than searching.
    Engine::Get().RegisterAudioSource(this);
    if (playOnAwake) Play();
}

void AudioSource::OnDestroy() { Stop(); }

void AudioSource::Play() {
    playing_ = true;
    position_ = 0;
    // Counted even when the source is already playing, so a restart can be told from playing on.
    ++playCount_;
}

void AudioSource::Stop() {
    playing_ = false;
    position_ = 0;
}

void AudioSource::Advance(float seconds) {
    if (!playing_) return;
    const float length = clip ? clip->Length() : 0.0f;
    if (length <= 0) { // nothing to play: the source is done at once
        Stop();
        return;
    }
    // Pitch scales the time: 0.5 s at pitch 2 moves 1 s through the clip.
    position_ += seconds * pitch;
    // Without loop, leaving the clip at either end stops the source, so a negative pitch started
    // from 0 ends at the first step.
    if (position_ >= 0 && position_ < length) return;
    if (loop) {
        // fmod keeps the sign and copes with steps longer than the clip. For a 2 s clip, 5 becomes
        // 1, and -0.5 becomes 1.5 after the line below.
        position_ = std::fmod(position_, length);
        if (position_ < 0) position_ += length; // a negative pitch plays backwards
    } else {
        Stop();
    }
}

// A name that was set wins over the object's path; with neither, the result is empty.
std::string Voice::Name() const { return name.empty() && object ? object->Path() : name; }

} // namespace Platform
