// UI costs per frame: laying out a page with a long scroll list, and finding the widget under the pointer.
#include "platform/Engine.h"

#include <benchmark/benchmark.h>

using namespace Platform;

namespace {
// A canvas with a few pages of buttons and a scroll view holding `entries` buttons with labels.
void BuildPage(Engine& engine, int entries) {
    // The five pages below add 50 buttons whatever `entries` is, so 20 entries give 70 buttons in
    // all and 200 give 250.
    GameObject* canvas = engine.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>();
    for (int page = 0; page < 5; ++page) {
        GameObject* p = canvas->CreateChild("Page " + std::to_string(page));
        auto* rt = p->AddComponent<RectTransform>();
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->sizeDelta = {0, 0};
        for (int b = 0; b < 10; ++b) {
            GameObject* o = p->CreateChild("Button " + std::to_string(b));
            // Offsets run from (0, 0) to (180, 270) and repeat on each page.
            o->AddComponent<RectTransform>()->anchoredPosition = {float(b * 20), float(b * 30)};
            o->AddComponent<Image>();
            o->AddComponent<Button>();
        }
    }
    GameObject* view = canvas->CreateChild("Scroll");
    auto* viewRect = view->AddComponent<RectTransform>();
    viewRect->sizeDelta = {400, 500};
    auto* scroll = view->AddComponent<ScrollRect>();
    GameObject* content = view->CreateChild("Content");
    auto* contentRect = content->AddComponent<RectTransform>();
    contentRect->anchorMin = {0, 0};
    contentRect->anchorMax = {1, 0};
    contentRect->sizeDelta = {0, 0};
    content->AddComponent<LayoutGroup>();
    scroll->content = contentRect;
    for (int i = 0; i < entries; ++i) {
        GameObject* e = content->CreateChild("Entry " + std::to_string(i));
        auto* rt = e->AddComponent<RectTransform>();
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 0};
        rt->sizeDelta = {0, 40};
        e->AddComponent<Image>();
        e->AddComponent<Button>();
        // The tag puts colour markup in each label, and the index makes each string different.
        e->CreateChild("Label")->AddComponent<Text>()->text = "<color=red>Entry</color> " + std::to_string(i);
    }
}
} // namespace

// Engine and page are built once before the loop, so the figure covers Layout alone, run again and
// again over a tree the loop itself never changes.
static void BM_UiLayout(benchmark::State& state) {
    Engine engine({});
    BuildPage(engine, int(state.range(0)));
    for (auto _ : state) engine.ui().Layout(engine.ActiveScene(), 1920, 1080);
}
BENCHMARK(BM_UiLayout)->Arg(20)->Arg(200);

static void BM_UiHitTest(benchmark::State& state) {
    Engine engine({});
    BuildPage(engine, int(state.range(0)));
    // Laying out once here keeps that cost out of the timed loop.
    engine.ui().Layout(engine.ActiveScene(), 1920, 1080);
    float y = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.ui().HitTest(engine.ActiveScene(), 960, y));
        // The pointer stays at x = 960, half the 1920 width, while y steps 0, 7, ... 1078, 1085
        // and then wraps to 0. The check comes before the step, so one probe in each sweep of 156
        // falls past the 1080 height.
        y = y > 1080 ? 0 : y + 7;
    }
}
BENCHMARK(BM_UiHitTest)->Arg(20)->Arg(200);

static void BM_TextColorTags(benchmark::State& state) {
    // Untagged text followed by five tagged runs, built outside the loop so that only the parsing
    // is timed.
    const std::string text =
        "Perfect Shifts: <color=#00FF21FF>x3</color><color=#FFFFFFFF> - </color>"
        "<color=#00FF21FF>15 points</color><color=#FFFFFFFF> | </color><color=#00FF21FF>$30</color>";
    for (auto _ : state) benchmark::DoNotOptimize(Text::ParseColorTags(text, Color{}));
}
BENCHMARK(BM_TextColorTags);
