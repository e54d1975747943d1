// AdSettings: the advertising unit identifiers, a record asset in content (assets/AdSettings.json).
// Identifiers are settings, never built into the program. Read by the ad components at their start.
#pragma once
#include "platform/Resources.h"

#include <string>

class AdSettings final : public Platform::RecordAsset {
public:
    static constexpr const char* kTypeName = "AdSettings";
    static constexpr const char* kAssetName = "AdSettings";
    std::string bannerAdUnitId;
    std::string interstitialAdUnitId;
    const char* TypeName() const override { return kTypeName; }
    void Fields(Platform::FieldVisitor& v) override;

    // The settings of the running game; empty identifiers (so no ad loads) when the asset is absent.
    static AdSettings Current();
};
