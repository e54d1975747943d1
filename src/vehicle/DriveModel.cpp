// The drive model's steps. Amounts of the speed integration are per physics step, tuned for the fixed
// step length; the order of the work and of the random draws is the car's contract with the race.
#include "vehicle/DriveModel.h"

#include "data/GameHelper.h"
#include "platform/Random.h"
#include "vehicle/VehicleMath.h"

#include <algorithm>
#include <cmath>

namespace Korvane::Velotrix::DriveModel {

using namespace VehicleMath;

namespace {

const CarDial kDefaultDial{};

const CarDial& DialOf(const DriveInputs& in) { return in.dial ? *in.dial : kDefaultDial; }

float TachometerAngle(const CarDial& d, float limit, float speed) {
    const float t = limit == 0.0f ? 0.0f : Clamp01(speed / limit);
    return Lerp(d.tachometerLimits.y, d.tachometerLimits.x, t);
}

bool InLastGear(const DriveState& s, const DriveParameters& p) {
    return p.gears.empty() || s.currentTransmission >= static_cast<int32_t>(p.gears.size()) - 1;
}

// Before the start signal the player revs in place; the car does not move.
void LaunchRev(DriveState& s, const DriveInputs& in, float step, DriveEvents& e) {
    if (in.gas) {
        s.currentTransmission = 0;
        s.currentSpeed = std::min(s.currentSpeed + 25.0f * step, s.maxTransferSpeed);
        e.lean = DriveEvents::Lean::Rev;
    } else {
        s.currentSpeed -= 10.0f * step;
        e.lean = DriveEvents::Lean::Level;
        if (s.currentSpeed < 0.0f) s.currentSpeed = 0.0f;
    }
}

void Advance(DriveState& s, float step, DriveEvents& e) {
    e.advance = s.currentSpeed * 0.25f * step;
    e.advanced = true;
    s.distance += e.advance;
}

// First action of every drive step, also after the finish: the step that empties the tank still
// burns, the next one puts nitro out.
void NitroBookkeeping(DriveState& s, float step, DriveEvents& e) {
    if (s.currentNitro > 0.0f) {
        if (s.isNitro) s.currentNitro -= step;
        return;
    }
    if (!s.isNitro) return;
    s.isNitro = false;
    e.nitroOut = true;
}

// The opponent shifts up once its needle on the player's dashboard is near the red line, and with an
// even chance takes a perfect-shift boost with it. It never shifts down.
void CheckNextGear(DriveState& s, const DriveParameters& p, const DriveInputs& in, Platform::Random& random,
                   DriveEvents& e) {
    if (InLastGear(s, p) || s.currentSpeed > TopSpeedThreshold(p.carInfo)) return;
    const float angle = ArrowAngle(in.dial, s.maxTransferSpeed, s.currentSpeed);
    if (!(std::fabs(angle - DialOf(in).tachometerLimits.x) < 20.0f)) return;
    if (random.Range(0, 2) == 1) {
        e.opponentBoost = true;
        StartBoost(s, p, in.frameTime);
    }
    e.opponentShift = ShiftUp(s, p, in.dial, false, in.frameTime).shifted;
}

void RandomNitroChance(DriveState& s, const DriveParameters& p, float step, Platform::Random& random, DriveEvents& e) {
    s.nitroCounterTime += step;
    if (s.nitroCounterTime < s.startNitroTimeout) return;
    s.nitroCounterTime = 0;
    if (random.Range(0, 100) > p.randomNitroChance) {
        s.isNitro = true;
        e.nitroLit = true;
    }
}

} // namespace

float GearLimit(const DriveParameters& p, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= p.gears.size()) return 0.0f;
    return static_cast<float>(p.gears[static_cast<size_t>(index)].maxTransferSpeed);
}

void Reset(DriveState& s, const DriveParameters& p) {
    s.currentTransmission = 0;
    s.currentNitro = static_cast<float>(p.carInfo.nitroTime);
    s.maxTransferSpeed = GearLimit(p, 0);
}

namespace {
// The needles' parts of a step, inline in the step (the public ones below are the same).
inline void SpeedometerInto(const DriveState& s, const DriveParameters& p, const DriveInputs& in, float speed,
                            Platform::Random& random, CarGauges& gauges) {
    if (!in.speedometerNeedle || !in.dial) return;
    const CarDial& d = *in.dial;
    const float span = d.maxSpeed - d.minSpeed;
    const float t = span == 0.0f ? 0.0f : Clamp01((speed - d.minSpeed) / span);
    float angle = Lerp(d.speedometerLimits.y, d.speedometerLimits.x, t);
    if (speed >= TopSpeedThreshold(p.carInfo) || speed >= s.maxTransferSpeed) angle -= random.Range(-1.0f, 1.0f);
    gauges.speedometer = angle;
    gauges.speedometerSet = true;
}

inline void NitroGaugeInto(const DriveState& s, const DriveParameters& p, const DriveInputs& in, CarGauges& gauges) {
    if (!in.nitroNeedle || !in.dial) return;
    const float tank = static_cast<float>(p.carInfo.nitroTime);
    const float t = tank == 0.0f ? 0.0f : Clamp01(s.currentNitro / tank);
    gauges.nitro = Lerp(in.dial->nitrometerLimits.y, in.dial->nitrometerLimits.x, t);
    gauges.nitroSet = true;
}
} // namespace

void Speedometer(const DriveState& s, const DriveParameters& p, const DriveInputs& in, float speed,
                 Platform::Random& random, CarGauges& gauges) {
    SpeedometerInto(s, p, in, speed, random, gauges);
}

void NitroGauge(const DriveState& s, const DriveParameters& p, const DriveInputs& in, CarGauges& gauges) {
    NitroGaugeInto(s, p, in, gauges);
}

float RedLineAngle(const CarDial* dial) { return (dial ? *dial : kDefaultDial).tachometerLimits.x; }

float ArrowAngle(const CarDial* dial, float maxTransferSpeed, float speed) {
    float angle = TachometerAngle(dial ? *dial : kDefaultDial, maxTransferSpeed, speed);
    if (angle > 180.0f) angle -= 360.0f;
    return angle;
}

float Tachometer(DriveState& s, const DriveParameters& p, const DriveInputs& in, float limit, float speed, float step,
                 Platform::Random& random, CarGauges& gauges) {
    // Near top speed the needle keeps creeping upward although the speed is held.
    if (speed < TopSpeedThreshold(p.carInfo))
        s.estimatedSpeed = speed;
    else
        s.estimatedSpeed += 10.0f * step;
    float angle = TachometerAngle(DialOf(in), limit, s.estimatedSpeed);
    if (!p.ai && in.tachometerNeedle) {
        // At the limit the drawn needle shakes between 2 degrees past and 1 short of the red line.
        gauges.tachometer = s.estimatedSpeed >= limit ? angle - random.Range(-1.0f, 2.0f) : angle;
        gauges.tachometerSet = true;
    }
    if (angle > 180.0f) angle -= 360.0f;
    s.currentTacho = angle;
    return angle;
}

namespace {
// After the finish: brake by 60 speed units per second down to a stop, then level the body.
void StopDriving(DriveState& s, float step, DriveEvents& e) {
    e.braking = true;
    if (s.currentSpeed > 0.0f) {
        s.currentSpeed -= 60.0f * step;
        e.lean = DriveEvents::Lean::Brake;
    } else if (s.currentSpeed == 0.0f) {
        e.lean = DriveEvents::Lean::Level;
    }
}

// One drive step: nitro, braking or the speed integration, the lean, the opponent's decisions.
inline void DriveStepInto(DriveState& s, const DriveParameters& p, const DriveInputs& in, float step,
                          Platform::Random& random, DriveEvents& e) {
    NitroBookkeeping(s, step, e);
    if (s.isFinished) {
        StopDriving(s, step, e);
        return;
    }
    const int32_t g = s.currentTransmission;
    const float limit = s.maxTransferSpeed;
    const CarHelper::CarInfo& info = p.carInfo;
    // Power over Mass counts in whole numbers only: a car lighter than its power gets no power term.
    const int64_t q = info.Mass != 0 ? static_cast<int64_t>(info.Power) / info.Mass : 0;
    const float gain = (static_cast<float>(info.Acceleration) / 200.0f + 10.0f * static_cast<float>(q)) /
                       (static_cast<float>(g + 1) * 1.5f);
    float v = s.currentSpeed;
    if (s.isNitro) {
        const float n = gain * 1.5f;
        v = v <= limit ? v + n : v - n;
    } else {
        // Drag above the gear's limit falls with the gear: none in 6th, negative (a gain) from 7th on.
        v = v <= limit ? v + gain : v - 0.035f * (21.0f - 3.5f * static_cast<float>(g + 1));
    }
    s.currentSpeed = v;

    e.lean = DriveEvents::Lean::Drive;
    e.leanSpeed = s.currentSpeed;
    e.leanLimit = s.maxTransferSpeed;
    e.leanNitro = s.isNitro;
    if (p.ai && !p.multiplayerCar) {
        CheckNextGear(s, p, in, random, e);
        RandomNitroChance(s, p, step, random, e);
    }
}
} // namespace

DriveEvents DriveStep(DriveState& s, const DriveParameters& p, const DriveInputs& in, float step,
                      Platform::Random& random) {
    DriveEvents e;
    DriveStepInto(s, p, in, step, random, e);
    return e;
}

DriveEvents Drive(DriveState& s, const DriveParameters& p, const DriveInputs& in, float step, Platform::Random& random,
                  CarGauges& gauges) {
    DriveEvents e;
    if (s.currentSpeed < 0.0f) s.currentSpeed = 0.0f;
    const float top = static_cast<float>(p.carInfo.MaxSpeed);
    if (s.currentSpeed > top) s.currentSpeed = top;

    if (p.ai) {
        if ((!in.started || in.paused) && !p.multiplayerCar) return e;
        if (!s.startDriving && !in.launched) return e;
        Advance(s, step, e);
        if (s.startDriving && !p.multiplayerCar) DriveStepInto(s, p, in, step, random, e);
        return e;
    }
    NitroGaugeInto(s, p, in, gauges);
    if (!in.started) {
        LaunchRev(s, in, step, e);
        return e;
    }
    if (!s.startDriving && !in.launched) return e;
    Advance(s, step, e);
    if (!s.startDriving || in.paused) return e;
    SpeedometerInto(s, p, in, s.currentSpeed, random, gauges);
    DriveStepInto(s, p, in, step, random, e);
    return e;
}

DriveEvents Step(DriveState& s, const DriveParameters& p, const DriveInputs& in, float step, Platform::Random& random,
                 CarGauges& gauges) {
    if (!p.multiplayerCar) Tachometer(s, p, in, s.maxTransferSpeed, s.currentSpeed, step, random, gauges);
    return Drive(s, p, in, step, random, gauges);
}

Shift ShiftUp(DriveState& s, const DriveParameters& p, const CarDial* dial, bool judged, float frameTime) {
    if (InLastGear(s, p) || s.currentSpeed > TopSpeedThreshold(p.carInfo)) return {};
    // The judgement uses the needle as it stood before the shift.
    const float tachoBeforeShift = s.currentTacho;
    s.currentTransmission += 1;
    s.maxTransferSpeed = GearLimit(p, s.currentTransmission);
    if (p.ai || !judged || !dial) return {true, false};
    if (!GameHelper::IsBetween(tachoBeforeShift, dial->perfectShiftRange.x, dial->perfectShiftRange.y))
        return {true, false};
    StartBoost(s, p, frameTime);
    return {true, true};
}

DriveEvents Brake(DriveState& s, float step) {
    DriveEvents e;
    StopDriving(s, step, e);
    return e;
}

bool ShiftDown(DriveState& s, const DriveParameters& p) {
    const bool changed = s.currentTransmission > 0;
    if (changed) s.currentTransmission -= 1;
    s.maxTransferSpeed = GearLimit(p, s.currentTransmission);
    return changed;
}

bool EnableNitro(DriveState& s) {
    if (s.isFinished) return false;
    s.isNitro = true; // the tank is checked by the next drive step
    return true;
}

void Finish(DriveState& s) {
    s.isFinished = true;
    s.boosting = false;
}

// The boost only ever pulls upward and ends once the speed is within 0.5 of the target or past it:
// a car whose own gain carries it beyond the target is not pulled back down (an endless pull toward
// a fixed target would hold the car at that speed, gear after gear). The clamp of each physics step
// keeps the speed within MaxSpeed, so a target above MaxSpeed keeps the boost running until it is
// cut short (a new perfect shift, the finish).
bool StartBoost(DriveState& s, const DriveParameters& p, float frameTime) {
    s.boostTarget = s.currentSpeed * (p.ai ? 1.12f : 1.10f);
    s.boostRate = p.ai ? 4.0f : 3.0f;
    s.boosting = true;
    return BoostFrame(s, frameTime);
}

bool BoostFrame(DriveState& s, float frameTime) {
    if (!s.boosting) return false;
    const float target = s.boostTarget;
    if (s.currentSpeed < target)
        s.currentSpeed += (target - s.currentSpeed) * std::min(1.0f, std::max(0.0f, frameTime * s.boostRate));
    if (s.currentSpeed > target - 0.5f) s.boosting = false;
    return s.boosting;
}

void BlendLaunch(DriveState& s, float target, float frameTime) {
    s.currentSpeed += (target - s.currentSpeed) * std::clamp(10.0f * frameTime, 0.0f, 1.0f);
    if (std::fabs(s.currentSpeed - target) < 1.0f) s.startDriving = true;
}

} // namespace Korvane::Velotrix::DriveModel
