// The virtual-camera rig: a VirtualCamera component works out where its object's camera should be
// each frame in four stages, and lets extensions on the same object adjust the result after each.
// Owns nothing beyond each camera's last state. Includes the scene model only. The rig is plain
// scene code, so the desktop and the headless backends run it alike.
//
// Stages, in order (each followed by a call of every enabled extension on the camera's object):
//   Body      raw position: the follow target's position plus followOffset in the target's frame
//             (blended towards it with positionDamping), or the object's own position;
//   Aim       raw orientation: looking at the look-at target, or the object's own rotation;
// Targets are taken where the renderer draws them (between their last two physics-step poses), so
// a camera following a car holds still against it at any frame rate.
//   Noise     a small shake added as a position correction (noiseAmplitude, noiseFrequency);
//   Finalize  nothing of its own: the last chance for extensions.
// The final pose (raw plus correction) is written to the object, which a Camera component draws from.
#pragma once
#include "platform/GameObject.h"

namespace Platform {

enum class CameraStage : int32_t { Body = 0, Aim = 1, Noise = 2, Finalize = 3 };
template <> struct EnumNames<CameraStage> { static inline const EnumInfo info{{"Body", "Aim", "Noise", "Finalize"}}; };

struct CameraState {
    glm::vec3 rawPosition{0.0f};
    glm::quat rawOrientation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 positionCorrection{0.0f};
    glm::quat orientationCorrection{1.0f, 0.0f, 0.0f, 0.0f};
    float fieldOfView = 60;
    glm::vec3 FinalPosition() const { return rawPosition + positionCorrection; }
    glm::quat FinalOrientation() const { return rawOrientation * orientationCorrection; }
};

class VirtualCamera;

// Base of the rig's extensions: components on a virtual camera's object.
class CameraExtension : public Component {
public:
    // Called after every stage of computing vcam's state; may change state. deltaTime in game seconds.
    virtual void PostPipelineStageCallback(VirtualCamera& vcam, CameraStage stage, CameraState& state,
                                           float deltaTime) = 0;
};

class VirtualCamera final : public Component {
    VELOTRIX_COMPONENT(VirtualCamera)
public:
    Ref<GameObject> follow;
    glm::vec3 followOffset{0.0f, 2.0f, -6.0f}; // in the follow target's frame
    float positionDamping = 0;                 // seconds to close most of a gap; 0 follows at once
    Ref<GameObject> lookAt;
    glm::vec3 lookAtOffset{0.0f};
    float noiseAmplitude = 0; // world units
    float noiseFrequency = 1; // shakes per second
    float fieldOfView = 60;
    void Fields(FieldVisitor& v) override;

    // Runs the four stages with the frame's game time and moves the object to the result.
    void Update() override;
    // Runs the four stages for deltaTime game seconds; returns the state the object was moved to.
    const CameraState& UpdateState(float deltaTime);
    const CameraState& State() const { return state_; }

private:
    CameraState state_;
    bool hasState_ = false;
    float noiseTime_ = 0;
};

} // namespace Platform
