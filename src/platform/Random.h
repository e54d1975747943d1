// The one random source of a run. Seeded from --seed for repeatable runs, else from the OS.
// Owned by the Engine; game code reaches it through Engine::Get().random().
#pragma once
#include <cstdint>
#include <random>

namespace Platform {

class Random {
public:
    explicit Random(uint64_t seed = 0) : gen_(seed) {}
    void Seed(uint64_t seed) { gen_.seed(seed); }
    // Integer in [min, max); returns min when max <= min (and draws nothing).
    int Range(int min, int max);
    // Float in [min, max], both ends included; the bounds may come in either order.
    float Range(float min, float max);

    // Maps raw 64-bit draws from next() to a value in [0, range), 1 <= range <= 2^32: the top half of
    // raw × range, drawing again while the low half falls among the 2^64 mod range values that would
    // make some results likelier (Lemire's multiply-and-shift). It is written out, not taken from
    // std::uniform_int_distribution, whose mapping differs between standard libraries: this is the
    // one GCC's library uses, so a seed gives the same draws on every toolchain.
    template <class NextRaw> static uint64_t Below(NextRaw&& next, uint64_t range);

private:
    std::mt19937_64 gen_;
};

template <class NextRaw> uint64_t Random::Below(NextRaw&& next, uint64_t range) {
    // raw × range in two 64-bit halves; the parts cannot overflow while range fits in 32 bits.
    const auto product = [range](uint64_t raw, uint64_t& low) {
        const uint64_t lo = (raw & 0xffffffffu) * range, hi = (raw >> 32) * range;
        low = lo + (hi << 32);
        return (hi + (lo >> 32)) >> 32;
    };
    uint64_t low = 0;
    uint64_t high = product(next(), low);
    if (low < range) {
        const uint64_t threshold = (0 - range) % range; // 2^64 mod range
        while (low < threshold) high = product(next(), low);
    }
    return high;
}

} // namespace Platform
