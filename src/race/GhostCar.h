// GhostCar: the personal best's run driven again beside the race, as a see-through copy of the
// player's car in the player's lane. After the n-th physics step from the start signal it stands at
// the best's stored distance n (the best's own steps, whatever the car's stages or the content are
// now); before the signal at the first, after the stored run at its last speed. It has no collider
// and no car controller, so the race's searches, ray casts and draws of random numbers never meet it.
// Owns only its stored distances. Spawned and set going by the race controller; the results read its
// time at the finish. Includes the engine layer and the run's record.
#pragma once
#include "platform/GameObject.h"
#include "vehicle/RunTrace.h"

#include <glm/glm.hpp>

#include <optional>
#include <vector>

namespace Korvane::Velotrix {

class VehicleController;

class GhostCar final : public Platform::Component {
    VELOTRIX_COMPONENT(GhostCar)
public:
    // The stored run: its distance (metres from the grid) after each physics step, sample 0 being the
    // last step before the signal (no speeds: the ghost needs none).
    RunTrace run;
    glm::vec3 grid{0.0f};         // where the run started, world units
    glm::vec3 direction{0, 0, 1}; // the lane's driving direction, as the car moves along it

    // A see-through copy of the car's meshes (nothing else of it) at the car's pose, named "Ghost".
    // Needs an active scene; returns nullptr without distances.
    static GhostCar* Spawn(const VehicleController& car, std::vector<float> distances, float step, float startOffset);
    // Whether races show the ghost: the preference "Ghost" (absent or 1 on, 0 off).
    static bool Enabled();
    static void SetEnabled(bool on);
    static constexpr const char* kPreferenceKey = "Ghost";
    static constexpr float kAlpha = 0.45f;                           // how much of the ghost covers what lies behind it
    static constexpr Platform::Color kTint{0.7f, 0.85f, 1.0f, 1.0f}; // its colours are washed half-way to this

    // The start signal: counting steps begins now.
    void Go();
    // After each physics step from the signal on: one step further along the stored run.
    void FixedUpdate() override;

    // Physics steps since the signal, and the distance the ghost stands at after them.
    int StepsSinceSignal() const { return steps_; }
    float DistanceAfter(int steps) const;
    // Seconds from the signal at which the stored run reached mark metres; none when it never did.
    std::optional<float> TimeAt(float mark) const { return run.TimeAt(mark); }

private:
    void Place();
    int steps_ = 0;
    bool going_ = false;
};

} // namespace Korvane::Velotrix
