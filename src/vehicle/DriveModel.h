// DriveModel: the car as a simulation. A value type with the car's physical state and the functions
// that step it: speed through a hand-shifted gearbox, the launch rev, the tachometer reading that
// judges the launch and the shifts, nitro, the perfect-shift boost, braking after the finish, and the
// opponent's own driver. Every random draw a car makes is made here, from the source it is given, in
// the order the race depends on.
// Knows no transform, picture or sound, and no engine: what the step decides for the car's looks and
// sounds comes back as a DriveEvents record (and the needle angles as CarGauges), which the car
// component turns into poses and sounds once a frame.
// Includes the car records (data/CarHelper.h) only. Called by the car component (VehicleController),
// the balance tool and the tests.
#pragma once
#include "data/CarHelper.h"

#include <cstdint>
#include <vector>

namespace Platform {
class Random;
}

namespace Korvane::Velotrix {

// The scale a car is judged and drawn on: the current dashboard's windows and needle scales, in
// degrees of needle angle (pairs authored within -180..180; windows take either order).
struct CarDial {
    glm::vec2 perfectStartRange{-50.0f, 50.0f};
    glm::vec2 perfectShiftRange{-50.0f, 50.0f};
    glm::vec2 tachometerLimits{-100.0f, 100.0f};  // x: red-line end, y: standstill
    glm::vec2 speedometerLimits{-100.0f, 100.0f}; // x: at maxSpeed, y: at minSpeed
    glm::vec2 nitrometerLimits{-100.0f, 100.0f};  // x: full tank, y: empty tank
    float maxSpeed = 280;                         // speed units at the speedometer's full-scale end
    float minSpeed = 20;                          // speed units at its zero end

    // Where a tachometer angle stands as a share of the way from standstill (0) to the red line (1).
    float NeedleShare(float angle) const {
        const float span = tachometerLimits.y - tachometerLimits.x;
        return span != 0 ? (tachometerLimits.y - angle) / span : 1.0f;
    }
};

// What the model reads of a car that never changes during a race.
struct DriveParameters {
    CarHelper::CarInfo carInfo;
    std::vector<CarHelper::Gear> gears;
    bool ai = false;                // the opponent, driven by the game
    bool multiplayerCar = false;    // remote-driven: no tachometer, no drive model, no decisions
    int32_t randomNitroChance = 90; // the opponent's nitro roll lights nitro above this (0..99)
};

// The car's physical state: everything that decides the race.
struct DriveState {
    float maxTransferSpeed = 0;  // limit of the engaged gear, speed units
    float currentNitro = 0;      // seconds left in the tank
    float currentTacho = 0;      // degrees, within (-180, 180]
    float currentSpeed = 0;      // speed units
    float startNitroTimeout = 1; // seconds between the opponent's nitro rolls
    int32_t currentTransmission = 0;
    bool isNitro = false;
    bool isFinished = false;
    bool startDriving = false; // the launch is over: the drive model runs
    float estimatedSpeed = 0;  // the speed the tachometer shows (creeps near top speed)
    float nitroCounterTime = 0;
    float distance = 0; // world units travelled along the road
    // The perfect-shift boost: pulls the speed toward boostTarget once a frame while boosting.
    float boostTarget = 0;
    float boostRate = 0;
    bool boosting = false;
};

// What the race tells the car this step.
struct DriveInputs {
    const CarDial* dial = nullptr; // null: the default dashboard's scales
    bool started = false;          // the start signal has come
    bool paused = false;
    bool gas = false;      // the player holds the gas (before the start)
    bool launched = false; // this car's start judgement lets it roll before startDriving
    // The player's dashboard shows these needles (a shown needle at its limit shakes: a draw).
    bool tachometerNeedle = false, speedometerNeedle = false, nitroNeedle = false;
    float frameTime = 0; // the clock's frame time now: the first frame of a boost begun in the step
};

// The needles' angles, degrees, as the last steps left them; each flag says the step set that needle.
struct CarGauges {
    float tachometer = 0, speedometer = 0, nitro = 0;
    bool tachometerSet = false, speedometerSet = false, nitroSet = false;
};

// What one step decided beyond the state, in the order it happened, for the car's looks and sounds.
struct DriveEvents {
    // The lean target the step asked for: level, drivingRotation (revving), from the driving snapshot
    // below, or brakingRotation.
    enum class Lean : uint8_t { None, Level, Rev, Drive, Brake };
    Lean lean = Lean::None;
    float leanSpeed = 0, leanLimit = 0;
    bool leanNitro = false;
    float advance = 0;     // world units the car moved along its direction
    bool advanced = false; // the car moved (advance may be 0)
    bool nitroOut = false; // bookkeeping put nitro out (end event, nitro sound stops)
    bool braking = false;  // a braking step (the nitro sound stops)
    bool opponentBoost = false;
    bool opponentShift = false;
    bool nitroLit = false; // the opponent's roll lit nitro
};

namespace DriveModel {

// Gear index's limit as a float; 0 outside the gearbox.
float GearLimit(const DriveParameters& p, int32_t index);
// The car on the grid: first gear, a full tank.
void Reset(DriveState& s, const DriveParameters& p);

// Tachometer part of a physics step: estimatedSpeed (with the creep near top speed), currentTacho
// and, for the player, the needle angle with its shake (a draw while at the limit and shown).
// Returns the angle after the wrap. step in seconds.
// limit and speed are normally the state's maxTransferSpeed and currentSpeed.
float Tachometer(DriveState& s, const DriveParameters& p, const DriveInputs& in, float limit, float speed, float step,
                 Platform::Random& random, CarGauges& gauges);
// The player's speedometer and nitro needles (each when shown): the speedometer shakes (a draw) at
// the limit or near top speed.
void Speedometer(const DriveState& s, const DriveParameters& p, const DriveInputs& in, float speed,
                 Platform::Random& random, CarGauges& gauges);
void NitroGauge(const DriveState& s, const DriveParameters& p, const DriveInputs& in, CarGauges& gauges);
// The rest of a physics step after the tachometer: clamp, advance, nitro gauge, launch rev,
// speedometer and the drive model, in the car's order.
DriveEvents Drive(DriveState& s, const DriveParameters& p, const DriveInputs& in, float step, Platform::Random& random,
                  CarGauges& gauges);
// The drive model alone, one step: nitro bookkeeping, braking after the finish or the speed
// integration, the lean, and the opponent's gear decision and nitro roll.
DriveEvents DriveStep(DriveState& s, const DriveParameters& p, const DriveInputs& in, float step,
                      Platform::Random& random);
// After the finish, one step (or frame) of step seconds: 60 speed units a second down to a stop.
DriveEvents Brake(DriveState& s, float step);
// One whole physics step (Tachometer, then Drive), for callers without looks or sounds.
DriveEvents Step(DriveState& s, const DriveParameters& p, const DriveInputs& in, float step, Platform::Random& random,
                 CarGauges& gauges);

// The dial's red-line end (tachometerLimits.x), the default dashboard's without a dial.
float RedLineAngle(const CarDial* dial);
// Tachometer angle that speed would show on dial, without creep or shake, within (-180, 180].
float ArrowAngle(const CarDial* dial, float maxTransferSpeed, float speed);

struct Shift {
    bool shifted = false;
    bool perfect = false; // the player's up-shift inside the shift window (the boost has begun)
};
// Up-shift; judged (player, with a gear label) against the tachometer before the shift. A perfect
// one starts the boost with its first frame of frameTime seconds.
Shift ShiftUp(DriveState& s, const DriveParameters& p, const CarDial* dial, bool judged, float frameTime);
// Down-shift; true when the gear changed. The engaged gear's limit is applied either way.
bool ShiftDown(DriveState& s, const DriveParameters& p);
// Lights nitro unless finished; true when lit.
bool EnableNitro(DriveState& s);
// Crossed the finish line: brakes from the next drive step on; a boost ends.
void Finish(DriveState& s);

// The boost after a perfect shift: the target 10 % (opponent 12 %) above the speed now, and the
// first frame of the pull. One frame of frameTime seconds; false once the boost has ended.
bool StartBoost(DriveState& s, const DriveParameters& p, float frameTime);
bool BoostFrame(DriveState& s, float frameTime);

// The race's launch blend, once a frame after the start: the speed toward target; driving starts
// once within 1 of it.
void BlendLaunch(DriveState& s, float target, float frameTime);

} // namespace DriveModel

} // namespace Korvane::Velotrix
