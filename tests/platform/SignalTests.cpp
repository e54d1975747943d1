#include "platform/Signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Platform::Signal;
using Platform::Subscription;

TEST(Signal, EveryListenerHearsUntilItsHandleGoes) {
    Signal<int> signal;
    std::vector<std::string> heard;
    Subscription a = signal.Subscribe([&](int v) { heard.push_back("a" + std::to_string(v)); });
    auto b = std::make_unique<Subscription>(signal.Subscribe([&](int v) { heard.push_back("b" + std::to_string(v)); }));
    signal.Raise(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"a1", "b1"})) << "both hear, in the order they came";

    a.Reset();
    signal.Raise(2);
    b.reset(); // the handle going removes its listener too
    signal.Raise(3);
    EXPECT_EQ(heard, (std::vector<std::string>{"a1", "b1", "b2"}));
    EXPECT_FALSE(signal.HasListeners());
    a.Reset(); // twice is harmless
}

TEST(Signal, ListenersComeAndGoWhileItIsRaised) {
    Signal<> signal;
    std::vector<std::string> heard;
    Subscription second, late;
    Subscription first = signal.Subscribe([&] {
        heard.push_back("first");
        second.Reset(); // removed before its turn: not called
        late = signal.Subscribe([&] { heard.push_back("late"); });
    });
    second = signal.Subscribe([&] { heard.push_back("second"); });
    Subscription self;
    self = signal.Subscribe([&] {
        heard.push_back("self");
        self.Reset(); // a listener may remove itself while it runs
    });
    signal.Raise();
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "self"}));
    heard.clear();
    first.Reset();
    signal.Raise();
    EXPECT_EQ(heard, (std::vector<std::string>{"late"})) << "added during a raise, heard from the next one";
}

TEST(Signal, AHandleMayOutliveItsSignalAndACopyHoldsNothing) {
    int heard = 0;
    Subscription kept;
    {
        Signal<> signal;
        kept = signal.Subscribe([&] { ++heard; });
        Subscription copy = kept; // a copied component does not listen: its copy of the handle is empty
        EXPECT_FALSE(copy.Active());
        copy.Reset();
        signal.Raise();
        Subscription moved = std::move(kept);
        EXPECT_TRUE(moved.Active());
        signal.Raise();
        kept = std::move(moved);
    }
    EXPECT_EQ(heard, 2);
    kept.Reset(); // the signal is gone: nothing to remove, nothing breaks
}
