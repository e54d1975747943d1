#include "platform/FrameTimer.h"

#include <algorithm>
#include <cmath>

namespace Platform {

FrameTiming FrameTimer::Advance(double realSeconds, float timeScale) {
    FrameTiming t;
    const double real = std::clamp(realSeconds, 0.0, double(kMaxFrameTime));
    const double scaled = real * std::max(0.0f, timeScale);
    t.frameTime = float(scaled);
    t.frameSeconds = scaled;
    accumulator_ += scaled;
    // A tiny tolerance so that 0.02 s of real time makes exactly one step despite rounding.
    constexpr double kEpsilon = 1e-9;
    const double step = kFixedStep;
    int steps = int(std::floor((accumulator_ + kEpsilon) / step));
    steps = std::max(0, steps);
    if (steps > kMaxSteps) {
        steps = kMaxSteps;
        accumulator_ = 0; // the time that could not be stepped is dropped
    } else {
        accumulator_ = std::max(0.0, accumulator_ - steps * step);
    }
    t.steps = steps;
    t.blend = float(std::clamp(accumulator_ / step, 0.0, 1.0));
    return t;
}

} // namespace Platform
