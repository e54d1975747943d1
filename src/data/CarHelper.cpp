// CarHelper's operations that need only the car records and the engine: the gear a speed suggests,
// the signed distance along a car's frame and the mini-map marker's position.
#include "data/CarHelper.h"

#include "platform/GameObject.h"
#include "platform/Widgets.h"

#include <cmath>

namespace Korvane::Velotrix {

void CarHelper::CalculatePredictedTransmission(const std::vector<Gear>& gears, float currentSpeed,
                                               int32_t& predictedTransmission) {
    // Each gear's band is tested on its own and the highest gear whose band holds the speed wins, so
    // the search runs down from the top and stops at the first match.
    const size_t n = gears.size();
    const float v = currentSpeed;
    for (size_t i = n; i-- > 0;) {
        const auto limit = static_cast<float>(gears[i].maxTransferSpeed);
        bool holds;
        if (i == 0)
            holds = limit > v;
        else if (i < n - 1)
            holds = limit < v && v < static_cast<float>(gears[i + 1].maxTransferSpeed);
        else
            holds = limit < v;
        if (holds) {
            predictedTransmission = static_cast<int32_t>(i);
            return;
        }
    }
}

float CarHelper::Distance(const Platform::Transform& frame, const glm::vec3& point) {
    const glm::vec3 local = frame.InverseTransformPoint(point);
    return std::sin(std::atan2(local.z, local.x)) * glm::length(local);
}

namespace {
// The rectangle's width in its parent's units: the size when the anchors coincide, else the layout's.
float RectWidth(const Platform::RectTransform& r) {
    if (r.anchorMin.x == r.anchorMax.x) return r.sizeDelta.x;
    return r.canvasRect.w;
}
} // namespace

float CarHelper::CarUIPosition(const Platform::RawImage& road, const Platform::RawImage& car,
                               float distanceBetweenCarAndFlag, float startDistanceBetweenCarAndFlag) {
    const auto* roadRect = road.gameObject().GetComponent<Platform::RectTransform>();
    const auto* carRect = car.gameObject().GetComponent<Platform::RectTransform>();
    if (!roadRect || !carRect) return 0.0f;
    // A lane of no length (spawned on its finish) counts as not yet begun rather than dividing by zero.
    const float progress =
        startDistanceBetweenCarAndFlag == 0.0f
            ? 0.0f
            : (startDistanceBetweenCarAndFlag - distanceBetweenCarAndFlag) * 100.0f / startDistanceBetweenCarAndFlag;
    const float roadWidth = RectWidth(*roadRect);
    const float left = -roadRect->pivot.x * roadWidth;
    const float right = (1.0f - roadRect->pivot.x) * roadWidth;
    const float x =
        left + roadRect->anchoredPosition.x + progress * roadWidth / 100.0f + RectWidth(*carRect) * 0.5f + 5.0f;
    const float cap = right + roadRect->anchoredPosition.x - carRect->sizeDelta.x * 0.5f;
    return x > cap ? cap : x;
}

} // namespace Korvane::Velotrix
