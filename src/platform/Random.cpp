#include "platform/Random.h"

#include <algorithm>

namespace Platform {

int Random::Range(int min, int max) {
    if (max <= min) return min;
    const uint64_t span = uint64_t(int64_t(max) - int64_t(min)); // at most 2^32 - 1
    return int(int64_t(min) + int64_t(Below([this] { return uint64_t(gen_()); }, span)));
}

float Random::Range(float min, float max) {
    if (min > max) std::swap(min, max);
    // 24 bits of randomness mapped onto [0, 1] so that both ends can come out.
    const uint32_t bits = uint32_t(gen_() >> 40);
    const float t = float(bits) / float((1u << 24) - 1u);
    return std::clamp(min + (max - min) * t, min, max);
}

} // namespace Platform
