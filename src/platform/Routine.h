// Stepwise routines as C++20 coroutines. A routine is started by a component, which owns it:
//   Routine Blink() { for (;;) { Toggle(); co_await WaitSeconds{0.5f}; } }
//   StartRoutine(Blink());
// The first segment runs at once. "co_await NextFrame{}" resumes on the next frame,
// "co_await WaitSeconds{s}" after s seconds of game time (standing still while the time scale is 0),
// "co_await Other()" runs another routine to its end first. The scheduler (Engine) resumes them after
// the frame's Update; they end with StopAllRoutines, with their owner, or when they return.
#pragma once
#include <coroutine>
#include <exception>
#include <utility>

namespace Platform {

struct NextFrame {};
struct WaitSeconds {
    float seconds = 0;
};

class Routine {
public:
    enum class Wait { None, NextFrame, Seconds, Child };

    struct promise_type {
        Wait wait = Wait::None;
        float secondsLeft = 0;
        long long waitFrame = 0; // frame in which the wait began
        std::coroutine_handle<promise_type> child;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }

        std::suspend_always await_transform(NextFrame) noexcept {
            wait = Wait::NextFrame;
            return {};
        }
        std::suspend_always await_transform(WaitSeconds w) noexcept {
            wait = Wait::Seconds;
            secondsLeft = w.seconds;
            return {};
        }
        std::suspend_always await_transform(Routine&& sub) noexcept {
            wait = Wait::Child;
            child = std::exchange(sub.handle_, {});
            return {};
        }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    // Hands the coroutine over to the scheduler.
    std::coroutine_handle<promise_type> Release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    std::coroutine_handle<promise_type> handle_;
};

} // namespace Platform
