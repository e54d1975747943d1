// VehicleController: creation, fields, start and the order of work in each physics step and frame.
#include "vehicle/VehicleController.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "vehicle/Showroom.h"

namespace Korvane::Velotrix {

using Platform::Field;

// Prepares a car at start, then runs it on two clocks. A physics step gathers the race's inputs,
// steps the looks and the tachometer, lets the drive model move the car and records the result as
// plain numbers; the next drawn frame writes those numbers to the scene. Both clocks do nothing
// once Start has found a showroom. Handles are resolved through a cache keyed by the frame number,
// so several steps within one frame share a single lookup.
VehicleController::VehicleController() = default;

// Drive fields inherited from DriveParameters and DriveState are listed beside the component's
// own; a new member takes part only once it has a line here.
void VehicleController::Fields(Platform::FieldVisitor& v) {
    Field(v, "carInfo", carInfo);
    Field(v, "gameManager", gameManager);
    Field(v, "rotationPart", rotationPart);
    Field(v, "wheels", wheels);
    Field(v, "bodyRotationAxis", bodyRotationAxis);
    Field(v, "wheelsRotationAxis", wheelsRotationAxis);
    Field(v, "gears", gears);
    Field(v, "bodyRotationSpeed", bodyRotationSpeed);
    Field(v, "drivingRotation", drivingRotation);
    Field(v, "brakingRotation", brakingRotation);
    Field(v, "rotationOffset", rotationOffset);
    Field(v, "defaultEngineVolume", defaultEngineVolume);
    Field(v, "targetEngineVolume", targetEngineVolume);
    Field(v, "maxTransferSpeed", maxTransferSpeed);
    Field(v, "currentNitro", currentNitro);
    Field(v, "currentTacho", currentTacho);
    Field(v, "currentSpeed", currentSpeed);
    Field(v, "startNitroTimeout", startNitroTimeout);
    Field(v, "selectedDashboard", selectedDashboard);
    Field(v, "currentTransmission", currentTransmission);
    Field(v, "predictedTransmission", predictedTransmission);
    Field(v, "isNitro", isNitro);
    Field(v, "isFinished", isFinished);
    Field(v, "ai", ai);
    Field(v, "multiplayerCar", multiplayerCar);
    Field(v, "startDriving", startDriving);
    Field(v, "carId", carId);
    Field(v, "desiredRotation", desiredRotation);
    Field(v, "defaultBodyRotation", defaultBodyRotation);
    Field(v, "drivingDirection", drivingDirection);
    Field(v, "carImage", carImage);
    Field(v, "avatarPlaceholder", avatarPlaceholder);
    Field(v, "nicknamePlaceholder", nicknamePlaceholder);
    Field(v, "switchGearAudioSource", switchGearAudioSource);
    Field(v, "engineAudioSource", engineAudioSource);
    Field(v, "nitroAudioSource", nitroAudioSource);
    Field(v, "switchGearAudioClip", switchGearAudioClip);
    Field(v, "engineAudioClip", engineAudioClip);
    Field(v, "nitroAudioClip", nitroAudioClip);
}

namespace {

// True when a component of the scene is a showroom (the garage's controller); found by its type.
bool SceneHasShowroom(const Platform::Scene* scene) {
    if (!scene) return false;
    bool found = false;
    // The walk itself is not cut short; once found is set, the remaining objects return at once
    // without their components being tested.
    scene->ForEachObject([&](Platform::GameObject& o) {
        if (found) return;
        for (const auto& c : o.Components())
            if (dynamic_cast<const Showroom*>(c.get())) found = true;
    });
    return found;
}

} // namespace

void VehicleController::Start() {
    // Cars are moved by setting their position, never by physics.
    auto& engine = Platform::Engine::Get();
    // Runs before the showroom check, so a car on show loses these components too.
    if (auto* rigidbody = gameObject().GetComponent<Platform::Rigidbody>()) engine.Destroy(rigidbody);
    if (auto* box = gameObject().GetComponent<Platform::BoxCollider>()) engine.Destroy(box);

    if (SceneHasShowroom(gameObject().GetScene())) {
        isMenu = true; // the showroom car: no simulation, no sound
        return;
    }
    if (gears.empty())
        Platform::Log::Warning("Car '" + gameObject().name + "' has no gears: it cannot accelerate or shift.");

    if (engineAudioSource) engineAudioSource->group = Platform::SoundGroup::Engine; // the engine volume
    // The car is passed twice because it is both the model's parameters and its state.
    DriveModel::Reset(*this, *this);
    PrepareSounds();
    if (rotationPart) {
        // Replaces any value loaded for this field: RotateCarBody adds the lean to the angles the
        // body really stands at.
        defaultBodyRotation = rotationPart->transform.LocalEulerAngles();
        body = {rotationPart->transform.LocalRotation(), defaultBodyRotation, false};
        // Matches the body as it stands, so the first Linked call does not take the starting pose
        // for a turn made by someone else.
        bodyWritten = body.rotation;
        bodyKnown = true;
    }
    TakeWheelPoses();
}

const VehicleController::Links& VehicleController::Linked() {
    return Linked(Platform::Engine::Get().time().frameCount);
}

const VehicleController::Links& VehicleController::Linked(long long frame) {
    // A fresh or copied car holds frame -1, which forces its first lookup.
    if (links.frame == frame) return links;
    links.frame = frame;
    links.race = gameManager.Get();
    links.body = rotationPart ? &rotationPart->transform : nullptr;
    links.engine = engineAudioSource.Get();
    links.dial = links.race ? links.race->CurrentDial() : CarRace::Dial{};
    links.wheelAxis = WheelAxis();
    // An exact comparison: a car turned even slightly off the axis takes the general path in
    // SpinWheels.
    links.wheelsAboutX = links.wheelAxis == glm::vec3(1.0f, 0.0f, 0.0f);
    // Someone else has turned the body since the last frame wrote it: the lean starts from there.
    if (links.body && (!bodyKnown || links.body->LocalRotation() != bodyWritten)) {
        // Both forms are read: the quaternion is what gets drawn until the lean moves, the Euler
        // angles are what BlendBodyRotation starts from.
        body = {links.body->LocalRotation(), links.body->LocalEulerAngles(), false};
        bodyWritten = links.body->LocalRotation();
        bodyWrittenFromEuler = false;
        bodyKnown = true;
    }
    return links;
}

DriveInputs VehicleController::Inputs(const Links& linked) const {
    return Inputs(linked, Platform::Engine::Get().time().deltaTime);
}

DriveInputs VehicleController::Inputs(const Links& linked, float frameTime) const {
    DriveInputs in;
    in.frameTime = frameTime;
    // Without a race only the frame time is filled in; the rest keeps its defaults.
    if (!linked.race) return in;
    const CarRace::State state = linked.race->RaceState();
    const CarRace::Dial& dial = linked.dial;
    in.dial = dial.dial;
    in.started = state.started;
    in.paused = state.paused;
    in.gas = state.gas;
    // The conditional covers the whole right side: the opponent needs a perfect start, the player
    // a perfect or a good one.
    in.launched = ai ? state.opponentPerfectStart : state.playerPerfectStart || state.playerGoodStart;
    if (!ai) {
        in.tachometerNeedle = dial.tachometerNeedle;
        in.speedometerNeedle = dial.speedometerNeedle;
        in.nitroNeedle = dial.nitroNeedle;
    }
    return in;
}

// One physics step. The order below is the car's contract with the race controller and the gauges;
// the drive model does the deciding parts, the rest is the view stepped beside it.
void VehicleController::FixedUpdate() {
    if (isMenu) return;
    Platform::Engine& engine = Platform::Engine::Get();
    const Platform::Time& time = engine.time();
    const float step = time.fixedDeltaTime;
    const Links& linked = Linked(time.frameCount);
    const CarRace* race = linked.race;
    const DriveInputs in = Inputs(linked, time.deltaTime);
    viewPending = true;

    // Used as the blend fraction, which RotateCarBody resets for a new target. With a step of 0.02
    // and a speed of 0.5 it grows by 0.01 a step; as each step closes that share of the remaining
    // angle, about 57% is left after ten steps.
    elapsed += step * bodyRotationSpeed;
    if (lowerEngineSound) {
        lowerEngineSoundTimer += step;
        if (lowerEngineSoundTimer > 0.7f) lowerEngineSound = false;
    }
    // Comes before the drive step, so the lean moves toward the target set earlier.
    BlendBodyRotation();

    // Compares the speeds at the start of this step and of the previous one: 20.0 to 20.1 in 0.02
    // s gives 5, which DrivingRotation turns into 5/7 of a degree of extra lean without nitro.
    currentAcceleration = (currentSpeed - speedInLastFrame) / step;
    speedInLastFrame = currentSpeed;

    // Rolling: driving, launched by the start judgement, or remote-driven.
    const bool rolling = startDriving || in.launched || (ai && race && multiplayerCar);
    // When the wheels stand still, before must catch up with now, or WriteView would keep drawing
    // the last turn again.
    if (race && !in.paused && in.started && rolling)
        SpinWheels();
    else
        for (WheelPose& w : wheelPoses) w.before = w.now;
    if (!multiplayerCar) {
        const float angle =
            DriveModel::Tachometer(*this, *this, in, maxTransferSpeed, currentSpeed, step, engine.random(), gauges);
        // The engine sound follows the needle only between the start signal and the finish.
        if (in.started && !isFinished) UpdateEngineSound(angle, DriveModel::RedLineAngle(in.dial), step, linked.engine);
    }
    ApplyEvents(DriveModel::Drive(*this, *this, in, step, engine.random(), gauges));
    // Recorded after the drive step, so the sample holds what this step ended with. RunTrace
    // derives times from the sample's index, so each step may add just one.
    runTrace.Record(distance, currentSpeed, isNitro);
}

// Once per drawn frame, after the frame's physics steps.
void VehicleController::Update() {
    if (isMenu) return;
    // Leaves a remote-driven body alone, so the lean written by UpdateRemoteDriven below stands.
    WriteView();
    if (ai) FaceLabelsToCamera();
    if (ai && multiplayerCar) UpdateRemoteDriven(Platform::Engine::Get().time().deltaTime);
}

// Asks the race directly instead of using links, whose dial dates from the last frame that ran a
// step.
const CarDial* VehicleController::CurrentDashboard() const {
    const CarRace* race = gameManager.Get();
    return race ? race->CurrentDial().dial : nullptr;
}

} // namespace Korvane::Velotrix
