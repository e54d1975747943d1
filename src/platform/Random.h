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
    // Integer in [min, max); returns min when max <= min.
    int Range(int min, int max);
    // Float in [min, max], both ends included; the bounds may come in either order.
    float Range(float min, float max);

private:
    std::mt19937_64 gen_;
};

} // namespace Platform
