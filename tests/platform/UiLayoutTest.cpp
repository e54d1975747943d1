/*
 * Checks the rectangles a layout pass works out for a canvas tree: scaling with the window,
 * anchors and pivots, parents without a rectangle, and layout groups. Each test builds its tree
 * with the fixture's helpers, calls Layout, and then compares canvasRect or screenRect with
 * numbers worked out by hand. Canvas units have y growing downwards; screen pixels are those units
 * times the canvas scale. After a change to the tree or a group, Layout has to run again before
 * the next check.
 */
#include "UiTestSupport.h"

using namespace Platform;
using namespace Platform::Testing;

using UiLayout = UiTest;

TEST_F(UiLayout, CanvasScalesWithTheWindowHeight) {
    GameObject* canvas = MakeCanvas("Canvas"); // reference 1280 × 720
    GameObject* box = Rect(canvas, "Box", {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}});
    struct Case {
        int w, h;
        float scale, unitsW;
    };
    // The scale is height / 720, so the canvas stays 720 units high and only its width varies: 800
    // × 600 gives 0.8333 and 800 / 0.8333 = 960 units.
    const Case cases[] = {{1920, 1080, 1.5f, 1280},
                          {1280, 720, 1.0f, 1280},
                          {2560, 1080, 1.5f, 2560 / 1.5f},
                          {800, 600, 600.0f / 720.0f, 800 / (600.0f / 720.0f)}};
    for (const Case& c : cases) {
        Layout(c.w, c.h);
        const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h);
        EXPECT_NEAR(canvas->GetComponent<Canvas>()->scale, c.scale, 1e-5f) << what;
        ExpectRect(CanvasRect(canvas), 0, 0, c.unitsW, 720, what);
        // Bottom-right corner box, 10 units in from both edges.
        ExpectRect(CanvasRect(box), c.unitsW - 110, 660, 100, 50, what);
        const Platform::Rect px = box->GetComponent<RectTransform>()->screenRect;
        ExpectRect(px, (c.unitsW - 110) * c.scale, 660 * c.scale, 100 * c.scale, 50 * c.scale, what);
    }
}

TEST_F(UiLayout, AnchorsPivotAndSizeFromTheParent) {
    GameObject* canvas = MakeCanvas("Canvas");
    struct Case {
        const char* name;
        Place place;
        // Qualified because inside the fixture plain Rect names the helper that builds an object.
        Platform::Rect expected;
    };
    // Size is the anchor span times the parent's size plus sizeDelta, with a negative result held
    // at 0. The pivot picks both the point between the anchors and the point of the rectangle laid
    // on it: "stretch with margins" is 1280 - 20 = 1260 wide, so x = 640 - 630 = 10.
    const Case cases[] = {
        {"centred", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}}, {540, 310, 200, 100}},
        {"centred, moved", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {30, -20}, {200, 100}}, {570, 290, 200, 100}},
        {"top-left", {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}}, {10, 20, 100, 50}},
        {"pivot top-right at centre", {{0.5f, 0.5f}, {0.5f, 0.5f}, {1, 0}, {0, 0}, {100, 100}}, {540, 360, 100, 100}},
        {"stretch with margins", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}}, {10, 20, 1260, 680}},
        {"stretch, shifted", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {5, 0}, {0, 0}}, {5, 0, 1280, 720}},
        {"top bar", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 80}}, {0, 0, 1280, 80}},
        {"right half", {{0.5f, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}}, {640, 0, 640, 720}},
        {"negative size", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {-5, 10}}, {0, 0, 0, 10}},
    };
    for (const Case& c : cases) {
        GameObject* o = Rect(canvas, c.name, c.place);
        Layout();
        ExpectRect(CanvasRect(o), c.expected.x, c.expected.y, c.expected.w, c.expected.h, c.name);
    }
}

TEST_F(UiLayout, ChildrenUseTheirParentsRectangle) {
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* panel = Rect(canvas, "Panel", {{0, 0}, {0, 0}, {0, 0}, {100, 50}, {400, 300}});
    GameObject* group = panel->CreateChild("Group"); // no rectangle: takes the panel's
    // The panel ends at (500, 350), so the corner starts at 500 - 40 = 460 and 350 - 30 = 320; at
    // scale 1.5 that is pixel (690, 480).
    GameObject* corner = Rect(group, "Corner", {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {40, 30}});
    GameObject* fill = Rect(panel, "Fill", {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {-10, -10}});
    Layout(1920, 1080);
    ExpectRect(CanvasRect(corner), 460, 320, 40, 30);
    ExpectRect(CanvasRect(fill), 100, 50, 390, 290);
    ExpectRect(corner->GetComponent<RectTransform>()->screenRect, 690, 480, 60, 45);
    (void)group;
}

TEST_F(UiLayout, LayoutGroupsPlaceActiveChildren) {
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* list = Rect(canvas, "List", {{0, 0}, {0, 0}, {0, 0}, {20, 10}, {300, 50}});
    auto* g = list->AddComponent<LayoutGroup>();
    g->kind = LayoutKind::Vertical;
    g->padding = 8;
    g->spacing = 4;
    GameObject* a = Rect(list, "A", {{0, 0}, {1, 0}, {0, 0}, {0, 0}, {0, 30}}); // full width
    GameObject* hidden = Rect(list, "Hidden", {{0, 0}, {1, 0}, {0, 0}, {0, 0}, {0, 99}});
    GameObject* b = Rect(list, "B", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 0}, {100, 40}}); // centred
    hidden->SetActive(false);
    Layout();
    ExpectRect(CanvasRect(a), 28, 18, 284, 30, "A");
    // B is centred in the inner width: 28 + 284 / 2 - 50 = 120. Its top is 18 + 30 + 4 = 52, as
    // the inactive child takes neither height nor spacing.
    ExpectRect(CanvasRect(b), 120, 52, 100, 40, "B");
    ExpectRect(CanvasRect(list), 20, 10, 300, 8 + 30 + 4 + 40 + 8, "grown to fit");

    g->fitContent = false;
    Layout();
    // Back to the 50 from sizeDelta: the earlier growth to 90 must not stick.
    EXPECT_FLOAT_EQ(CanvasRect(list).h, 50);

    g->fitContent = true;
    g->kind = LayoutKind::Horizontal;
    Layout();
    ExpectRect(CanvasRect(a), 28, 18, 0, 30, "A in a row"); // its width comes from sizeDelta
    EXPECT_FLOAT_EQ(CanvasRect(b).x, 28 + 0 + 4);
    EXPECT_FLOAT_EQ(CanvasRect(list).w, 300) << "already wide enough";

    g->kind = LayoutKind::Grid;
    g->cellSize = {100, 40};
    g->spacing = 8;
    // Five active children now, in the order they were added; the cell size overrides their own
    // 100 × 100.
    for (int i = 0; i < 3; ++i) Rect(list, "Cell" + std::to_string(i), {});
    // A third column would need 3 * 100 + 2 * 8 = 316.
    Layout(); // inner width 284: two columns of 100 + 8
    ExpectRect(CanvasRect(a), 28, 18, 100, 40, "first cell");
    ExpectRect(CanvasRect(b), 136, 18, 100, 40, "second cell");
    ExpectRect(CanvasRect(list->Find("Cell1")), 136, 66, 100, 40, "fourth cell");
    ExpectRect(CanvasRect(list->Find("Cell2")), 28, 114, 100, 40, "fifth cell, third row");
    EXPECT_FLOAT_EQ(CanvasRect(list).h, 8 + 3 * 40 + 2 * 8 + 8);
}
