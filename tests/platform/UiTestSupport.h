// A small UI tree builder for the UI tests: a canvas and rectangles placed by anchors.
#pragma once
#include "platform/Engine.h"

#include <gtest/gtest.h>

namespace Platform::Testing {

// Tests fill this by position, so the order of the fields matters. Left empty, it is a 100 × 100
// box at the parent's top-left corner.
struct Place {
    glm::vec2 anchorMin{0, 0}, anchorMax{0, 0}, pivot{0, 0};
    glm::vec2 position{0, 0}, size{100, 100};
};

struct UiTest : ::testing::Test {
    // Must stay declared before ui, whose initialiser calls into it.
    Engine engine{EngineConfig{}};
    Ui& ui = engine.ui();
    Scene& scene() { return engine.ActiveScene(); }

    GameObject* MakeCanvas(const std::string& name, int sortOrder = 0) {
        GameObject* o = engine.CreateObject(name);
        o->AddComponent<Canvas>()->sortOrder = sortOrder;
        o->AddComponent<RectTransform>();
        return o;
    }
    // Only stores the placement; the rectangles are worked out by the next Layout. The size goes
    // into sizeDelta, so it is the real size only where the two anchors coincide.
    static GameObject* Rect(GameObject* parent, const std::string& name, const Place& p) {
        GameObject* o = parent->CreateChild(name);
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchorMin = p.anchorMin;
        rt->anchorMax = p.anchorMax;
        rt->pivot = p.pivot;
        rt->anchoredPosition = p.position;
        rt->sizeDelta = p.size;
        return o;
    }
    // A button with its picture, top-left at (x, y) in canvas units.
    static Button* MakeButton(GameObject* parent, const std::string& name, float x, float y, float w = 100,
                              float h = 40) {
        GameObject* o = Rect(parent, name, {{0, 0}, {0, 0}, {0, 0}, {x, y}, {w, h}});
        o->AddComponent<Image>();
        return o->AddComponent<Button>();
    }
    // The default window gives scale 1, so canvas units and pixels agree.
    void Layout(int w = 1280, int h = 720) { ui.Layout(scene(), w, h); }
    // Gives the result of the last Layout; the object must have a RectTransform.
    static Platform::Rect CanvasRect(const GameObject* o) { return o->GetComponent<RectTransform>()->canvasRect; }
};

// Non-fatal checks, so one failure still reports the other sides, each labelled with what.
inline void ExpectRect(const Platform::Rect& r, float x, float y, float w, float h, const std::string& what = "") {
    EXPECT_NEAR(r.x, x, 1e-3f) << what;
    EXPECT_NEAR(r.y, y, 1e-3f) << what;
    EXPECT_NEAR(r.w, w, 1e-3f) << what;
    EXPECT_NEAR(r.h, h, 1e-3f) << what;
}

} // namespace Platform::Testing
