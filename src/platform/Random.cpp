#include "platform/Random.h"

#include <algorithm>

namespace Platform {

int Random::Range(int min, int max) {
    if (max <= min) return min;
    std::uniform_int_distribution<int64_t> dist(min, int64_t(max) - 1);
    return int(dist(gen_));
}

float Random::Range(float min, float max) {
    if (min > max) std::swap(min, max);
    // 24 bits of randomness mapped onto [0, 1] so that both ends can come out.
    const uint32_t bits = uint32_t(gen_() >> 40);
    const float t = float(bits) / float((1u << 24) - 1u);
    return std::clamp(min + (max - min) * t, min, max);
}

} // namespace Platform
