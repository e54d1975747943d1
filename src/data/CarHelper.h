// CarHelper: the records of one car (performance, gears, lean axis) and the car's free helpers that
// need nothing above the records. Records are plain data listed through Fields().
// CarHelper is a namespace so that its operations on the car component (GetArrowAngle, CalculatePitch)
// are declared with the car, in vehicle/VehicleController.h.
// Includes the engine's field and audio headers only. Used by the car component, the race controller,
// the garage and the parameter arithmetic.
#pragma once
#include "platform/Audio.h"
#include "platform/Fields.h"

#include <cstdint>
#include <vector>

namespace Platform {
class Transform;
class RawImage;
} // namespace Platform

namespace Korvane::Velotrix {

namespace CarHelper {
// Local axis about which a body leans or wheels spin. Values outside 0..2 select no axis.
enum class BodyRotationAxis : int32_t { X = 0, Y = 1, Z = 2 };

// A car's performance record; every copy of a car template owns its own.
struct CarInfo {
    int32_t MaxSpeed = 250; // speed units
    int32_t Acceleration = 100;
    int32_t Power = 100;
    int32_t nitroTime = 3; // seconds of nitro in a full tank
    int32_t Mass = 1100;
    void Fields(Platform::FieldVisitor& v) {
        Platform::Field(v, "MaxSpeed", MaxSpeed);
        Platform::Field(v, "Acceleration", Acceleration);
        Platform::Field(v, "Power", Power);
        Platform::Field(v, "nitroTime", nitroTime);
        Platform::Field(v, "Mass", Mass);
    }
};

// One gear of a gearbox; index 0 is first gear.
struct Gear {
    int32_t maxTransferSpeed = 0; // speed units: the gear's limit
    float enginePitch = 1;
    Platform::AssetRef<Platform::AudioClip> specificEngineSound;
    void Fields(Platform::FieldVisitor& v) {
        Platform::Field(v, "maxTransferSpeed", maxTransferSpeed);
        Platform::Field(v, "enginePitch", enginePitch);
        Platform::Field(v, "specificEngineSound", specificEngineSound);
    }
};

// Gear index that currentSpeed suggests; keeps predictedTransmission when no gear band matches.
void CalculatePredictedTransmission(const std::vector<Gear>& gears, float currentSpeed, int32_t& predictedTransmission);

// Signed forward distance (world units) from a car's corrected frame to a point: the length of the
// point in the frame's coordinates times the sine of its angle off the side axis; negative behind.
float Distance(const Platform::Transform& frame, const glm::vec3& point);

// Mini-map: the marker's horizontal anchored position for a car that still has
// distanceBetweenCarAndFlag of startDistanceBetweenCarAndFlag to go (UI units of the road's parent).
float CarUIPosition(const Platform::RawImage& road, const Platform::RawImage& car, float distanceBetweenCarAndFlag,
                    float startDistanceBetweenCarAndFlag);
} // namespace CarHelper

} // namespace Korvane::Velotrix

template <> struct Platform::EnumNames<Korvane::Velotrix::CarHelper::BodyRotationAxis> {
    static inline const EnumInfo info{{"X", "Y", "Z"}};
};
