// FullAdScript: loads one full-screen (interstitial) advertisement when its object starts and shows
// it on request (showInterstitialAd, called by bindings authored in scenes). Uses the Ads service.
// Showing it, and closing it, set the game's time scale to 1, so a paused game runs behind the ad.
#pragma once
#include "platform/Ads.h"
#include "platform/GameObject.h"

class FullAdScript final : public Platform::Component {
    VELOTRIX_COMPONENT(FullAdScript)
public:
    bool hasShownAdOneTime = false; // authored; nothing in the game reads or changes it
    // The ad made by RequestInterstitialAds; owned here.
    Platform::OwnedAd<Platform::InterstitialAd> interstitial;

    void Fields(Platform::FieldVisitor& v) override;
    void Start() override { RequestInterstitialAds(); }
    void OnDestroy() override;

    // Creates the interstitial for the configured unit, subscribes to its closed event and loads it.
    void RequestInterstitialAds();
    // Shows the ad and sets the time scale to 1, if it has loaded; otherwise does nothing at all.
    void showInterstitialAd();
    // Closed-event handler: sets the time scale to 1.
    void Interstitial_OnAdClosed(const void* sender, const Platform::AdEventArgs& e);
};
