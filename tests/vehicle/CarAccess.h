// Reaches the car's private steps and state in tests, one operation at a time.
#pragma once
#include "vehicle/VehicleController.h"

namespace Korvane::Velotrix {

class VehicleControllerTestAccess {
public:
    static void DriveStep(VehicleController& c, float step = 0.02f) { c.DriveStep(step); }
    static void DrivingRotation(VehicleController& c) { c.DrivingRotation(); }
    static void UpdateEngineSound(VehicleController& c, float angle, float redLine, float step = 0.02f) {
        c.UpdateEngineSound(angle, redLine, step);
    }
    static void SetAcceleration(VehicleController& c, float a) { c.currentAcceleration = a; }
    static void SetSwitchGearBodyRotation(VehicleController& c, float r) { c.switchGearBodyRotation = r; }
    static void SetEstimatedSpeed(VehicleController& c, float s) { c.estimatedSpeed = s; }
    static void SetElapsed(VehicleController& c, float e) { c.elapsed = e; }
};

} // namespace Korvane::Velotrix
