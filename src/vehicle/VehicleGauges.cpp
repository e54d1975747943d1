// The dashboard's three needles: tachometer (with creep near top speed and shake at the limit),
// speedometer and nitro gauge. Needles are turned by absolute Euler angles (0, 0, angle).
#include "race/GameManager.h"
#include "ui/Dashboard.h"
#include "vehicle/VehicleController.h"
#include "vehicle/VehicleMath.h"

#include "platform/Engine.h"

#include <cmath>

namespace Korvane::Velotrix {

using namespace VehicleMath;

namespace {

// Absolute rotation with Euler angles (0, 0, angle): a turn about the screen normal only. A needle
// still standing where the last step put it (same angle, same pose, unturned parents) is left alone:
// most steps leave at least the nitro needle where it is. Needles under one parent share its check:
// turning one needle cannot turn the chain above its sibling.
void TurnNeedle(Platform::RawImage& needle, float angle, VehicleController::NeedlePose& last,
                VehicleController::NeedleParentCheck& parents) {
    Platform::Transform& t = needle.transform();
    const Platform::GameObject* parent = needle.gameObject().Parent();
    bool unturned;
    if (parent && parent == parents.parent) {
        unturned = parents.unturned;
    } else {
        unturned = t.ParentIsUnturned();
        parents = {parent, unturned};
    }
    if (unturned && last.needle == &needle && last.angle == angle && t.localRotation == last.written) return;
    const glm::quat world = glm::angleAxis(glm::radians(angle), glm::vec3(0.0f, 0.0f, 1.0f));
    if (unturned)
        t.localRotation = glm::normalize(world); // what SetRotation writes under unturned parents
    else
        t.SetRotation(world);
    last = {&needle, angle, t.localRotation};
}

float TachometerAngle(const Dashboard& d, float limit, float speed) {
    const float t = limit == 0.0f ? 0.0f : Clamp01(speed / limit);
    return Lerp(d.tachometerLimits.y, d.tachometerLimits.x, t);
}

} // namespace

float CarHelper::GetArrowAngle(float maxTransferSpeed, float currentSpeed, const GameManager* gameManager) {
    static const Dashboard kDefaultLayout{};
    const Dashboard* d = gameManager ? gameManager->CurrentDashboard() : nullptr;
    float angle = TachometerAngle(d ? *d : kDefaultLayout, maxTransferSpeed, currentSpeed);
    if (angle > 180.0f) angle -= 360.0f;
    return angle;
}

void VehicleController::CalculateTachometerArrowAngle(float limit, float speed) {
    needleParents = {};
    Tachometer(CurrentDashboard(), limit, speed);
}

void VehicleController::ShowSpeedometerArrowAngle(float speed) {
    needleParents = {};
    Speedometer(CurrentDashboard(), speed);
}

void VehicleController::ShowNitroArrowAngle() {
    needleParents = {};
    NitroGauge(CurrentDashboard());
}

// The three needles with the dashboard already looked up (once a physics step); the caller clears
// needleParents first.
void VehicleController::Tachometer(Dashboard* dash, float limit, float speed) {
    static const Dashboard kDefaultLayout{};
    const float step = Platform::Engine::Get().time().fixedDeltaTime;
    const Dashboard& scale = dash ? *dash : kDefaultLayout;

    // Near top speed the needle keeps creeping upward although the speed is held.
    if (speed < TopSpeedThreshold(carInfo))
        estimatedSpeed = speed;
    else
        estimatedSpeed += 10.0f * step;

    float angle = TachometerAngle(scale, limit, estimatedSpeed);
    if (!ai && dash && dash->tachometerArrow) {
        float shown = angle;
        // At the limit the drawn needle shakes between 2 degrees past and 1 short of the red line.
        if (estimatedSpeed >= limit) shown = angle - Platform::Engine::Get().random().Range(-1.0f, 2.0f);
        TurnNeedle(*dash->tachometerArrow, shown, needlePoses[0], needleParents);
    }
    if (angle > 180.0f) angle -= 360.0f;
    currentTacho = angle;

    const GameManager* race = gameManager.Get();
    if (race && race->gameStarted && !isFinished) UpdateEngineSound(angle, scale.tachometerLimits.x, step);
}

void VehicleController::Speedometer(Dashboard* dash, float speed) {
    if (!dash || !dash->speedometerArrow) return;
    const float span = dash->maxSpeed - dash->minSpeed;
    const float t = span == 0.0f ? 0.0f : Clamp01((speed - dash->minSpeed) / span);
    float angle = Lerp(dash->speedometerLimits.y, dash->speedometerLimits.x, t);
    if (speed >= TopSpeedThreshold(carInfo) || speed >= maxTransferSpeed)
        angle -= Platform::Engine::Get().random().Range(-1.0f, 1.0f);
    TurnNeedle(*dash->speedometerArrow, angle, needlePoses[1], needleParents);
}

void VehicleController::NitroGauge(Dashboard* dash) {
    if (!dash || !dash->nitrometerArrow) return;
    const float tank = static_cast<float>(carInfo.nitroTime);
    const float t = tank == 0.0f ? 0.0f : Clamp01(currentNitro / tank);
    TurnNeedle(*dash->nitrometerArrow, Lerp(dash->nitrometerLimits.y, dash->nitrometerLimits.x, t), needlePoses[2],
               needleParents);
}

} // namespace Korvane::Velotrix
