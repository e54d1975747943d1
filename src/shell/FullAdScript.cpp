/*
 * Keeps one interstitial ad at a time: requested at start, shown on demand, and destroyed with the
 * component or by the next request.
 */
#include "shell/FullAdScript.h"

#include "platform/Engine.h"
#include "shell/AdSettings.h"

void FullAdScript::Fields(Platform::FieldVisitor& v) { Platform::Field(v, "hasShownAdOneTime", hasShownAdOneTime); }

void FullAdScript::OnDestroy() {
    if (interstitial) interstitial->Destroy();
    interstitial.Reset();
}

void FullAdScript::RequestInterstitialAds() {
    if (interstitial) interstitial->Destroy(); // a second request replaces the first ad
    interstitial = Platform::Engine::Get().ads().CreateInterstitial(AdSettings::Current().interstitialAdUnitId);
    const Platform::AdRequest request = Platform::AdRequest::Builder().Build();
    // The handler captures this component and is subscribed before loading begins.
    interstitial->OnAdClosed([this](Platform::InterstitialAd* sender, const Platform::AdEventArgs& e) {
        Interstitial_OnAdClosed(sender, e);
    });
    interstitial->LoadAd(request);
}

void FullAdScript::showInterstitialAd() {
    // A call made while the ad is still loading is dropped, not queued, and leaves the time scale
    // alone.
    if (!interstitial || !interstitial->IsLoaded()) return;
    interstitial->Show();
    Platform::Engine::Get().time().timeScale = 1;
}

void FullAdScript::Interstitial_OnAdClosed(const void*, const Platform::AdEventArgs&) {
    Platform::Engine::Get().time().timeScale = 1;
}
