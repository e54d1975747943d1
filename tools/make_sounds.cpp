// Synthesises the game's sound clips and writes them as WAV files (mono, 16-bit, 22050 Hz).
//   make_sounds [output folder]      (default: content/sounds)
// Every clip comes from the code below, with a fixed random seed, so a run always writes the same bytes.
//
// Engine loops: a firing frequency with a few harmonics, a half-order rumble (uneven firing), a
// per-cycle wobble of level (roughness) and a little combustion noise. Every component repeats a
// whole number of times in one second and the noise is filtered round the loop, so the clip's
// end joins its start without a click.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "ToolCommandLine.h"

namespace {

constexpr int kRate = 22050;
constexpr double kTau = 2 * std::numbers::pi;

using Samples = std::vector<float>;

// xorshift: small, fast and the same on every machine.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
    float Next() { // uniform in -1..1
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return float(state_ % 20001u) / 10000.0f - 1.0f;
    }

private:
    uint32_t state_;
};

// One-pole low-pass run twice round a loop, so the filtered loop is seamless.
Samples LoopedLowPass(const Samples& in, float cutoffHz) {
    const float a = 1.0f - std::exp(float(-kTau * cutoffHz / kRate));
    Samples out(in.size());
    float y = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < in.size(); ++i) out[i] = y += a * (in[i] - y);
    return out;
}

struct EngineCharacter {
    const char* name;
    int firingHz;                 // whole Hz, so one second holds whole cycles
    std::vector<float> harmonics; // level of harmonic 1, 2, 3, ...
    float rumble;                 // level of the half-order (firingHz / 2)
    float roughness;              // per-cycle wobble of level, 0..1
    float noise;                  // combustion noise level
    float noiseCutoffHz;
    uint32_t seed;
    int whineHz = 0; // a turbo or gear whine above the engine note, whole Hz
    float whine = 0; // its level
};

Samples EngineLoop(const EngineCharacter& c) {
    const int n = kRate; // one second
    Noise rng(c.seed);
    // Level wobble: one random value per firing cycle, blended smoothly, wrapping at the loop's end.
    std::vector<float> wobble(size_t(c.firingHz));
    for (float& w : wobble) w = 1.0f + c.roughness * rng.Next();
    Samples noise(static_cast<size_t>(n));
    for (float& s : noise) s = rng.Next();
    noise = LoopedLowPass(noise, c.noiseCutoffHz);

    Samples out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        const double cycle = t * c.firingHz;
        const size_t k = size_t(cycle) % wobble.size();
        const float f = float(cycle - std::floor(cycle));
        const float blend = 0.5f - 0.5f * std::cos(float(std::numbers::pi) * f);
        const float level = wobble[k] + (wobble[(k + 1) % wobble.size()] - wobble[k]) * blend;
        double s = c.rumble * std::sin(kTau * 0.5 * cycle);
        for (size_t h = 0; h < c.harmonics.size(); ++h)
            s += c.harmonics[h] * std::sin(kTau * double(h + 1) * cycle + 0.7 * double(h));
        if (c.whine > 0) s += c.whine * std::sin(kTau * c.whineHz * t) * (0.8 + 0.2 * std::sin(kTau * 3.0 * t));
        out[size_t(i)] = float(s) * level + c.noise * noise[size_t(i)] * 4.0f;
    }
    return out;
}

// An envelope: quick attack, exponential decay (seconds).
float Decay(double t, double attack, double tau) {
    return float((t < attack ? t / attack : 1.0) * std::exp(-std::max(0.0, t - attack) / tau));
}

Samples GearShift() {
    const int n = kRate * 18 / 100;
    Noise rng(7);
    Samples click(static_cast<size_t>(n));
    for (float& s : click) s = rng.Next();
    Samples out(static_cast<size_t>(n));
    double phase = 0;
    float hp = 0, prev = 0;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        phase += kTau * (95.0 - 45.0 * t / 0.18) / kRate; // a falling thump
        const float thump = float(std::sin(phase)) * Decay(t, 0.002, 0.045);
        hp = 0.85f * (hp + click[size_t(i)] - prev); // bright metallic click at the engagement
        prev = click[size_t(i)];
        // Two clacks: the old gear letting go, then the new one catching.
        const double t2 = t - 0.05;
        const float clack = hp * (Decay(t, 0.0005, 0.008) + (t2 > 0 ? 0.6f * Decay(t2, 0.0005, 0.01) : 0.0f));
        out[size_t(i)] = 0.8f * thump + 0.45f * clack;
    }
    return out;
}

Samples Nitro() {
    const int n = kRate * 3;
    Noise rng(11);
    Samples out(static_cast<size_t>(n));
    float hp = 0, prev = 0, lp = 0;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        const float x = rng.Next();
        hp = 0.9f * (hp + x - prev);
        prev = x;
        lp += 0.55f * (hp - lp); // keep the hiss below the harshest top end
        const float attack = float(std::min(1.0, t / 0.08));
        const float release = float(std::min(1.0, (3.0 - t) / 0.4));
        const float swell = 0.85f + 0.15f * float(std::sin(kTau * 3.0 * t));
        out[size_t(i)] = 0.5f * lp * attack * release * swell;
    }
    return out;
}

Samples Tone(double hz, double seconds, double tau, float level) {
    const int n = int(seconds * kRate);
    Samples out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        const float env = Decay(t, 0.004, tau) * float(std::min(1.0, (seconds - t) / 0.01));
        out[size_t(i)] = level * env * float(std::sin(kTau * hz * t) + 0.25 * std::sin(kTau * 2 * hz * t));
    }
    return out;
}

Samples ButtonClick() {
    const int n = kRate * 4 / 100;
    Samples out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        out[size_t(i)] =
            0.6f * Decay(t, 0.0005, 0.006) * float(std::sin(kTau * 1800 * t) + 0.5 * std::sin(kTau * 3100 * t));
    }
    return out;
}

// A steady sine of whole cycles per second: the reference tone for sound checks.
Samples TestTone(double hz) {
    Samples out(static_cast<size_t>(kRate));
    for (int i = 0; i < kRate; ++i) out[size_t(i)] = 0.5f * float(std::sin(kTau * hz * i / kRate));
    return out;
}

// Scales the clip so its loudest sample sits at peak.
void Normalize(Samples& s, float peak) {
    float m = 0;
    for (float x : s) m = std::max(m, std::abs(x));
    if (m > 0)
        for (float& x : s) x *= peak / m;
}

bool WriteWav(const std::filesystem::path& path, const Samples& s) {
    auto u32 = [](std::string& b, uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(char((v >> (8 * i)) & 0xff));
    };
    auto u16 = [](std::string& b, uint16_t v) {
        b.push_back(char(v & 0xff));
        b.push_back(char(v >> 8));
    };
    std::string b = "RIFF";
    u32(b, uint32_t(36 + s.size() * 2));
    b += "WAVEfmt ";
    u32(b, 16);
    u16(b, 1); // PCM
    u16(b, 1); // mono
    u32(b, kRate);
    u32(b, kRate * 2);
    u16(b, 2);
    u16(b, 16);
    b += "data";
    u32(b, uint32_t(s.size() * 2));
    for (float x : s) u16(b, uint16_t(int16_t(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f))));
    std::ofstream f(path, std::ios::binary);
    f.write(b.data(), std::streamsize(b.size()));
    return bool(f);
}

} // namespace

int main(int argc, char** argv) {
    std::string folder = "content/sounds";
    CLI::App app{"Synthesises the game's sound clips into FOLDER as WAV files (the same bytes every run)",
                 "make_sounds"};
    app.add_option("folder", folder, "Output folder (default: content/sounds, from the checkout)")->type_name("FOLDER");
    if (const int code = ParseToolCommandLine(app, argc, argv); code >= 0) return code;
    const std::filesystem::path dir = folder;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);

    const EngineCharacter engines[] = {
        // High-revving and smooth: a bright stack of harmonics, little rumble.
        {"engine_sport", 110, {0.55f, 0.45f, 0.35f, 0.28f, 0.18f, 0.12f}, 0.08f, 0.10f, 0.020f, 2500, 21},
        // Big and lazy: low firing note, strong half-order burble, rough.
        {"engine_muscle", 56, {0.7f, 0.35f, 0.30f, 0.12f, 0.08f}, 0.45f, 0.30f, 0.035f, 900, 33},
        // Small and buzzy: odd harmonics dominate, a thin top.
        {"engine_compact", 84, {0.5f, 0.12f, 0.38f, 0.08f, 0.22f, 0.05f, 0.12f}, 0.05f, 0.18f, 0.025f, 1800, 45},
        // Smooth and mellow: a round low note, soft even harmonics, hardly any roughness.
        {"engine_saloon", 70, {0.7f, 0.30f, 0.15f, 0.10f, 0.04f}, 0.12f, 0.06f, 0.012f, 1200, 57},
        // Howling and sharp: a high note with a dense top end.
        {"engine_super", 132, {0.45f, 0.40f, 0.38f, 0.32f, 0.26f, 0.20f, 0.16f, 0.12f}, 0.04f, 0.07f, 0.018f, 3200, 69},
        // Wild: a hard, high note with a turbo whine riding over it.
        {"engine_hyper",
         120,
         {0.5f, 0.42f, 0.30f, 0.30f, 0.22f, 0.18f, 0.12f},
         0.10f,
         0.12f,
         0.022f,
         3600,
         81,
         1850,
         0.12f},
    };
    struct Clip {
        std::string name;
        Samples samples;
        float peak;
    };
    std::vector<Clip> clips;
    for (const auto& e : engines) clips.push_back({e.name, EngineLoop(e), 0.8f});
    clips.push_back({"gear_shift", GearShift(), 0.9f});
    clips.push_back({"nitro", Nitro(), 0.7f});
    clips.push_back({"button_click", ButtonClick(), 0.7f});
    clips.push_back({"countdown_beep", Tone(660, 0.25, 0.12, 1), 0.7f});
    clips.push_back({"go_beep", Tone(990, 0.6, 0.3, 1), 0.8f});
    clips.push_back({"test_tone_440", TestTone(440), 0.5f});

    int failures = 0;
    for (auto& c : clips) {
        Normalize(c.samples, c.peak);
        const auto path = dir / (c.name + ".wav");
        if (WriteWav(path, c.samples)) {
            std::printf("%s  %.2f s\n", path.string().c_str(), double(c.samples.size()) / kRate);
        } else {
            std::fprintf(stderr, "make_sounds: cannot write %s\n", path.string().c_str());
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
