// The loop's timer: fed with real time, hands back the frame time, how many fixed physics steps to run
// and the blend fraction between the last two physics poses. Plain object, no clock inside.
#pragma once

namespace Platform {

struct FrameTiming {
    int steps = 0;           // physics steps to run this frame (0..maxSteps)
    float frameTime = 0;     // seconds of game time this frame: min(real, maxFrameTime) * timeScale
    double frameSeconds = 0; // the same, unrounded
    float blend = 0;         // 0..1: how far game time lies between the last step and the next
};

class FrameTimer {
public:
    static constexpr float kFixedStep = 0.02f;   // seconds per physics step
    static constexpr int kMaxSteps = 8;          // per frame, so a slow frame cannot snowball
    static constexpr float kMaxFrameTime = 0.1f; // seconds; longer frames are cut short

    // Advances by realSeconds of wall time at the given time scale (0 stops physics and game time).
    FrameTiming Advance(double realSeconds, float timeScale);
    void Reset() { accumulator_ = 0; }
    // Game seconds not yet stepped; set back by a replay to where its race started.
    double Accumulator() const { return accumulator_; }
    void SetAccumulator(double seconds) { accumulator_ = seconds; }

private:
    double accumulator_ = 0;
};

} // namespace Platform
