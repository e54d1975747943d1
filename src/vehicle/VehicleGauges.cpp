// The dashboard's three needles as the car works them out: tachometer (with creep near top speed and
// shake at the limit), speedometer and nitro gauge. The race screen draws them (CarGauges).
#include "vehicle/VehicleController.h"

#include "platform/Engine.h"

namespace Korvane::Velotrix {

float CarHelper::GetArrowAngle(float maxTransferSpeed, float currentSpeed, const CarRace* gameManager) {
    return DriveModel::ArrowAngle(gameManager ? gameManager->CurrentDial().dial : nullptr, maxTransferSpeed,
                                  currentSpeed);
}

void VehicleController::CalculateTachometerArrowAngle(float limit, float speed) {
    Platform::Engine& engine = Platform::Engine::Get();
    const float step = engine.time().fixedDeltaTime;
    const DriveInputs in = Inputs(Linked());
    const float angle = DriveModel::Tachometer(*this, *this, in, limit, speed, step, engine.random(), gauges);
    if (in.started && !isFinished) UpdateEngineSound(angle, DriveModel::RedLineAngle(in.dial), step);
}

void VehicleController::ShowSpeedometerArrowAngle(float speed) {
    DriveModel::Speedometer(*this, *this, Inputs(Linked()), speed, Platform::Engine::Get().random(), gauges);
}

void VehicleController::ShowNitroArrowAngle() { DriveModel::NitroGauge(*this, *this, Inputs(Linked()), gauges); }

} // namespace Korvane::Velotrix
