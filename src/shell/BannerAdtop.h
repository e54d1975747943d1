// BannerAdtop: shows a banner advertisement across the top of the screen from the start of its object.
// Placed by scene authors; DestroyBannerAD is for bindings authored in scenes. Uses the Ads service.
#pragma once
#include "platform/Ads.h"
#include "platform/GameObject.h"

class BannerAdtop final : public Platform::Component {
    VELOTRIX_COMPONENT(BannerAdtop)
public:
    // The banner made by RequestBanner; owned here, so it goes when the component goes.
    Platform::OwnedAd<Platform::BannerView> bannerView;

    void Start() override { RequestBanner(); }
    void OnDestroy() override { DestroyBannerAD(); }

    // Creates a standard banner at the top for the configured unit and loads it with an empty request.
    void RequestBanner();
    // Removes the banner; does nothing when there is none (not started yet, or already removed).
    void DestroyBannerAD();
};
