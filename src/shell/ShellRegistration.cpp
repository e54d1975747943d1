/*
 * Enters the shell's components and its settings asset in the engine's type registry, and hooks
 * the range walk into the content check.
 */
#include "shell/ShellRegistration.h"

#include "platform/CameraRig.h"
#include "platform/Content.h"
#include "platform/Resources.h"
#include "shell/AdSettings.h"
#include "shell/BannerAdtop.h"
#include "shell/CustomLockCameraY.h"
#include "shell/Framerate.h"
#include "shell/FullAdScript.h"
#include "shell/MinMaxSliderAttribute.h"

void RegisterShellTypes() {
    auto& registry = Platform::TypeRegistry::Get();
    registry.RegisterComponent<Framerate>();
    registry.RegisterComponent<BannerAdtop>();
    registry.RegisterComponent<FullAdScript>();
    registry.RegisterComponent<CustomLockCameraY>();
    // VirtualCamera is a platform type, registered here beside the extension that is placed on its
    // object.
    registry.RegisterComponent<Platform::VirtualCamera>();
    registry.RegisterAsset<AdSettings>();
    // The content check reports authored pairs outside their annotated ranges.
    Platform::AddContentCheck(&RangeAnnotations::Walk);
}
