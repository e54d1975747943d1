// RunTrace: the interpolation between steps and the trap speeds.
#include "vehicle/RunTrace.h"

#include <algorithm>

namespace Korvane::Velotrix {

void RunTrace::Begin(float sinceLastStep, float stepSeconds, float distanceNow, float speedNow) {
    step = stepSeconds;
    startOffset = -std::clamp(sinceLastStep, 0.0f, stepSeconds);
    distance.clear();
    speed.clear();
    nitroSteps = 0;
    perfectShifts = 0;
    distance.reserve(2048); // a whole race of 50 steps a second without a reallocation
    speed.reserve(2048);
    distance.push_back(distanceNow);
    speed.push_back(speedNow);
    recording = true;
}

std::optional<float> RunTrace::TimeAt(float mark) const {
    if (distance.empty()) return std::nullopt;
    if (distance.front() >= mark) return SampleTime(0);
    // The first sample at or past the mark; distances never fall, so a binary search finds it.
    const auto it = std::lower_bound(distance.begin(), distance.end(), mark);
    if (it == distance.end()) return std::nullopt;
    const size_t i = static_cast<size_t>(it - distance.begin());
    const float d0 = distance[i - 1], d1 = distance[i];
    const float f = d1 > d0 ? (mark - d0) / (d1 - d0) : 1.0f;
    return SampleTime(i - 1) + f * step;
}

std::optional<float> RunTrace::DistanceAt(float t) const {
    if (distance.empty()) return std::nullopt;
    const float at = (t - startOffset) / step;
    if (at < 0.0f || at > static_cast<float>(distance.size() - 1)) return std::nullopt;
    const size_t i = std::min(static_cast<size_t>(at), distance.size() - 1);
    if (i + 1 >= distance.size()) return distance[i];
    const float f = at - static_cast<float>(i);
    return distance[i] + f * (distance[i + 1] - distance[i]);
}

std::optional<float> RunTrace::TrapSpeed(float mark, float zone) const {
    if (distance.empty() || distance.back() < mark) return std::nullopt;
    const float from = mark - zone;
    double sum = 0;
    int count = 0;
    // Step i runs from sample i-1 to sample i; its speed value is the one it ended with.
    for (size_t i = 1; i < distance.size(); ++i) {
        const float start = distance[i - 1], end = distance[i];
        if (start >= mark) break;
        if (end <= from) continue;
        sum += speed[i];
        ++count;
    }
    if (count == 0) return speed.back();
    return static_cast<float>(sum / count);
}

} // namespace Korvane::Velotrix
