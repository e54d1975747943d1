// RunTrace: one lane's run as its physics steps left it, from the start signal on: the distance
// travelled and the speed value after every step, and the steps spent on nitro. The car appends one
// sample a step (two floats, no allocation once reserved); the time slip, the personal bests and a
// ghost of the best run are worked out from it afterwards.
// Measurement: times at the slip's marks are interpolated between the two steps around each mark;
// speeds at a mark are trap speeds, the mean of the speed value over the steps spent in the 20 m
// before it (so the slip and the dashboard agree).
// Includes the standard library only. Filled by VehicleController, begun by the race controller at
// the start signal; read by the results, the records and the tests.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace Korvane::Velotrix {

struct RunTrace {
    // Sample 0 is the car as the last step before the start signal left it; sample i lies i steps
    // after it, at startOffset + i * step seconds from the signal (startOffset is 0 or less).
    float startOffset = 0;
    float step = 0.02f;
    std::vector<float> distance; // world units (metres) travelled since the grid
    std::vector<float> speed;    // the car's speed value (speed units, shown as km/h)
    int32_t nitroSteps = 0;      // steps burnt on nitro until the car finished
    int32_t perfectShifts = 0;   // shifts with the boost (the player's perfect ones, the opponent's lucky ones)
    bool recording = false;

    // The start signal: sinceLastStep seconds after the last physics step (0..step).
    void Begin(float sinceLastStep, float stepSeconds, float distanceNow, float speedNow);
    // After each physics step while recording; cheap.
    void Record(float distanceNow, float speedNow, bool nitro) {
        if (!recording) return;
        if (distance.size() >= kMaxSamples) {
            recording = false;
            return;
        }
        distance.push_back(distanceNow);
        speed.push_back(speedNow);
        if (nitro) ++nitroSteps;
    }
    void PerfectShift() {
        if (recording) ++perfectShifts;
    }
    // The car finished: nothing more is recorded (the step that crossed the line is in).
    void End() { recording = false; }

    // Seconds from the signal at which the car reached distance mark (world units), interpolated
    // between the two samples around it; none when the run never got there.
    std::optional<float> TimeAt(float mark) const;
    // Distance at t seconds from the signal, interpolated; none outside the samples.
    std::optional<float> DistanceAt(float t) const;
    // Mean speed value over the steps spent in the zone (mark - zone, mark]: each step whose start
    // or end lies in it, or that jumps over it; none when the run never reached mark.
    std::optional<float> TrapSpeed(float mark, float zone = kTrapZone) const;
    // Seconds of nitro burnt.
    float NitroSeconds() const { return static_cast<float>(nitroSteps) * step; }
    float SampleTime(size_t i) const { return startOffset + static_cast<float>(i) * step; }

    static constexpr float kTrapZone = 20.0f;    // metres before a speed mark (66 ft)
    static constexpr size_t kMaxSamples = 30000; // ten minutes of steps: a run past it stops recording
};

// The slip's marks along the strip, in metres: feet marks converted, 1 ft = 0.3048 m.
namespace SlipMarks {
inline constexpr float kFoot = 0.3048f;
inline constexpr float kSixtyFeet = 60.0f * kFoot;      // 18.288 m
inline constexpr float kThreeThirty = 330.0f * kFoot;   // 100.584 m
inline constexpr float kEighthMile = 660.0f * kFoot;    // 201.168 m
inline constexpr float kThousandFeet = 1000.0f * kFoot; // 304.8 m
} // namespace SlipMarks

} // namespace Korvane::Velotrix
