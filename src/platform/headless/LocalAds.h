// The local advertising stand-in of the desktop and headless runs (the engine's default ad service).
// Its ads are UI objects in the active scene: it includes the engine's object and widget model.
// Installed by the Engine; tests install one with their own loading time (Engine::SetAds).
//
// It lives in the loop: loading finishes in the per-frame step, and the closed event comes from a
// click on the close button, which the UI delivers at the start of a frame.
#pragma once
#include "platform/Ads.h"

namespace Platform {

// The desktop and headless stand-in. The ads are UI objects in the active scene, drawn by
// whichever backend draws the UI and clicked like any widget:
//   "Ad Banner/Strip"             a strip across the top of the screen, shown once loaded;
//   "Ad Interstitial/Page"        a full-screen page covering the game while shown;
//   "Ad Interstitial/Page/Close"  its close button, which hides it and raises the closed event.
// An ad loads loadSeconds of real time after LoadAd (so also while the game is paused); an empty
// unit identifier never loads (logged once), as with a real SDK.
class LocalAdService final : public AdService {
public:
    explicit LocalAdService(float loadSeconds = 0.5f) : loadSeconds_(loadSeconds) {}
    std::unique_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size, AdPosition position) override;
    std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;

private:
    float loadSeconds_;
};

} // namespace Platform
