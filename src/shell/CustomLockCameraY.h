// CustomLockCameraY: an extension of the virtual-camera rig that holds its camera at a fixed height.
// Placed on a VirtualCamera's object by scene authors; the rig calls it after every stage.
#pragma once
#include "platform/CameraRig.h"

class CustomLockCameraY final : public Platform::CameraExtension {
    VELOTRIX_COMPONENT(CustomLockCameraY)
public:
    float m_YPosition = 10; // world height the camera is held at

    void Fields(Platform::FieldVisitor& v) override;
    // At the finalize stage, replaces the height of the raw position; leaves everything else alone.
    void PostPipelineStageCallback(Platform::VirtualCamera& vcam, Platform::CameraStage stage,
                                   Platform::CameraState& state, float deltaTime) override;
};
