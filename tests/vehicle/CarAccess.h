// Reaches the car's private steps and state in tests, one operation at a time. Why the tests must: the
// drive model's contract is per physics step, and its tests pin exact values of one step of one part
// (speed, the body's lean, the engine pitch) from a given state. The public step runs every part in
// its order, each feeding the next, so the state one part starts from (an acceleration, an elapsed
// time) cannot be set from outside without running the others; the journey tests cover the whole.
#pragma once
#include "vehicle/VehicleController.h"

namespace Korvane::Velotrix {

class VehicleControllerTestAccess {
public:
    static void DriveStep(VehicleController& c, float step = 0.02f) { c.DriveStep(step); }
    static void DrivingRotation(VehicleController& c) {
        c.DrivingRotation(c.currentSpeed, c.maxTransferSpeed, c.isNitro);
    }
    // One engine sound step, written to the source at once (as the next frame would).
    static void UpdateEngineSound(VehicleController& c, float angle, float redLine, float step = 0.02f) {
        c.UpdateEngineSound(angle, redLine, step);
        c.WriteView();
    }
    static void SetAcceleration(VehicleController& c, float a) { c.currentAcceleration = a; }
    static void SetSwitchGearBodyRotation(VehicleController& c, float r) { c.switchGearBodyRotation = r; }
    static void SetEstimatedSpeed(VehicleController& c, float s) { c.estimatedSpeed = s; }
    static void SetElapsed(VehicleController& c, float e) { c.elapsed = e; }
};

} // namespace Korvane::Velotrix
