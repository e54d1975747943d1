/*
 * Copies the ad unit identifiers from the loaded record asset into a plain value.
 */
#include "shell/AdSettings.h"

#include "platform/Engine.h"

void AdSettings::Fields(Platform::FieldVisitor& v) {
    Platform::Field(v, "bannerAdUnitId", bannerAdUnitId);
    Platform::Field(v, "interstitialAdUnitId", interstitialAdUnitId);
}

AdSettings AdSettings::Current() {
    // TryGet allows for a missing engine, which ends in the same empty identifiers as a missing
    // asset.
    auto* engine = Platform::Engine::TryGet();
    auto loaded = engine ? engine->resources().Load<AdSettings>(kAssetName) : nullptr;
    AdSettings s;
    if (loaded) {
        s.bannerAdUnitId = loaded->bannerAdUnitId;
        s.interstitialAdUnitId = loaded->interstitialAdUnitId;
    }
    return s;
}
