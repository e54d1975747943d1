#include "platform/Ads.h"

namespace Platform {

void InterstitialAd::RaiseClosed() {
    auto handlers = closed_; // a handler may subscribe or destroy the ad
    for (auto& h : handlers) h(this, AdEventArgs{});
}

} // namespace Platform
