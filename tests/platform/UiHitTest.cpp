#include "UiTestSupport.h"

using namespace Platform;
using namespace Platform::Testing;

using UiHit = UiTest;

TEST_F(UiHit, TopMostWidgetWins) {
    GameObject* canvas = MakeCanvas("Canvas");
    Button* under = MakeButton(canvas, "Under", 100, 100, 200, 100);
    Button* over = MakeButton(canvas, "Over", 150, 120, 200, 100); // later sibling: on top
    // A label inside the lower button, standing out of it: labels take no pointer.
    GameObject* label = Rect(&under->gameObject(), "Label", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {400, 400}});
    label->AddComponent<Text>();
    // A picture inside the upper button: the button is what is hit.
    Rect(&over->gameObject(), "Icon", {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}})->AddComponent<Image>();
    Layout(1920, 1080); // scale 1.5: canvas units × 1.5 are pixels
    struct Case {
        float x, y; // canvas units
        GameObject* expected;
    };
    const Case cases[] = {
        {110, 110, &under->gameObject()},
        {200, 150, &over->gameObject()},
        {340, 210, &over->gameObject()},
        {349.9f, 219.9f, &over->gameObject()},
        {350, 150, nullptr},
        {99, 110, nullptr},
        {450, 450, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(ui.HitTest(scene(), c.x * 1.5f, c.y * 1.5f), c.expected) << c.x << "," << c.y;

    over->gameObject().SetActive(false);
    EXPECT_EQ(ui.HitTest(scene(), 200 * 1.5f, 150 * 1.5f), &under->gameObject()) << "inactive widgets are skipped";
    over->gameObject().SetActive(true);
    over->gameObject().GetComponent<Image>()->raycastTarget = false; // still hit: a button takes the pointer itself
    over->gameObject().Find("Icon")->GetComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(ui.HitTest(scene(), 200 * 1.5f, 150 * 1.5f), &over->gameObject());
}

TEST_F(UiHit, PanelsBlockWhatIsBelowThem) {
    GameObject* canvas = MakeCanvas("Canvas");
    Button* b = MakeButton(canvas, "Start", 100, 100);
    GameObject* panel = Rect(canvas, "Popup", {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}});
    panel->AddComponent<Image>();
    Layout();
    EXPECT_EQ(ui.HitTest(scene(), 110, 110), nullptr);
    panel->GetComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(ui.HitTest(scene(), 110, 110), &b->gameObject());
}

TEST_F(UiHit, HigherSortOrderCanvasIsOnTop) {
    GameObject* top = MakeCanvas("Top", 1);
    GameObject* low = MakeCanvas("Low", 0);
    GameObject* alsoLow = MakeCanvas("AlsoLow", 0);
    Button* t = MakeButton(top, "T", 0, 0);
    Button* l = MakeButton(low, "L", 0, 0, 300, 300);
    Button* a = MakeButton(alsoLow, "A", 0, 0, 200, 200);
    Layout();
    const auto order = Ui::Canvases(scene());
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(&order[0]->gameObject(), low);
    EXPECT_EQ(&order[1]->gameObject(), alsoLow);
    EXPECT_EQ(&order[2]->gameObject(), top);
    EXPECT_EQ(ui.HitTest(scene(), 50, 20), &t->gameObject());
    EXPECT_EQ(ui.HitTest(scene(), 150, 150), &a->gameObject()) << "same order: the later canvas is on top";
    EXPECT_EQ(ui.HitTest(scene(), 250, 250), &l->gameObject());
    top->SetActive(false);
    EXPECT_EQ(ui.HitTest(scene(), 50, 20), &a->gameObject());
}

namespace {
// A scroll view 200 units high over a column of ten 40-unit entries (content 8 + 10 × 40 + 9 × 8 + 8).
struct ScrollFixture : UiTest {
    GameObject* canvas = nullptr;
    ScrollRect* scroll = nullptr;
    GameObject* content = nullptr;
    std::vector<Button*> entries;
    Button* below = nullptr;
    void SetUp() override {
        canvas = MakeCanvas("Canvas");
        below = MakeButton(canvas, "Below", 100, 300, 300, 100); // behind the scroll view, under its foot
        GameObject* view = Rect(canvas, "Scroll", {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {300, 200}});
        scroll = view->AddComponent<ScrollRect>();
        content = Rect(view, "Content", {{0, 0}, {1, 0}, {0, 0}, {0, 0}, {0, 0}});
        content->AddComponent<LayoutGroup>();
        scroll->content = content->GetComponent<RectTransform>();
        for (int i = 0; i < 10; ++i) {
            GameObject* e = Rect(content, "Entry" + std::to_string(i), {{0, 0}, {1, 0}, {0, 0}, {0, 0}, {0, 40}});
            e->AddComponent<Image>();
            entries.push_back(e->AddComponent<Button>());
        }
        Layout();
    }
};
} // namespace

TEST_F(ScrollFixture, EntriesAreClippedToTheView) {
    EXPECT_FLOAT_EQ(CanvasRect(content).h, 8 + 10 * 40 + 9 * 8 + 8);
    // The view spans 100 .. 300; entry i lies at 108 + 48 i: entry 3 at 252 .. 292, inside.
    EXPECT_EQ(ui.HitTest(scene(), 150, 260), &entries[3]->gameObject());
    // Entry 5 lies at 348 .. 388: below the view, where only the button behind is.
    EXPECT_EQ(ui.HitTest(scene(), 150, 360), &below->gameObject());
    EXPECT_TRUE(entries[5]->gameObject().GetComponent<RectTransform>()->clipped);
    EXPECT_FALSE(below->gameObject().GetComponent<RectTransform>()->clipped);

    // Scrolling by 3 entries brings entry 5 to 204 .. 244 and takes entry 0 out of view.
    ui.Scroll(&entries[0]->gameObject(), 144 / scroll->scrollSensitivity);
    Layout();
    EXPECT_FLOAT_EQ(scroll->scrollPosition.y, 144);
    EXPECT_EQ(ui.HitTest(scene(), 150, 210), &entries[5]->gameObject());
    EXPECT_EQ(ui.HitTest(scene(), 150, 80), nullptr) << "entry 2 (60 .. 100) is above the view now";
    EXPECT_EQ(ui.HitTest(scene(), 150, 104), &scroll->gameObject()) << "between entries: the view itself";
}

TEST_F(ScrollFixture, ScrollingStopsAtTheEnds) {
    const float end = (8 + 10 * 40 + 9 * 8 + 8) - 200.0f;
    const std::pair<float, float> steps[] = {{-100, 0}, {50, 50}, {10000, end}, {-30, end - 30}, {-10000, 0}};
    for (const auto& [by, at] : steps) {
        scroll->ScrollBy(by);
        EXPECT_FLOAT_EQ(scroll->scrollPosition.y, at) << by;
    }
    // Content shorter than the view does not scroll at all.
    for (size_t i = 2; i < entries.size(); ++i) entries[i]->gameObject().SetActive(false);
    Layout();
    scroll->ScrollBy(100);
    EXPECT_FLOAT_EQ(scroll->scrollPosition.y, 0);
}
