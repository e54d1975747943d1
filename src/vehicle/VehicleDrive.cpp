// The car's drive model: speed integration per physics step, the launch rev before the start,
// gear changes with the perfect-shift judgement and boost, the finish and braking.
#include "data/GameHelper.h"
#include "race/GameManager.h"
#include "ui/Dashboard.h"
#include "ui/GameUI.h"
#include "ui/UIHelper.h"
#include "vehicle/VehicleController.h"
#include "vehicle/VehicleMath.h"

#include "platform/Engine.h"

#include <cmath>
#include <string>

namespace Korvane::Velotrix {

using namespace VehicleMath;

// One drive step. Gain and drag are amounts per physics step, tuned for the fixed step length.
void VehicleController::DriveStep(float step) {
    NitroBookkeeping(step);
    if (isFinished) {
        StopDriving(step);
        return;
    }

    const int32_t g = currentTransmission;
    const float limit = maxTransferSpeed;
    // Power over Mass counts in whole numbers only: a car lighter than its power gets no power term.
    const int64_t q = carInfo.Mass != 0 ? static_cast<int64_t>(carInfo.Power) / carInfo.Mass : 0;
    const float gain = (static_cast<float>(carInfo.Acceleration) / 200.0f + 10.0f * static_cast<float>(q)) /
                       (static_cast<float>(g + 1) * 1.5f);
    float v = currentSpeed;
    if (isNitro) {
        const float n = gain * 1.5f;
        v = v <= limit ? v + n : v - n;
    } else {
        // Drag above the gear's limit falls with the gear: none in 6th, negative (a gain) from 7th on.
        v = v <= limit ? v + gain : v - 0.035f * (21.0f - 3.5f * static_cast<float>(g + 1));
    }
    currentSpeed = v;

    DrivingRotation();
    if (ai && !multiplayerCar) {
        CheckNextGear();
        RandomNitroChance(step);
    }
}

// Before the start signal the player revs in place; only the needles, the lean and the sound follow.
void VehicleController::LaunchRev(float step) {
    const GameManager* race = gameManager.Get();
    if (race && race->pressGas) {
        currentTransmission = 0;
        currentSpeed = std::min(currentSpeed + 25.0f * step, maxTransferSpeed);
        RotateCarBody(drivingRotation);
    } else {
        currentSpeed -= 10.0f * step;
        RotateCarBody(0.0f);
        if (currentSpeed < 0.0f) currentSpeed = 0.0f;
    }
}

void VehicleController::Advance(float step) {
    transform().SetPosition(transform().Position() + drivingDirection * (currentSpeed * 0.25f * step));
}

bool VehicleController::IsRolling() const {
    if (startDriving) return true;
    const GameManager* race = gameManager.Get();
    if (!race) return false;
    if (ai) return race->opponentPerfectStart || multiplayerCar;
    return race->playerPerfectStart || race->playerGoodStart;
}

void VehicleController::ApplyGearSound() {
    if (currentTransmission < 0 || static_cast<size_t>(currentTransmission) >= gears.size()) return;
    const auto& sound = gears[static_cast<size_t>(currentTransmission)].specificEngineSound;
    if (engineAudioSource && sound) engineAudioSource->clip = sound;
}

void VehicleController::ShowGearText() const {
    Dashboard* d = CurrentDashboard();
    if (d && d->currentGearText) d->currentGearText->text = std::to_string(currentTransmission + 1);
}

void VehicleController::NextTransmission() {
    if (gears.empty() || currentTransmission >= static_cast<int32_t>(gears.size()) - 1) return;
    if (currentSpeed > TopSpeedThreshold(carInfo)) return;
    GameManager* race = gameManager.Get();

    // The judgement uses the needle as it stood before the shift.
    const float tachoBeforeShift = currentTacho;
    if (!ai && switchGearAudioSource) switchGearAudioSource->Play();
    lowerEngineSound = true;
    currentTransmission += 1;
    lowerEngineSoundTimer = 0;
    if (!ai && race) race->gearUpEvent.Invoke();
    maxTransferSpeed = GearLimit(currentTransmission);
    ApplyGearSound();
    if (ai) return;

    Dashboard* d = CurrentDashboard();
    if (!d || !d->currentGearText) return; // no gear label: no judgement either
    d->currentGearText->text = std::to_string(currentTransmission + 1);
    if (!GameHelper::IsBetween(tachoBeforeShift, d->perfectShiftRange.x, d->perfectShiftRange.y)) return;

    if (race) {
        race->perfectShifts += 1;
        race->perfectShiftEvent.Invoke();
    }
    targetEngineVolume = 2.0f * defaultEngineVolume;
    StopAllRoutines();
    StartRoutine(AddSpeedAfterPerfectShift());
    PopUp("Perfect Shift");
}

void VehicleController::PreviousTransmission() {
    if (currentTransmission > 0) {
        currentTransmission -= 1;
        if (!ai) {
            if (switchGearAudioSource) switchGearAudioSource->Play();
            if (GameManager* race = gameManager.Get()) race->gearDownEvent.Invoke();
        }
    }
    // Also in first gear: the engaged gear's limit, sound and label are applied again.
    maxTransferSpeed = GearLimit(currentTransmission);
    ApplyGearSound();
    if (!ai) ShowGearText();
}

// Shows text on the race screen's popup; its hide belongs to this car, so the car's next stop of its
// routines (a new perfect shift, the finish) drops a pending hide.
void VehicleController::PopUp(const char* text) {
    GameManager* race = gameManager.Get();
    GameUI* screen = race ? race->RaceScreen() : nullptr;
    if (!screen || !screen->gamePopUp) return;
    Platform::Text& label = *screen->gamePopUp;
    if (!label.gameObject().ActiveInHierarchy()) UIHelper::EnableAllParents(&label.gameObject());
    label.text = text;
    StartRoutine(race->DisableGamePopup());
}

// Once per frame after a perfect shift: pulls the speed toward 10 % (opponent 12 %) above the speed
// at the shift. The clamp of each physics step keeps it within MaxSpeed, so a target above MaxSpeed
// keeps the boost running until the car's routines are stopped.
// The boost only ever pulls upward and ends once the speed is within 0.5 of the target or past it:
// a car whose own gain carries it beyond the target is not pulled back down (an endless pull toward
// a fixed target would hold the car at that speed, gear after gear).
Platform::Routine VehicleController::AddSpeedAfterPerfectShift() {
    const float target = currentSpeed * (ai ? 1.12f : 1.10f);
    const float rate = ai ? 4.0f : 3.0f;
    switchGearBodyRotation = drivingRotation * -0.5f;
    StartRoutine(AddRotationAfterPerfectShift());
    for (;;) {
        const float frameTime = Platform::Engine::Get().time().deltaTime;
        if (currentSpeed < target)
            currentSpeed += (target - currentSpeed) * std::min(1.0f, std::max(0.0f, frameTime * rate));
        if (currentSpeed > target - 0.5f) co_return;
        co_await Platform::NextFrame{};
    }
}

void VehicleController::Finish() {
    isFinished = true;
    StopAllRoutines(); // boost, lean recovery and a pending popup hide
    if (!multiplayerCar && engineAudioSource) StartRoutine(ReduceEngineSound());
}

// After the finish: brake by 60 speed units per second down to a stop, then level the body.
void VehicleController::StopDriving(float step) {
    if (nitroAudioSource) nitroAudioSource->Stop();
    if (currentSpeed > 0.0f) {
        currentSpeed -= 60.0f * step;
        RotateCarBody(brakingRotation);
    } else if (currentSpeed == 0.0f) {
        RotateCarBody(0.0f);
    }
}

} // namespace Korvane::Velotrix
