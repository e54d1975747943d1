// TrapSpeed: a run's speed through the trap, the last 20 m (66 ft) before the finish line: the mean
// of the car's speed value (the dashboard's km/h) over the physics steps spent there, not distance
// over time, so it agrees with what the speedometer showed. Plain arithmetic, no engine.
// Used by the practice-run prediction (Dyno) and whatever prints a run's figures.
#pragma once

namespace Korvane::Velotrix {

struct TrapSpeed {
    static constexpr float kLength = 20; // world units (metres) before the finish line

    float sum = 0;
    int steps = 0;

    // One physics step: the distance left to the finish line before and after it (world units) and
    // the speed after it. A step counts when it ends inside the trap and begins before the line.
    void Step(float toFinishBefore, float toFinishAfter, float speed) {
        if (toFinishAfter <= kLength && toFinishBefore > 0) {
            sum += speed;
            ++steps;
        }
    }
    float Mean() const { return steps > 0 ? sum / float(steps) : 0.0f; }
};

} // namespace Korvane::Velotrix
