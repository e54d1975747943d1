/*
 * Works out a virtual camera's pose once per update in fixed stages: position, aim, shake and a
 * final one. After each stage the enabled extensions on the same object are called with the state
 * so far and may change it for the stages that follow. Targets are taken at their drawn, blended
 * pose. The finished state is stored, as the next update's damping starts from it, and is then
 * written to the transform and to a Camera on the object.
 */
#include "platform/CameraRig.h"

#include "platform/Engine.h"
#include "platform/Render.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <numbers>

namespace Platform {

namespace {

// Rotation with +Z along forward and +Y as close to up as possible (the transform's convention).
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& worldUp) {
    // forward must not be zero, since it is normalized; UpdateState checks the distance before it
    // calls.
    const glm::vec3 f = glm::normalize(forward);
    glm::vec3 up = worldUp;
    // Looking almost straight up or down, the cross product below would be close to zero and have
    // no usable direction, so Z stands in as up.
    if (std::abs(glm::dot(f, up)) > 0.9999f) up = glm::vec3(0, 0, 1);
    const glm::vec3 r = glm::normalize(glm::cross(up, f));
    glm::mat3 m;
    m[0] = r;
    m[1] = glm::cross(f, r);
    m[2] = f;
    return glm::quat_cast(m);
}

// A target's pose as the renderer draws it: blended between its last two physics-step poses, so a
// camera following a car stays steady against it at any frame rate.
struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// Climbs to the root and blends each ancestor on its own, so a target that hangs on a moving
// parent follows that parent's drawn pose. The rotation is passed back separately because the
// matrix also holds scale.
glm::mat4 DrawnWorld(const GameObject& o, float blend, glm::quat& rotation) {
    const Transform& t = o.transform;
    glm::vec3 p = t.LocalPosition();
    glm::quat q = t.LocalRotation();
    if (t.movedInLastStep) {
        p = glm::mix(t.previousPosition, t.LocalPosition(), blend);
        q = glm::slerp(t.previousRotation, t.LocalRotation(), blend);
    }
    const glm::mat4 local =
        glm::translate(glm::mat4(1.0f), p) * glm::mat4_cast(q) * glm::scale(glm::mat4(1.0f), t.localScale);
    if (!o.Parent()) {
        rotation = q;
        return local;
    }
    glm::quat parentRotation;
    const glm::mat4 world = DrawnWorld(*o.Parent(), blend, parentRotation) * local;
    rotation = parentRotation * q;
    return world;
}

Pose DrawnPose(const GameObject& o, float blend) {
    Pose pose;
    pose.position = glm::vec3(DrawnWorld(o, blend, pose.rotation)[3]);
    return pose;
}

} // namespace

void VirtualCamera::Fields(FieldVisitor& v) {
    Field(v, "follow", follow);
    Field(v, "followOffset", followOffset);
    Field(v, "positionDamping", positionDamping);
    Field(v, "lookAt", lookAt);
    Field(v, "lookAtOffset", lookAtOffset);
    Field(v, "noiseAmplitude", noiseAmplitude);
    Field(v, "noiseFrequency", noiseFrequency);
    Field(v, "fieldOfView", fieldOfView);
}

void VirtualCamera::Update() { UpdateState(Engine::Get().time().deltaTime); }

const CameraState& VirtualCamera::UpdateState(float deltaTime) {
    std::vector<CameraExtension*> extensions;
    // Gathered afresh at each update, so an extension that is switched on or off counts from the
    // next one. They are called in component order.
    for (const auto& c : gameObject().Components())
        if (auto* e = dynamic_cast<CameraExtension*>(c.get()); e && e->enabled) extensions.push_back(e);
    CameraState s;
    s.fieldOfView = fieldOfView;
    auto after = [&](CameraStage stage) {
        for (CameraExtension* e : extensions) e->PostPipelineStageCallback(*this, stage, s, deltaTime);
    };

    // Body: where the camera stands.
    Engine* engine = Engine::TryGet();
    // Without an engine a blend of 1 gives the targets' current poses.
    const float blend = engine ? engine->time().blend : 1.0f;
    if (follow) {
        const Pose t = DrawnPose(*follow, blend);
        const glm::vec3 target = t.position + t.rotation * followOffset;
        // The first update has no earlier position to start from and jumps to the target, as does
        // a negative deltaTime.
        if (hasState_ && positionDamping > 0 && deltaTime >= 0) {
            // Exponential damping does not depend on the frame rate: with a damping of 0.5, one
            // step of 0.1 s covers about 18% of the way to a still target, and so do two of 0.05
            // s.
            const float k = 1.0f - std::exp(-deltaTime / positionDamping);
            s.rawPosition = state_.rawPosition + (target - state_.rawPosition) * k;
        } else {
            s.rawPosition = target;
        }
    } else {
        s.rawPosition = transform().Position();
    }
    after(CameraStage::Body);

    // Aim: where it looks.
    const glm::vec3 aimAt = lookAt ? DrawnPose(*lookAt, blend).position + lookAtOffset : glm::vec3(0.0f);
    // A target at the camera's own position gives no direction, so the transform's rotation is
    // used instead.
    if (lookAt && glm::length(aimAt - s.rawPosition) > 1e-5f)
        s.rawOrientation = LookRotation(aimAt - s.rawPosition, {0, 1, 0});
    else
        s.rawOrientation = transform().Rotation();
    after(CameraStage::Aim);

    // Noise: a shake across the view, as a correction so the raw pose stays the rig's.
    if (noiseAmplitude > 0) {
        noiseTime_ += std::max(0.0f, deltaTime);
        const float w = 2 * std::numbers::pi_v<float> * noiseFrequency * noiseTime_;
        // The two sines run at different rates, so the shake does not swing along a single line.
        const glm::vec3 shake{std::sin(w), std::sin(1.31f * w + 1.7f), 0.0f};
        s.positionCorrection += s.rawOrientation * (shake * noiseAmplitude);
    }
    after(CameraStage::Noise);

    after(CameraStage::Finalize);

    // The raw position is kept apart from the correction, so the shake does not feed into the next
    // update's damping.
    state_ = s;
    hasState_ = true;
    transform().SetPosition(s.FinalPosition());
    transform().SetRotation(s.FinalOrientation());
    if (auto* cam = gameObject().GetComponent<Camera>()) cam->fieldOfView = s.fieldOfView;
    return state_;
}

} // namespace Platform
