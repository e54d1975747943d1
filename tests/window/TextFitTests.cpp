// Every label on every page fits its box on a small and on a large screen: the shipped game, run
// headless, plays through every page from a first start (scripts/every_page.txt) and through the
// garage for a player with a long name and seven-figure money; whenever the labels shown change, the
// UI is laid out for 1024x600 and for 2560x1440 and each label is measured with the fonts the window
// draws with. A label whose lines run past its widget, wider or taller, is listed with its path, its
// text and both sizes. And the fonts: a Japanese name is drawn from a fallback font, not as boxes.
#include "WindowTestSupport.h"
#include "platform/Content.h"
#include "platform/Presenter.h"
#include "platform/RunLoop.h"
#include "platform/Scene.h"
#include "platform/ScriptRunner.h"
#include "platform/Ui.h"
#include "platform/sdl/FontSet.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>

namespace Korvane::Velotrix {
void RegisterGameTypes();
}

namespace {

using namespace Platform;

std::string PathOf(const GameObject& o) {
    std::string path = o.name;
    for (const GameObject* p = o.Parent(); p; p = p->Parent()) path = p->name + "/" + path;
    return path;
}

// Stands where a window would: each drawn frame, it measures the labels shown.
class FitCheck final : public Presenter {
public:
    explicit FitCheck(FontSet& fonts) : fonts_(fonts) {}
    bool PollEvents(Engine&) override { return true; }
    void Present(Engine&) override {}
    bool SaveScreenshot(const std::filesystem::path&, std::string* error) override {
        *error = "no picture";
        return false;
    }
    double Now() const override { return now_ += 1.0 / 60.0; }

    void Draw(Engine& engine) override {
        Scene& scene = engine.ActiveScene();
        std::vector<Text*> shown;
        std::ostringstream signature;
        for (Canvas* canvas : Ui::Canvases(scene))
            for (Text* t : canvas->gameObject().GetComponentsInChildren<Text>())
                if (t->IsActiveAndEnabled() && !t->text.empty() && !InField(*t)) {
                    shown.push_back(t);
                    signature << t << '\x1f' << t->text << '\x1e';
                }
        if (signature.str() == lastSignature_) return;
        lastSignature_ = signature.str();
        const int w = engine.WindowWidth(), h = engine.WindowHeight();
        for (const auto& [sw, sh] : {std::pair{1024, 600}, std::pair{2560, 1440}}) {
            engine.ui().Layout(scene, sw, sh);
            for (Text* t : shown) Measure(*t, sw, sh);
        }
        engine.ui().Layout(scene, w, h);
    }

    std::set<std::string> overflows;
    int labelsMeasured = 0;

private:
    // A text field's own label is one line that scrolls within the field: it never wraps.
    static bool InField(const Text& t) {
        for (const GameObject* o = &t.gameObject(); o; o = o->Parent())
            if (auto* f = o->GetComponent<InputField>())
                return f->textComponent.Get() == &t || f->placeholder.Get() == &t;
        return false;
    }

    void Measure(const Text& t, int sw, int sh) {
        const RectTransform* rt = t.gameObject().GetComponent<RectTransform>();
        if (!rt) return;
        // As the renderer draws it: the canvas's scale, wrapped at the box's width.
        const float scale = float(sh) / 720.0f;
        const int px = std::max(1, int(std::lround(float(t.fontSize) * scale)));
        const Rect& r = rt->screenRect;
        const FontSet::Size size = fonts_.Measure(t.text, px, t.bold, int(std::ceil(r.w)));
        ++labelsMeasured;
        if (float(size.widestWord) <= r.w + 1 && float(size.height) <= r.h + 1) return;
        std::ostringstream line;
        line << PathOf(t.gameObject()) << " \"" << Text::StripTags(t.text) << "\" at " << sw << "x" << sh << ": "
             << size.widestWord << "x" << size.height << " px in a box of " << int(r.w) << "x" << int(r.h);
        overflows.insert(line.str());
    }

    FontSet& fonts_;
    mutable double now_ = 0;
    std::string lastSignature_;
};

struct Play {
    const char* script; // in tests/window/scripts
    const char* save;   // a save file of tests/window/fixtures, or none (a first start)
    int fewestMeasured; // the run should have shown its pages
};
void PrintTo(const Play& p, std::ostream* os) { *os << p.script; }

class TextFit : public ::testing::TestWithParam<Play> {};

TEST_P(TextFit, EveryLabelOfEveryPageFitsItsBoxOnASmallAndALargeScreen) {
    const Play play = GetParam();
    FontSet fonts;
    std::string error;
    ASSERT_TRUE(fonts.Init(&error)) << error;
    const auto dir = WindowTest::TempFolder(std::string("text-fit-") + play.script);
    std::filesystem::create_directories(dir / "data");
    const std::filesystem::path tests(VELOTRIX_TEST_DIR);
    if (*play.save)
        std::filesystem::copy_file(tests / "window" / "fixtures" / play.save, dir / "data" / "GameData.json");
    auto engine = std::make_unique<Engine>(EngineConfig{VELOTRIX_CONTENT_DIR, dir / "data", 7});
    Korvane::Velotrix::RegisterGameTypes();
    engine->SetSceneNames(LoadSceneList(engine->resources()));
    ASSERT_TRUE(engine->LoadFirstScene(0));
    ScriptRunner runner;
    ASSERT_TRUE(runner.Load(tests / "window" / "scripts" / play.script, &error)) << error;
    FitCheck check(fonts);
    ASSERT_EQ(RunGame(*engine, &check, &runner, {}), 0) << runner.Error();
    EXPECT_GT(check.labelsMeasured, play.fewestMeasured) << "the run should have shown every page";
    std::string list;
    for (const auto& o : check.overflows) list += "  " + o + "\n";
    EXPECT_TRUE(check.overflows.empty()) << "labels that run outside their widget:\n" << list;
}

INSTANTIATE_TEST_SUITE_P(Players, TextFit,
                         ::testing::Values(Play{"every_page.txt", "", 200},
                                           Play{"every_garage_page_rich.txt", "rich_player.json", 100}),
                         [](const auto& play) { return std::string(*play.param.save ? "Rich" : "FirstStart"); });

// Text the UI font lacks comes from another installed font: the name's glyphs have ink of their own,
// unlike the hollow box a missing glyph is drawn as. A character no installed font has is not covered.
TEST(Fonts, CharactersTheUiFontLacksAreDrawnFromAFallbackFont) {
    FontSet fonts;
    std::string error;
    ASSERT_TRUE(fonts.Init(&error)) << error;
    const char32_t japanese = U'\u65E5'; // 日
    if (FontSet::FontFor(japanese).file.empty()) GTEST_SKIP() << "no Japanese font installed (fonts-vlgothic)";
    EXPECT_TRUE(FontSet::Covers(japanese));
    EXPECT_TRUE(FontSet::Covers(U'A'));
    EXPECT_FALSE(FontSet::Covers(U'\U0010FFFD')) << "a private character no font draws";
    // Two different characters the UI font lacks: from a fallback they differ, as boxes they would not.
    const auto ink = [&](const std::string& text) {
        FontSet::Rendered r = fonts.Render(text, 40, false, Color{1, 1, 1, 1}, 0, 0);
        std::vector<uint8_t> alpha;
        if (!r.surface) return alpha;
        for (int y = 0; y < r.surface->h; ++y)
            for (int x = 0; x < r.surface->w; ++x)
                alpha.push_back(static_cast<const uint8_t*>(r.surface->pixels)[y * r.surface->pitch + x * 4 + 3]);
        SDL_FreeSurface(r.surface);
        return alpha;
    };
    const auto sun = ink("\u65E5"), book = ink("\u672C"), box = ink("\U0010FFFD");
    ASSERT_FALSE(sun.empty());
    EXPECT_NE(sun, book);
    EXPECT_NE(sun, box);
    // Measured as drawn: the fallback's glyphs take room, a name of them wraps like any other.
    EXPECT_GT(fonts.Measure("\u65E5\u672C\u8ECA", 40, false, 0).width, 80);
}

} // namespace
