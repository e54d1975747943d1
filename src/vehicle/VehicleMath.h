// Small float helpers shared by the car's source files (not part of the car's interface).
#pragma once
#include "data/CarHelper.h"

#include <algorithm>
#include <cstdint>

namespace Korvane::Velotrix::VehicleMath {

inline float Clamp01(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// MaxSpeed - 5, worked out in whole numbers: the threshold for shifting and the tachometer creep.
inline float TopSpeedThreshold(const CarHelper::CarInfo& info) {
    return static_cast<float>(static_cast<int64_t>(info.MaxSpeed) - 5);
}

// Component of v named by axis; nullptr for a value outside X, Y, Z.
inline float* AxisComponent(glm::vec3& v, CarHelper::BodyRotationAxis axis) {
    switch (axis) {
    case CarHelper::BodyRotationAxis::X:
        return &v.x;
    case CarHelper::BodyRotationAxis::Y:
        return &v.y;
    case CarHelper::BodyRotationAxis::Z:
        return &v.z;
    }
    return nullptr;
}

} // namespace Korvane::Velotrix::VehicleMath
