/*
 * Creates, loads and removes one banner through the engine's ads service, with bannerView as the
 * only state.
 */
#include "shell/BannerAdtop.h"

#include "platform/Engine.h"
#include "shell/AdSettings.h"

void BannerAdtop::RequestBanner() {
    DestroyBannerAD(); // a second request replaces the first banner rather than stacking another
    bannerView = Platform::Engine::Get().ads().CreateBanner(AdSettings::Current().bannerAdUnitId,
                                                            Platform::AdSize::Banner(), Platform::AdPosition::Top);
    const Platform::AdRequest request = Platform::AdRequest::Builder().Build();
    bannerView->LoadAd(request);
}

void BannerAdtop::DestroyBannerAD() {
    if (!bannerView) return;
    bannerView->Destroy();
    // Emptying the handle lets a later call, such as OnDestroy after a scene binding, return
    // early.
    bannerView.Reset();
}
