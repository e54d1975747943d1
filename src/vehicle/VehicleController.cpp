// VehicleController: creation, fields, start and the order of work in each physics step and frame.
#include "vehicle/VehicleController.h"

#include "race/GameManager.h"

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

// The simulation lands in the next change; these keep the component usable as data meanwhile.
void VehicleController::Start() {}
void VehicleController::FixedUpdate() {}
void VehicleController::Update() {}
void VehicleController::NextTransmission() {}
void VehicleController::PreviousTransmission() {}
void VehicleController::EnableNitro() {}
void VehicleController::Finish() {}
void VehicleController::RotateCarBody(float) {}
void VehicleController::CalculateTachometerArrowAngle(float, float) {}
void VehicleController::ShowSpeedometerArrowAngle(float) {}
void VehicleController::ShowNitroArrowAngle() {}
void VehicleController::CalculateNitro() {}
Dashboard* VehicleController::CurrentDashboard() const { return nullptr; }

} // namespace Korvane::Velotrix
