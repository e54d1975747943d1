// The car body on screen: the lean toward a target angle (driving, shifting, braking) and the wheel
// spin, stepped as numbers; the once-a-frame writes of them, the labels over the opponent that face the
// camera, and the remote-driven car's frame update.
#include "vehicle/VehicleController.h"
#include "vehicle/VehicleMath.h"

#include "platform/Engine.h"
#include "platform/Render.h"

#include <cmath>

namespace Korvane::Velotrix {

using namespace VehicleMath;

namespace {
// Turns each pose about its own X axis by the turn whose quaternion is (x = s, w = c): the product
// of each local rotation with that one-axis turn, written out (half the products of a full one).
template <class Poses> void TurnAboutLocalX(Poses& poses, float c, float s) {
    for (auto& pose : poses) {
        const glm::quat p = pose.now;
        pose.before = p;
        pose.now =
            glm::normalize(glm::quat(p.w * c - p.x * s, p.w * s + p.x * c, p.y * c + p.z * s, p.z * c - p.y * s));
    }
}
} // namespace

glm::quat VehicleController::Pose::Rotation() const { return fromEuler ? Platform::Transform::Euler(euler) : rotation; }

void VehicleController::RotateCarBody(float rotationAngle) {
    if (std::fabs(currentAngle - rotationAngle) > 0.1f) elapsed = 0; // a new target restarts the blend
    desiredRotation = defaultBodyRotation;
    if (float* c = AxisComponent(desiredRotation, bodyRotationAxis)) *c += rotationAngle;
    currentAngle = rotationAngle;
}

// The lean deepens with the acceleration and halves near the gear's limit; speed, limit and nitro as
// the drive step left them.
void VehicleController::DrivingRotation(float speed, float limit, bool nitro) {
    const float nearLimit = limit - 5.0f;
    float target;
    if (speed < nearLimit) {
        float w = std::fabs(currentAcceleration) / (nitro ? 4.0f : 7.0f);
        if (w > 1.0f) w = 1.0f;
        if (w < 0.5f) w = 0.0f;
        target = (drivingRotation < 0.0f ? drivingRotation - w : drivingRotation + w) - switchGearBodyRotation;
    } else {
        target = drivingRotation * 0.5f;
    }
    RotateCarBody(target);
}

// One second after a perfect shift the lean and the engine volume return to normal.
Platform::Routine VehicleController::AddRotationAfterPerfectShift() {
    co_await Platform::WaitSeconds{1.0f};
    switchGearBodyRotation = 0;
    targetEngineVolume = defaultEngineVolume;
}

// Moves the body's angle on the lean axis toward its target along the shorter way round, in the
// view's numbers; the next frame writes it.
void VehicleController::BlendBodyRotation() {
    if (!links.body || multiplayerCar) return;
    bodyBefore = body;
    glm::vec3 euler = body.euler;
    float* current = AxisComponent(euler, bodyRotationAxis);
    if (!current) return;
    glm::vec3 desired = desiredRotation;
    const float b = *AxisComponent(desired, bodyRotationAxis);
    const float a = *current;
    if (b == a && std::isfinite(a) && !std::isnan(elapsed)) return; // on target: the pose stays
    float d = (b - a) - 360.0f * std::floor((b - a) / 360.0f);
    d = std::min(std::max(d, 0.0f), 360.0f);
    if (d > 180.0f) d -= 360.0f;
    const float next = a + d * Clamp01(elapsed);
    if (next != a) { // on target: the pose stays exactly as it is
        *current = next;
        body.euler = euler;
        body.fromEuler = true;
    }
}

// The wheels' poses as they stand at the start, one a group of wheels that stand alike.
void VehicleController::TakeWheelPoses() {
    wheelPoses.clear();
    wheelGroup.clear();
    for (const auto& wheel : wheels) {
        const Platform::GameObject* w = wheel.Get();
        const glm::quat q = w ? w->transform.LocalRotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        size_t g = 0;
        while (g < wheelPoses.size() && wheelPoses[g].now != q) ++g;
        if (g == wheelPoses.size()) wheelPoses.push_back({q, q});
        wheelGroup.push_back(g);
    }
}

// The wheels' spin axis in world space, from the car's pose (looked up once a frame: a step moves the
// car but never turns it).
glm::vec3 VehicleController::WheelAxis() const {
    const Platform::Transform& car = transform();
    switch (wheelsRotationAxis) {
    case CarHelper::BodyRotationAxis::X:
        return car.Right();
    case CarHelper::BodyRotationAxis::Y:
        return car.Forward();
    case CarHelper::BodyRotationAxis::Z:
        return car.Up();
    }
    return glm::vec3(0.0f);
}

void VehicleController::SpinWheels() {
    if (wheelPoses.empty()) return;
    const glm::vec3 wheelAxis = links.wheelAxis;
    const float degrees = currentSpeed * 0.3f;
    if (links.wheelsAboutX) {
        // The usual case, a car along the road spinning its wheels about X: Transform::Euler of
        // (degrees, 0, 0) is the one turn about X, and Transform::TurnedBy's one-axis product applies it.
        const float half = glm::radians(degrees) * 0.5f;
        TurnAboutLocalX(wheelPoses, std::cos(half), std::sin(half));
        return;
    }
    // One turn for every wheel, applied about each wheel's own axes (as Transform::Rotate does).
    const glm::quat turn = Platform::Transform::Euler(wheelAxis * degrees);
    if (turn.y == 0.0f && turn.z == 0.0f) {
        TurnAboutLocalX(wheelPoses, turn.w, turn.x);
        return;
    }
    for (WheelPose& w : wheelPoses) {
        w.before = w.now;
        w.now = glm::normalize(Platform::Transform::TurnedBy(w.now, turn));
    }
}

// Once a drawn frame: the opponent's avatar and name turn their readable face toward the race camera
// as it stands for this frame.
void VehicleController::FaceLabelsToCamera() {
    const CarRace* race = gameManager.Get();
    const Platform::Camera* camera = race ? race->RaceCamera() : nullptr;
    if (!camera) return;
    const glm::vec3 eye = camera->transform().Position();
    Platform::Component* labels[2] = {avatarPlaceholder.Get(), nicknamePlaceholder.Get()};
    // The two labels usually hang under one name tag: its pose is worked out once for both.
    Platform::Transform::ParentPose tag;
    const Platform::GameObject* tagObject = nullptr;
    bool known = false;
    for (Platform::Component* label : labels) {
        if (!label) continue;
        Platform::Transform* t = &label->transform();
        const Platform::GameObject* parent = label->gameObject().Parent();
        if (!known || parent != tagObject) {
            tag = t->PoseOfParent();
            tagObject = parent;
            known = true;
        }
        // Forward along the line from the camera through the label, so its readable back faces the
        // camera: what looking at the camera and then half a turn about the label's up axis gives.
        t->LookAlong(t->PositionUnder(tag) - eye, tag);
    }
}

// A remote-driven opponent takes its speed and lean from outside; after the finish it brakes per frame.
void VehicleController::UpdateRemoteDriven(float frameTime) {
    if (isFinished) {
        ApplyEvents(DriveModel::Brake(*this, frameTime));
        return;
    }
    currentSpeed = networkSpeed;
    if (!rotationPart) return;
    glm::vec3 euler = rotationPart->transform.LocalEulerAngles();
    if (float* c = AxisComponent(euler, bodyRotationAxis)) {
        *c = networkBodyRotation;
        rotationPart->transform.SetLocalEulerAngles(euler);
    }
}

// Once a drawn frame, when physics steps ran since the last: the body, the wheels and the engine sound
// as the last step left them. The body and wheels get the pose before that step too, so they are drawn
// blended between the two like anything a step moves.
void VehicleController::WriteView() {
    if (soundPending) {
        if (Platform::AudioSource* engine = engineAudioSource.Get()) {
            engine->pitch = enginePitch;
            engine->volume = engineVolume;
        }
        soundPending = false;
    }
    if (!viewPending) return;
    viewPending = false;
    if (rotationPart && !multiplayerCar && bodyKnown) {
        // Each pose's rotation is worked out once: this frame's latest is the next frame's before.
        const glm::quat before = bodyBefore.fromEuler && bodyBefore.euler == bodyWrittenEuler && bodyWrittenFromEuler
                                     ? bodyWritten
                                     : bodyBefore.Rotation();
        const glm::quat now = body.fromEuler == bodyBefore.fromEuler && body.euler == bodyBefore.euler &&
                                      body.rotation == bodyBefore.rotation
                                  ? before
                                  : body.Rotation();
        rotationPart->transform.SetStepRotations(before, now);
        bodyWritten = now;
        bodyWrittenEuler = body.euler;
        bodyWrittenFromEuler = body.fromEuler;
    }
    for (size_t i = 0; i < wheels.size() && i < wheelGroup.size(); ++i)
        if (Platform::GameObject* w = wheels[i].Get())
            w->transform.SetStepRotations(wheelPoses[wheelGroup[i]].before, wheelPoses[wheelGroup[i]].now);
}

} // namespace Korvane::Velotrix
