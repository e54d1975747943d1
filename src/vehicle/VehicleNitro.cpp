// Nitro for both cars and the opponent's own driver: when to shift up (with a chance of a boost)
// and the timed roll for nitro.
#include "race/GameManager.h"
#include "ui/Dashboard.h"
#include "vehicle/VehicleController.h"
#include "vehicle/VehicleMath.h"

#include "platform/Engine.h"

#include <cmath>

namespace Korvane::Velotrix {

using namespace VehicleMath;

void VehicleController::EnableNitro() {
    if (isFinished) return;
    isNitro = true; // the tank is checked by the next drive step
    if (!ai)
        if (GameManager* race = gameManager.Get()) race->startUsingNitroEvent.Invoke();
    if (nitroAudioSource) nitroAudioSource->Play();
}

void VehicleController::CalculateNitro() { currentNitro -= Platform::Engine::Get().time().deltaTime; }

// First action of every drive step, also after the finish: the step that empties the tank still
// burns, the next one puts nitro out.
void VehicleController::NitroBookkeeping(float step) {
    if (currentNitro > 0.0f) {
        if (isNitro) currentNitro -= step;
        return;
    }
    if (!isNitro) return;
    isNitro = false;
    if (GameManager* race = gameManager.Get()) race->endUsingNitroEvent.Invoke();
    if (nitroAudioSource) nitroAudioSource->Stop();
}

// The opponent shifts up once its needle on the player's dashboard is near the red line, and with an
// even chance takes a perfect-shift boost with it. It never shifts down.
void VehicleController::CheckNextGear() {
    if (gears.empty() || currentTransmission >= static_cast<int32_t>(gears.size()) - 1) return;
    if (currentSpeed > TopSpeedThreshold(carInfo)) return;
    const float angle = CarHelper::GetArrowAngle(maxTransferSpeed, currentSpeed, gameManager.Get());
    if (!(std::fabs(angle - Scale().tachometerLimits.x) < 20.0f)) return;
    if (Platform::Engine::Get().random().Range(0, 2) == 1) {
        StopAllRoutines();
        targetEngineVolume = 2.0f * defaultEngineVolume;
        StartRoutine(AddSpeedAfterPerfectShift());
    }
    NextTransmission();
}

void VehicleController::RandomNitroChance(float step) {
    nitroCounterTime += step;
    if (nitroCounterTime < startNitroTimeout) return;
    nitroCounterTime = 0;
    const int r = Platform::Engine::Get().random().Range(0, 100);
    if (r > randomNitroChance) {
        isNitro = true;
        if (nitroAudioSource) nitroAudioSource->Play();
    }
}

} // namespace Korvane::Velotrix
