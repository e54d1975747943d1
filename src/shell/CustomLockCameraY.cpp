/*
 * Overwrites the camera's height at the Finalize stage, so a height set by an earlier stage does
 * not last.
 */
#include "shell/CustomLockCameraY.h"

void CustomLockCameraY::Fields(Platform::FieldVisitor& v) { Platform::Field(v, "m_YPosition", m_YPosition); }

void CustomLockCameraY::PostPipelineStageCallback(Platform::VirtualCamera&, Platform::CameraStage stage,
                                                  Platform::CameraState& state, float) {
    if (stage == Platform::CameraStage::Finalize) state.rawPosition.y = m_YPosition;
}
