// The car's drive: what the drive model decides, turned into the car's sounds, lean, routines and its
// reports to the race (gear changes, perfect shifts, nitro, popups).
#include "vehicle/VehicleController.h"

#include "platform/Engine.h"

namespace Korvane::Velotrix {

// The drive model's step on its own, with its looks and sounds (the tests' single steps).
void VehicleController::DriveStep(float step) {
    ApplyEvents(DriveModel::DriveStep(*this, *this, Inputs(Linked()), step, Platform::Engine::Get().random()));
}

void VehicleController::ApplyEvents(const DriveEvents& e) {
    if (e.advanced) {
        Platform::Transform& t = transform();
        if (gameObject().Parent())
            t.SetPosition(t.Position() + drivingDirection * e.advance);
        else // a car at the root: its position is its own
            t.SetLocalPosition(t.LocalPosition() + drivingDirection * e.advance);
    }
    if (e.nitroOut) {
        if (CarRace* race = gameManager.Get()) race->Reported(CarRace::Report::EndUsingNitro);
        if (nitroAudioSource) nitroAudioSource->Stop();
    }
    if (e.braking && nitroAudioSource) nitroAudioSource->Stop();
    switch (e.lean) {
    case DriveEvents::Lean::None:
        break;
    case DriveEvents::Lean::Level:
        RotateCarBody(0.0f);
        break;
    case DriveEvents::Lean::Rev:
        RotateCarBody(drivingRotation);
        break;
    case DriveEvents::Lean::Drive:
        DrivingRotation(e.leanSpeed, e.leanLimit, e.leanNitro);
        break;
    case DriveEvents::Lean::Brake:
        RotateCarBody(brakingRotation);
        break;
    }
    if (e.opponentBoost) {
        runTrace.PerfectShift();
        StopAllRoutines();
        targetEngineVolume = 2.0f * defaultEngineVolume;
        StartBoostRoutines();
    }
    if (e.opponentShift) {
        lowerEngineSound = true;
        lowerEngineSoundTimer = 0;
        ApplyGearSound();
    }
    if (e.nitroLit && nitroAudioSource) nitroAudioSource->Play();
}

void VehicleController::ApplyGearSound() {
    if (currentTransmission < 0 || static_cast<size_t>(currentTransmission) >= gears.size()) return;
    const auto& sound = gears[static_cast<size_t>(currentTransmission)].specificEngineSound;
    if (engineAudioSource && sound) engineAudioSource->clip = sound;
}

void VehicleController::NextTransmission() {
    CarRace* race = gameManager.Get();
    const CarRace::Dial dial = race ? race->CurrentDial() : CarRace::Dial{};
    const bool judged = !ai && dial.dial && dial.gearText; // no gear label: no judgement either
    const DriveModel::Shift shift =
        DriveModel::ShiftUp(*this, *this, dial.dial, judged, Platform::Engine::Get().time().deltaTime);
    if (!shift.shifted) return;
    if (!ai && switchGearAudioSource) switchGearAudioSource->Play();
    lowerEngineSound = true;
    lowerEngineSoundTimer = 0;
    if (!ai && race) race->Reported(CarRace::Report::GearUp);
    ApplyGearSound();
    if (!judged) return;
    race->ShowGear(currentTransmission);
    if (!shift.perfect) return;

    race->Reported(CarRace::Report::PerfectShift);
    runTrace.PerfectShift();
    targetEngineVolume = 2.0f * defaultEngineVolume;
    StopAllRoutines();
    StartBoostRoutines();
    race->PopUp(*this, "Perfect Shift");
}

void VehicleController::PreviousTransmission() {
    if (DriveModel::ShiftDown(*this, *this) && !ai) {
        if (switchGearAudioSource) switchGearAudioSource->Play();
        if (CarRace* race = gameManager.Get()) race->Reported(CarRace::Report::GearDown);
    }
    // Also in first gear: the engaged gear's limit, sound and label are applied again.
    ApplyGearSound();
    if (!ai)
        if (CarRace* race = gameManager.Get()) race->ShowGear(currentTransmission);
}

void VehicleController::EnableNitro() {
    if (!DriveModel::EnableNitro(*this)) return;
    if (!ai)
        if (CarRace* race = gameManager.Get()) race->Reported(CarRace::Report::StartUsingNitro);
    if (nitroAudioSource) nitroAudioSource->Play();
}

// A boost has begun in the model (its first frame is done): the lean halves again for a second, and
// the boost's later frames run as a routine of this car, so stopping its routines ends the boost.
void VehicleController::StartBoostRoutines() {
    switchGearBodyRotation = drivingRotation * -0.5f;
    StartRoutine(AddRotationAfterPerfectShift());
    if (boosting) StartRoutine(AddSpeedAfterPerfectShift());
}

// Once per frame after a perfect shift's first frame: the model's boost pulls the speed up.
Platform::Routine VehicleController::AddSpeedAfterPerfectShift() {
    do {
        co_await Platform::NextFrame{};
    } while (DriveModel::BoostFrame(*this, Platform::Engine::Get().time().deltaTime));
}

void VehicleController::Finish() {
    WriteView(); // the wind-down starts from the engine sound as the last step left it
    DriveModel::Finish(*this);
    runTrace.End();
    StopAllRoutines(); // boost, lean recovery and a pending popup hide
    if (!multiplayerCar && engineAudioSource) StartRoutine(ReduceEngineSound());
}

} // namespace Korvane::Velotrix
