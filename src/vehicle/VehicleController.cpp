// VehicleController: creation, fields, start and the order of work in each physics step and frame.
#include "vehicle/VehicleController.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "race/GameManager.h"
#include "ui/Dashboard.h"
#include "vehicle/Showroom.h"

namespace Korvane::Velotrix {

using Platform::Field;

VehicleController::VehicleController() = default;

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
    if (auto* body = gameObject().GetComponent<Platform::Rigidbody>()) engine.Destroy(body);
    if (auto* box = gameObject().GetComponent<Platform::BoxCollider>()) engine.Destroy(box);

    if (SceneHasShowroom(gameObject().GetScene())) {
        isMenu = true; // the showroom car: no simulation, no sound
        return;
    }
    if (gears.empty())
        Platform::Log::Warning("Car '" + gameObject().name + "' has no gears: it cannot accelerate or shift.");

    if (engineAudioSource) engineAudioSource->group = Platform::SoundGroup::Engine; // the engine volume
    currentTransmission = 0;
    currentNitro = static_cast<float>(carInfo.nitroTime);
    maxTransferSpeed = GearLimit(0);
    PrepareSounds();
    if (rotationPart) defaultBodyRotation = rotationPart->transform.LocalEulerAngles();
}

// One physics step. The order below is the car's contract with the race controller and the gauges.
void VehicleController::FixedUpdate() {
    if (isMenu) return;
    const float step = Platform::Engine::Get().time().fixedDeltaTime;
    GameManager* race = gameManager.Get();
    Dashboard* dash = race ? race->CurrentDashboard() : nullptr; // looked up once for the step's needles
    needleParents = {}; // anything may have turned the needles' parents since the last step

    elapsed += step * bodyRotationSpeed;
    if (ai) FaceLabelsToCamera();
    if (lowerEngineSound) {
        lowerEngineSoundTimer += step;
        if (lowerEngineSoundTimer > 0.7f) lowerEngineSound = false;
    }
    BlendBodyRotation();

    currentAcceleration = (currentSpeed - speedInLastFrame) / step;
    speedInLastFrame = currentSpeed;

    if (race && !race->pause && race->gameStarted && IsRolling()) SpinWheels();
    if (!multiplayerCar) Tachometer(dash, maxTransferSpeed, currentSpeed);

    if (currentSpeed < 0.0f) currentSpeed = 0.0f;
    const float top = static_cast<float>(carInfo.MaxSpeed);
    if (currentSpeed > top) currentSpeed = top;

    const bool started = race && race->gameStarted;
    const bool paused = race && race->pause;
    if (ai) {
        if ((!started || paused) && !multiplayerCar) return;
        if (!startDriving && !(race && race->opponentPerfectStart)) return;
        Advance(step);
        if (startDriving && !multiplayerCar) DriveStep(step);
        return;
    }

    NitroGauge(dash);
    if (!started) {
        LaunchRev(step);
        return;
    }
    if (!startDriving && !race->playerPerfectStart && !race->playerGoodStart) return;
    Advance(step);
    if (!startDriving || paused) return;
    Speedometer(dash, currentSpeed);
    DriveStep(step);
}

// Once per frame: only a remote-driven opponent does anything here.
void VehicleController::Update() {
    if (isMenu || !ai || !multiplayerCar) return;
    UpdateRemoteDriven(Platform::Engine::Get().time().deltaTime);
}

Dashboard* VehicleController::CurrentDashboard() const {
    const GameManager* race = gameManager.Get();
    return race ? race->CurrentDashboard() : nullptr;
}

const Dashboard& VehicleController::Scale() const {
    static const Dashboard kDefaultLayout{};
    const Dashboard* d = CurrentDashboard();
    return d ? *d : kDefaultLayout;
}

float VehicleController::GearLimit(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= gears.size()) return 0.0f;
    return static_cast<float>(gears[static_cast<size_t>(index)].maxTransferSpeed);
}

} // namespace Korvane::Velotrix
