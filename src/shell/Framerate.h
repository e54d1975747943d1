// Framerate: asks the platform for 60 frames per second as soon as its object is created.
// Placed by scene authors; nothing calls it. Includes the engine only.
#pragma once
#include "platform/GameObject.h"

class Framerate final : public Platform::Component {
    VELOTRIX_COMPONENT(Framerate)
public:
    static constexpr int kTargetFrameRate = 60;
    // Sets the platform's target frame rate; nothing happens per frame.
    void Awake() override;
};
