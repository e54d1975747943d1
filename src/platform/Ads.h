// Advertising: the few calls the game makes of an advertising SDK, behind a small interface. The
// engine holds the service in use (Engine::ads(), beside display and audio); the shell's ad
// components are its only callers. Includes nothing of the engine; an SDK adapter would live in a
// backend, and the local stand-in lives with the headless services (headless/LocalAds.h).
//
// A real SDK loads in the background and raises its closed event from outside the frame loop; an
// adapter for one must hand both over to the loop.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Platform {

enum class AdPosition : int32_t { Top = 0, Bottom = 1 };

// Size of a banner in canvas units; Banner() is the SDK's standard banner.
struct AdSize {
    int width = 320;
    int height = 50;
    static AdSize Banner() { return {320, 50}; }
};

// Targeting options of an ad request; the game always sends an empty one.
struct AdRequest {
    struct Builder {
        AdRequest Build() const { return {}; }
    };
};

struct AdEventArgs {};

class BannerView {
public:
    virtual ~BannerView() = default;
    // Starts loading; the banner appears once loaded. Nothing is reported back.
    virtual void LoadAd(const AdRequest& request) = 0;
    // Removes the banner. Safe to call more than once.
    virtual void Destroy() = 0;
};

class InterstitialAd {
public:
    using ClosedHandler = std::function<void(InterstitialAd* sender, const AdEventArgs& e)>;
    virtual ~InterstitialAd() = default;
    // Subscribes to the closed event: called once the player closes a shown ad, from the frame loop.
    void OnAdClosed(ClosedHandler handler) { closed_.push_back(std::move(handler)); }
    // Starts loading in the background.
    virtual void LoadAd(const AdRequest& request) = 0;
    // True once the ad can be shown (and until it is shown).
    virtual bool IsLoaded() const = 0;
    // Covers the game with the ad until the player closes it; does nothing unless loaded.
    virtual void Show() = 0;
    virtual void Destroy() = 0;

protected:
    void RaiseClosed();

private:
    std::vector<ClosedHandler> closed_;
};

class AdService {
public:
    virtual ~AdService() = default;
    virtual std::unique_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size, AdPosition position) = 0;
    virtual std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) = 0;
};

// An ad object owned by a component: a copy of the component starts without one.
template <class T> class OwnedAd {
public:
    OwnedAd() = default;
    OwnedAd(const OwnedAd&) {}
    OwnedAd& operator=(const OwnedAd&) { return *this; }
    OwnedAd& operator=(std::unique_ptr<T> p) {
        ptr_ = std::move(p);
        return *this;
    }
    T* Get() const { return ptr_.get(); }
    T* operator->() const { return ptr_.get(); }
    explicit operator bool() const { return ptr_ != nullptr; }
    void Reset() { ptr_.reset(); }

private:
    std::unique_ptr<T> ptr_;
};

} // namespace Platform
