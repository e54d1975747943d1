/*
 * Builds banner and interstitial ads out of ordinary UI objects and plays their loading with a
 * timer. Each ad object shares one LocalAdState with a driver component on its root. LoadAd only
 * marks the request; the driver counts the time and sets loaded, which reveals a banner at once,
 * while an interstitial waits for Show. A click on the close button hides the page and then raises
 * the closed event.
 */
#include "platform/headless/LocalAds.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Widgets.h"

namespace Platform {

namespace {

// What a stand-in ad and the component that drives it from the loop share.
struct LocalAdState {
    std::string unitId;
    std::string kind; // "banner" or "interstitial", for log lines
    float loadSeconds = 0;
    float waited = 0;
    bool requested = false;
    // Stays true for a banner once set; Show clears it for an interstitial, which then needs
    // another LoadAd.
    bool loaded = false;
    bool showing = false;
    Ref<GameObject> root;
    Ref<GameObject> showWhenLoaded; // the banner's strip
    Ref<GameObject> page;           // the interstitial's page
    std::function<void()> onClosed; // set while the interstitial object lives
};

// Finishes loading in the per-frame step, in real time.
class LocalAdDriver final : public Component {
    VELOTRIX_COMPONENT(LocalAdDriver)
public:
    // Shared with the ad object, so the state lives as long as either of them. It is null until
    // MakeRoot assigns it, just after the component is added.
    std::shared_ptr<LocalAdState> state;
    void Update() override {
        // A request made while an ad is still loaded waits here and starts counting only after
        // Show has cleared loaded.
        if (!state || !state->requested || state->loaded || state->unitId.empty()) return;
        state->waited += Engine::Get().time().unscaledDeltaTime;
        // With loadSeconds 0.5 and frames of 0.2 s, waited goes 0.2, 0.4, 0.6 and the ad loads on
        // the third frame.
        if (state->waited < state->loadSeconds) return;
        state->loaded = true;
        state->requested = false; // one request, one ad
        // Unset for an interstitial, so its page stays hidden until Show.
        if (state->showWhenLoaded) state->showWhenLoaded->SetActive(true);
    }
};

// Anchors on opposite corners with no extra size make the object fill its parent.
RectTransform* Stretch(GameObject* o) {
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    return rt;
}

// The driver sits on the root, not on the strip or page, because those start inactive and the root
// is left active while the ad loads.
GameObject* MakeRoot(const std::string& name, int sortOrder, const std::shared_ptr<LocalAdState>& state) {
    GameObject* root = Engine::Get().CreateObject(name);
    Stretch(root);
    root->AddComponent<Canvas>()->sortOrder = sortOrder;
    root->AddComponent<LocalAdDriver>()->state = state;
    state->root = root;
    return root;
}

Text* AddLabel(GameObject* parent, const std::string& text, int size, Color color) {
    GameObject* label = Engine::Get().CreateObject("Label", parent);
    Stretch(label);
    auto* t = label->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    return t;
}

// Calling this again before the ad has loaded restarts the wait from zero. With an empty unit id
// the request is marked, but the driver passes over it.
void RequestLoad(LocalAdState& s) {
    s.requested = true;
    s.waited = 0;
    if (s.unitId.empty()) Log::Line("Ads: the " + s.kind + " has no ad unit id set; it does not load.");
}

class LocalBannerView final : public BannerView {
public:
    LocalBannerView(const std::string& unitId, AdSize size, AdPosition position)
            : state_(std::make_shared<LocalAdState>()) {
        state_->unitId = unitId;
        state_->kind = "banner";
        GameObject* root = MakeRoot("Ad Banner", 900, state_);
        GameObject* strip = Engine::Get().CreateObject("Strip", root);
        strip->SetActive(false);
        auto* rt = strip->AddComponent<RectTransform>();
        // y grows downwards, so 0 is the top edge and 1 the bottom. Using the same value for
        // anchors and pivot keeps the strip inside the screen at either edge.
        const float edge = position == AdPosition::Top ? 0.0f : 1.0f;
        rt->anchorMin = {0, edge};
        rt->anchorMax = {1, edge};
        rt->pivot = {0.5f, edge};
        rt->sizeDelta = {0, float(size.height)};
        auto* image = strip->AddComponent<Image>();
        image->color = {0.13f, 0.13f, 0.16f, 1};
        image->raycastTarget = false;
        AddLabel(strip, "Advertisement", 20, {0.75f, 0.75f, 0.8f, 1})->raycastTarget = false;
        state_->showWhenLoaded = strip;
    }
    void SetLoadSeconds(float s) { state_->loadSeconds = s; }
    void LoadAd(const AdRequest&) override { RequestLoad(*state_); }
    void Destroy() override {
        if (state_->root && !state_->root->IsDestroyed()) Engine::Get().Destroy(state_->root.Get());
        state_->root.Reset();
    }

private:
    std::shared_ptr<LocalAdState> state_;
};

class LocalInterstitial final : public InterstitialAd {
public:
    explicit LocalInterstitial(const std::string& unitId) : state_(std::make_shared<LocalAdState>()) {
        state_->unitId = unitId;
        state_->kind = "interstitial";
        GameObject* root = MakeRoot("Ad Interstitial", 1000, state_);
        GameObject* page = Engine::Get().CreateObject("Page", root);
        page->SetActive(false);
        Stretch(page);
        // An opaque picture: it catches every click that misses the close button, so the game gets none.
        page->AddComponent<Image>()->color = {0.06f, 0.06f, 0.09f, 1};
        AddLabel(page, "Advertisement", 48, {0.9f, 0.9f, 0.95f, 1});

        GameObject* close = Engine::Get().CreateObject("Close", page);
        auto* rt = close->AddComponent<RectTransform>();
        // Pinned to the page's top-right corner: the offset puts the button 24 units in from the
        // right and 24 down, so it spans 24 to 184 units from the right edge.
        rt->anchorMin = rt->anchorMax = rt->pivot = {1, 0};
        rt->anchoredPosition = {-24, 24};
        rt->sizeDelta = {160, 64};
        close->AddComponent<Image>()->color = {0.85f, 0.85f, 0.88f, 1};
        auto* button = close->AddComponent<Button>();
        AddLabel(close, "Close", 28, {0.1f, 0.1f, 0.12f, 1});
        // The listener belongs to the button and holds the state only weakly, so a click after the
        // state is gone does nothing.
        std::weak_ptr<LocalAdState> weak = state_;
        button->onClick.AddListener([weak] {
            auto s = weak.lock();
            if (!s || !s->showing) return;
            // The flag and the page are reset before the callback, so a closed handler already
            // sees the ad as no longer showing.
            s->showing = false;
            if (s->page) s->page->SetActive(false);
            if (s->onClosed) s->onClosed();
        });
        state_->page = page;
        state_->onClosed = [this] { RaiseClosed(); };
    }
    // The driver may keep the state alive after this object, and onClosed captures this; clearing
    // it stops a later click from calling into a destroyed ad.
    ~LocalInterstitial() override { state_->onClosed = nullptr; }
    void SetLoadSeconds(float s) { state_->loadSeconds = s; }
    void LoadAd(const AdRequest&) override { RequestLoad(*state_); }
    // The page is checked as well because Destroy resets it but leaves loaded as it was.
    bool IsLoaded() const override { return state_->loaded && state_->page; }
    void Show() override {
        if (!IsLoaded() || state_->showing) return;
        state_->loaded = false; // an interstitial shows once
        state_->showing = true;
        state_->page->SetActive(true);
    }
    void Destroy() override {
        // The root is reset afterwards, so a second Destroy does nothing. Destroying an ad while
        // it shows does not raise the closed event.
        if (state_->root && !state_->root->IsDestroyed()) Engine::Get().Destroy(state_->root.Get());
        state_->root.Reset();
        state_->page.Reset();
        state_->showing = false;
    }

private:
    std::shared_ptr<LocalAdState> state_;
};

} // namespace

std::unique_ptr<BannerView> LocalAdService::CreateBanner(const std::string& adUnitId, AdSize size,
                                                         AdPosition position) {
    auto banner = std::make_unique<LocalBannerView>(adUnitId, size, position);
    // Set after construction without harm, since no time is counted until LoadAd.
    banner->SetLoadSeconds(loadSeconds_);
    return banner;
}

std::unique_ptr<InterstitialAd> LocalAdService::CreateInterstitial(const std::string& adUnitId) {
    auto ad = std::make_unique<LocalInterstitial>(adUnitId);
    ad->SetLoadSeconds(loadSeconds_);
    return ad;
}

} // namespace Platform
