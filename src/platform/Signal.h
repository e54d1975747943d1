// Signal: an engine notification that any number of listeners subscribe to (the button press that
// plays the click sound, the window-mode key). Subscribing returns a handle; the listener is removed
// when the handle is reset or goes, so no owner needs to know whose listener is installed.
// Includes only the standard library. Used by the engine's services and the components that listen.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Platform {

// Removes its listener when reset or destroyed. It may outlive its signal (it then does nothing).
// A copy holds nothing: a copied component subscribes for itself, as it did not listen before.
class Subscription {
public:
    Subscription() = default;
    Subscription(std::function<void(uint64_t)> remove, uint64_t id) : remove_(std::move(remove)), id_(id) {}
    Subscription(const Subscription&) {}
    Subscription& operator=(const Subscription& other) {
        if (this != &other) Reset();
        return *this;
    }
    Subscription(Subscription&& other) noexcept : remove_(std::exchange(other.remove_, {})), id_(other.id_) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            remove_ = std::exchange(other.remove_, {});
            id_ = other.id_;
        }
        return *this;
    }
    ~Subscription() { Reset(); }
    void Reset() {
        if (auto remove = std::exchange(remove_, {})) remove(id_);
    }
    bool Active() const { return bool(remove_); }

private:
    std::function<void(uint64_t)> remove_;
    uint64_t id_ = 0;
};

template <class... Args> class Signal {
public:
    using Listener = std::function<void(Args...)>;
    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    // Adds a listener, heard after those already there; it stays while the handle does.
    [[nodiscard]] Subscription Subscribe(Listener listener) {
        const uint64_t id = ++state_->lastId;
        state_->listeners.push_back({id, std::make_shared<Listener>(std::move(listener))});
        std::weak_ptr<State> state = state_;
        return Subscription(
            [state](uint64_t gone) {
                if (auto s = state.lock()) std::erase_if(s->listeners, [gone](const Entry& e) { return e.id == gone; });
            },
            id);
    }
    bool HasListeners() const { return !state_->listeners.empty(); }
    // Calls the listeners in the order they subscribed. One may subscribe or remove listeners: a
    // listener removed meanwhile is not called, one added meanwhile is heard from the next raise on.
    void Raise(Args... args) const {
        const std::shared_ptr<State> state = state_; // kept even if a listener ends the signal's owner
        const std::vector<Entry> now = state->listeners;
        for (const Entry& e : now) {
            const auto& live = state->listeners;
            if (std::any_of(live.begin(), live.end(), [&e](const Entry& l) { return l.id == e.id; }))
                (*e.call)(args...);
        }
    }

private:
    struct Entry {
        uint64_t id;
        std::shared_ptr<Listener> call; // shared: a listener may remove itself while it runs
    };
    struct State {
        uint64_t lastId = 0;
        std::vector<Entry> listeners;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace Platform
