// Pictures drawn through the real GL path with SDL's offscreen driver (no X server): a content scene
// with its UI against a stored golden picture, dashboard needles at known angles, emission and the
// wedge mesh, the text cache, quality levels that show, and glossy models mirroring the sky.
#include "HandMadeModel.h"
#include "TestTypes.h"
#include "WindowTestSupport.h"
#include "platform/Content.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/TextCache.h"
#include "platform/sdl/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

using namespace Platform;
using namespace WindowTest;

namespace {

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4]; }
};

Picture LoadPng(const std::filesystem::path& file) {
    Picture p;
    SDL_Surface* s = IMG_Load(file.string().c_str());
    if (!s) return p;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(s);
    if (!c) return p;
    p.w = c->w;
    p.h = c->h;
    p.rgba.resize(size_t(p.w) * size_t(p.h) * 4);
    for (int y = 0; y < p.h; ++y)
        std::memcpy(&p.rgba[size_t(y) * size_t(p.w) * 4], static_cast<uint8_t*>(c->pixels) + y * c->pitch,
                    size_t(p.w) * 4);
    SDL_FreeSurface(c);
    return p;
}

// A ring picture for the dial, drawn here so the test needs nothing but its own folder.
void WriteDial(const std::filesystem::path& file) {
    const int n = 128;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_ABGR8888);
    auto* px = static_cast<uint32_t*>(s->pixels);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float d = std::hypot(float(x) - 63.5f, float(y) - 63.5f);
            const bool ring = d > 52 && d < 63;
            const bool face = d <= 52;
            const uint8_t a = ring ? 255 : face ? 200 : 0;
            const uint8_t v = ring ? 235 : 70;
            px[y * s->pitch / 4 + x] = SDL_MapRGBA(s->format, v, v, uint8_t(v + 10), a);
        }
    std::filesystem::create_directories(file.parent_path());
    IMG_SavePNG(s, file.string().c_str());
    SDL_FreeSurface(s);
}

// A new top-level object of a scene made in code.
GameObject* AddRoot(Scene& scene, const char* name) {
    auto o = std::make_unique<GameObject>(name);
    GameObject* raw = o.get();
    scene.AddRoot(std::move(o));
    return raw;
}

class Offscreen : public ::testing::Test {
protected:
    void SetUp() override { setenv("SDL_VIDEODRIVER", "offscreen", 1); }
    void TearDown() override {
        backend_.reset();
        engine_.reset();
    }
    // An engine on a content folder (or a scene made in code) and a 640 × 360 window on it.
    void Open(const std::filesystem::path& content, Engine::SceneBuilder builder = {}) {
        engine_ = std::make_unique<Engine>(EngineConfig{content, {}, 1});
        if (builder) {
            engine_->SetSceneNames({"Code"});
            engine_->SetSceneBuilder(std::move(builder));
        } else {
            engine_->SetSceneNames(LoadSceneList(engine_->resources()));
        }
        ASSERT_TRUE(engine_->LoadFirstScene(0));
        std::string error;
        backend_ = OpenTestWindow(*engine_, &error);
        ASSERT_TRUE(backend_) << error;
        engine_->quality().SetLevel(5, true);
        engine_->RunFrame(0); // start steps, no time passes
    }
    Picture Shot(const std::string& name) {
        const auto file = TempFolder("shots") / (name + ".png");
        std::string error;
        EXPECT_TRUE(backend_->SaveScreenshot(file, &error)) << error;
        return LoadPng(file);
    }

    std::unique_ptr<Engine> engine_;
    std::unique_ptr<SdlBackend> backend_;
};

TEST_F(Offscreen, SceneAndUiMatchTheGoldenPicture) {
    const auto content = TempFolder("golden-content");
    std::filesystem::copy(std::filesystem::path(VELOTRIX_TEST_DIR) / "window" / "content", content,
                          std::filesystem::copy_options::recursive);
    WriteDial(content / "pictures" / "dial.png");
    Open(content);
    // The start button under the pointer shows its highlighted colour.
    GameObject* start = Ui::FindByPath(engine_->ActiveScene(), "Start");
    ASSERT_NE(start, nullptr);
    start->GetComponent<Button>()->hovered = true;

    const auto shotFile = TempFolder("golden") / "scene.png";
    std::string error;
    ASSERT_TRUE(backend_->SaveScreenshot(shotFile, &error)) << error;
    const auto golden = std::filesystem::path(VELOTRIX_TEST_DIR) / "window" / "golden" / "scene.png";
    if (std::getenv("VELOTRIX_UPDATE_GOLDEN") || !std::filesystem::exists(golden)) {
        const bool existed = std::filesystem::exists(golden);
        std::filesystem::copy_file(shotFile, golden, std::filesystem::copy_options::overwrite_existing);
        if (!existed) FAIL() << "no golden picture yet: wrote " << golden << "; look at it and check it in";
        return;
    }
    const Picture got = LoadPng(shotFile), want = LoadPng(golden);
    ASSERT_EQ(got.w, want.w);
    ASSERT_EQ(got.h, want.h);
    // A little room for a different rasteriser build: a few channel steps, a few stray pixels.
    size_t off = 0;
    for (size_t i = 0; i < got.rgba.size(); i += 4) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(got.rgba[i + c]) - int(want.rgba[i + c])));
        if (worst > 16) ++off;
    }
    EXPECT_LE(off, size_t(got.w) * size_t(got.h) / 500) << off << " pixels differ; the picture is " << shotFile;
}

// A white needle 10 × 140 canvas units turning about its bottom end at the window's centre.
TEST_F(Offscreen, DashboardNeedleAtAKnownAngleLandsWhereItShould) {
    GameObject* needle = nullptr;
    Open({}, [&](Scene& scene) {
        GameObject* canvas = AddCanvas(scene);
        needle = canvas->CreateChild("Needle");
        auto* rt = needle->AddComponent<RectTransform>();
        rt->pivot = {0.5f, 1.0f}; // the bottom end: y grows downwards
        rt->sizeDelta = {10, 140};
        needle->AddComponent<Image>()->color = {1, 1, 1, 1};
        return true;
    });
    // Angles as the gauges use them: 0 points up, positive turns counter-clockwise.
    for (float angle : {0.0f, 90.0f, -90.0f, 180.0f, 30.0f, -120.0f, 120.0f}) {
        needle->transform.SetLocalEulerAngles({0, 0, angle});
        const Picture p = Shot("needle");
        ASSERT_EQ(p.w, 640);
        const float rad = angle * 3.14159265f / 180.0f;
        const float dx = -std::sin(rad), dy = -std::cos(rad); // screen direction, y down
        auto bright = [&](float along) {
            // The canvas is 720 units high on a 360-pixel window: half a pixel per unit.
            const int x = int(std::lround(320 + dx * along * 0.5f)), y = int(std::lround(180 + dy * along * 0.5f));
            return p.At(x, y)[0] > 200 && p.At(x, y)[1] > 200;
        };
        EXPECT_TRUE(bright(30)) << "near the pivot at " << angle;
        EXPECT_TRUE(bright(125)) << "near the tip at " << angle;
        EXPECT_FALSE(bright(160)) << "past the tip at " << angle;
        EXPECT_FALSE(bright(-40)) << "behind the pivot at " << angle;
    }
}

// In the dark (a light of no strength, no ambient) only emission shows: a lamp glows in its own
// colour and a plain box stays black. A wedge seen from its side is a right triangle: both bottom
// corners filled, one top corner empty.
TEST_F(Offscreen, EmissionGlowsInTheDarkAndAWedgeShowsItsSlope) {
    Open({}, [](Scene& scene) {
        auto root = [&scene](const char* name) { return AddRoot(scene, name); };
        GameObject* cam = root("Camera");
        cam->transform.SetPosition({0, 0, -5});
        auto* camera = cam->AddComponent<Camera>();
        camera->fieldOfView = 60;
        camera->farClip = 100;
        camera->background = {0, 0, 0, 1};
        auto* light = root("Sun")->AddComponent<Light>();
        light->intensity = 0;
        light->ambient = 0;
        auto add = [&](const char* name, MeshKind kind, glm::vec3 at, glm::vec3 size, Color color, Color glow) {
            GameObject* o = root(name);
            o->transform.SetPosition(at);
            auto* mr = o->AddComponent<MeshRenderer>();
            mr->mesh = kind;
            mr->size = size;
            mr->color = color;
            mr->emission = glow;
            return o;
        };
        add("Plain", MeshKind::Box, {-2.2f, 0, 0}, glm::vec3(0.8f), {1, 0.2f, 0.2f, 1}, {0, 0, 0, 1});
        add("Lamp", MeshKind::Box, {2.2f, 0, 0}, glm::vec3(0.8f), {0, 0, 0, 1}, {0.1f, 0.9f, 0.2f, 1});
        // Turned a quarter about Y, so the camera looks at the wedge's triangular side.
        add("Wedge", MeshKind::Wedge, {0, 0, 0}, glm::vec3(2.0f), {0, 0, 0, 1}, {1, 1, 1, 1})
            ->transform.SetLocalEulerAngles({0, 90, 0});
        return true;
    });
    const Picture p = Shot("emission");
    ASSERT_EQ(p.w, 640);
    size_t green = 0, red = 0;
    int x0 = p.w, x1 = -1, y0 = p.h, y1 = -1; // the white wedge's bounds
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const uint8_t* px = p.At(x, y);
            if (px[1] > 200 && px[0] < 60) ++green;
            if (px[0] > 30 && px[1] < 30) ++red;
            if (px[0] > 200 && px[1] > 200 && px[2] > 200) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        }
    EXPECT_GT(green, 500u) << "the lamp glows green";
    EXPECT_EQ(red, 0u) << "an unlit box without emission stays black";
    ASSERT_GT(x1 - x0, 40);
    ASSERT_GT(y1 - y0, 40);
    // Points a fifth of the way in from each corner of the wedge's bounds.
    auto white = [&](float fx, float fy) {
        const uint8_t* px = p.At(x0 + int(float(x1 - x0) * fx), y0 + int(float(y1 - y0) * fy));
        return px[0] > 200 && px[1] > 200 && px[2] > 200;
    };
    EXPECT_TRUE(white(0.2f, 0.8f));
    EXPECT_TRUE(white(0.8f, 0.8f));
    EXPECT_NE(white(0.2f, 0.2f), white(0.8f, 0.2f)) << "exactly one top corner is cut away";
}

TEST_F(Offscreen, UnchangedLabelsAreNotRenderedAgain) {
    Text* label = nullptr;
    Open({}, [&](Scene& scene) {
        GameObject* canvas = AddCanvas(scene);
        for (int i = 0; i < 5; ++i) {
            GameObject* o = AddWidget(canvas, "Label " + std::to_string(i), 20, 20 + 60.0f * float(i), 400, 50);
            Text* t = o->AddComponent<Text>();
            t->text = "Label <color=red>" + std::to_string(i) + "</color>";
            if (i == 0) label = t;
        }
        return true;
    });
    backend_->Render();
    const long long first = backend_->Labels().RenderCount();
    EXPECT_EQ(first, 5);
    backend_->Render();
    backend_->Render();
    EXPECT_EQ(backend_->Labels().RenderCount(), first);
    label->text = "Changed";
    backend_->Render();
    EXPECT_EQ(backend_->Labels().RenderCount(), first + 1);
}

// A label's backing keeps it readable over a bright picture: over an orange plate, white text alone has
// no dark pixel, its outline rims the letters in the backing colour, and its backdrop lays a box under
// the whole line.
TEST_F(Offscreen, ALabelsOutlineRimsItsLettersAndItsBackdropBoxesItsLine) {
    Open({}, [&](Scene& scene) {
        GameObject* canvas = AddCanvas(scene);
        canvas->AddComponent<Image>()->color = Color{0.95f, 0.45f, 0.1f, 1};
        const TextBacking backings[] = {TextBacking::None, TextBacking::Outline, TextBacking::Backdrop};
        for (int i = 0; i < 3; ++i) {
            Text* t = AddWidget(canvas, "Label " + std::to_string(i), 40, 40 + 200.0f * float(i), 1200, 160)
                          ->AddComponent<Text>();
            t->text = "Level <color=red>(current 1)</color>";
            t->fontSize = 60;
            t->color = Color{1, 1, 1, 1};
            t->backing = backings[i];
            t->backingColor = Color{0, 0, 0.4f, 1};
        }
        return true;
    });
    backend_->Render();
    const Picture p = Shot("backing");
    // In each label's band: the share of pixels of the backing's dark blue, and of the text's white.
    const auto shares = [&](int band) {
        int dark = 0, white = 0, all = 0;
        for (int y = 20 + 100 * band; y < 100 + 100 * band; ++y)
            for (int x = 20; x < 620; ++x, ++all) {
                const uint8_t* c = p.At(x, y);
                dark += c[0] < 60 && c[1] < 60 && c[2] > 40;
                white += c[0] > 230 && c[1] > 230 && c[2] > 230;
            }
        return std::pair{double(dark) / all, double(white) / all};
    };
    const auto [plainDark, plainWhite] = shares(0);
    const auto [outlineDark, outlineWhite] = shares(1);
    const auto [backdropDark, backdropWhite] = shares(2);
    EXPECT_EQ(plainDark, 0.0);
    EXPECT_GT(plainWhite, 0.005) << "the text is drawn";
    EXPECT_GT(outlineDark, 0.01) << "the outline shows around the letters";
    EXPECT_GT(backdropDark, 2 * outlineDark) << "the backdrop covers the line, not only the rims";
    EXPECT_NEAR(outlineWhite, plainWhite, plainWhite * 0.2) << "the letters themselves stay white";
    EXPECT_NEAR(backdropWhite, plainWhite, plainWhite * 0.2);
}

// A text field's text longer than the field stays inside it, on one line: its start shows, and its
// end (where typing goes) while it is edited.
TEST_F(Offscreen, AFieldsLongTextStaysInsideTheFieldOnOneLine) {
    InputField* field = nullptr;
    Open({}, [&](Scene& scene) {
        GameObject* canvas = AddCanvas(scene);
        AddWidget(canvas, "Backdrop", 0, 0, 1280, 720)->AddComponent<Image>()->color = {0, 0, 1, 1};
        GameObject* box = AddWidget(canvas, "Nickname", 400, 200, 300, 60);
        box->AddComponent<Image>()->color = {0, 0, 0, 1};
        field = box->AddComponent<InputField>();
        Text* text = AddWidget(box, "Text", 6, 6, 288, 48)->AddComponent<Text>();
        text->fontSize = 40;
        text->alignment = TextAnchor::MiddleLeft;
        field->textComponent = text;
        field->SetText("WWWWWWW WWWWWWWW"); // sixteen wide characters, as many as a nickname takes
        return true;
    });
    // The window is half the canvas: the field covers x 200..350, y 100..130.
    auto textOutside = [](const Picture& p) {
        int n = 0;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x)
                // White text, not the yellow focus ring the click puts around the field.
                if ((x < 200 || x >= 350 || y < 100 || y >= 130) && p.At(x, y)[0] > 60 && p.At(x, y)[2] > 120) ++n;
        return n;
    };
    auto textColumns = [](const Picture& p, int x0, int x1) {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = 100; y < 130; ++y)
                if (p.At(x, y)[0] > 60) {
                    ++n;
                    break;
                }
        return n;
    };
    const Picture idle = Shot("field-idle");
    EXPECT_EQ(textOutside(idle), 0) << "text drawn outside the field";
    engine_->ui().Click(&field->gameObject());
    const Picture editing = Shot("field-editing");
    EXPECT_EQ(textOutside(editing), 0) << "text drawn outside the field while editing";
    EXPECT_GT(textColumns(idle, 203, 215), 0) << "the start shows";
    EXPECT_GT(textColumns(editing, 335, 347), 0) << "the end shows while editing";
    EXPECT_NE(idle.rgba, editing.rgba);
}

// A big label that changes every frame fills the shared atlas many times over: the cache stays
// bounded and the last picture is exactly what a fresh start draws for the same texts.
TEST_F(Offscreen, ALabelChangingEveryFrameKeepsTheCacheBoundedAndDrawsRight) {
    Text* speed = nullptr;
    auto build = [&](Scene& scene) {
        GameObject* canvas = AddCanvas(scene);
        speed = AddWidget(canvas, "Speed", 20, 20, 1240, 300)->AddComponent<Text>();
        speed->fontSize = 200;
        Text* still = AddWidget(canvas, "Still", 20, 400, 1240, 200)->AddComponent<Text>();
        still->text = "<color=#00FF21FF>PERFECT</color> SHIFT";
        still->fontSize = 90;
        return true;
    };
    Open({}, build);
    for (int i = 0; i < 600; ++i) {
        speed->text = std::to_string(100000 + i * 7) + " km/h";
        backend_->Render();
    }
    EXPECT_LT(backend_->Labels().Size(), 200u);
    EXPECT_GE(backend_->Labels().AtlasResets(), 1) << "the test should have filled the atlas";
    const Picture longRun = Shot("long-run");
    const std::string last = speed->text;
    TearDown();
    Open({}, build);
    speed->text = last;
    const Picture fresh = Shot("fresh");
    ASSERT_EQ(longRun.rgba.size(), fresh.rgba.size());
    EXPECT_TRUE(longRun.rgba == fresh.rgba) << "the long run drew something else than a fresh start";
}

// Labels of many sizes share one open face per weight, set to each size in turn: the order in which
// they are rendered changes nothing of the picture (a size left over from the label before would).
TEST_F(Offscreen, LabelsOfManySizesDrawTheSameInAnyOrder) {
    struct Label {
        int size;
        bool bold;
        float y;
    };
    const std::vector<Label> labels{{20, false, 10}, {144, true, 60}, {36, false, 250}, {90, false, 320},
                                    {20, true, 460}, {60, true, 520}, {36, false, 620}};
    auto build = [&](bool reversed) {
        return [&labels, reversed](Scene& scene) {
            GameObject* canvas = AddCanvas(scene);
            for (size_t k = 0; k < labels.size(); ++k) {
                const Label& l = labels[reversed ? labels.size() - 1 - k : k];
                Text* t = AddWidget(canvas, "Label " + std::to_string(k), 20, l.y, 1240, float(l.size) * 1.4f)
                              ->AddComponent<Text>();
                t->text = "Size " + std::to_string(l.size) + " <color=red>gy</color>";
                t->fontSize = l.size;
                t->bold = l.bold;
            }
            return true;
        };
    };
    Open({}, build(false));
    const Picture inOrder = Shot("sizes-in-order");
    TearDown();
    Open({}, build(true));
    const Picture reversed = Shot("sizes-reversed");
    ASSERT_EQ(inOrder.rgba.size(), reversed.rgba.size());
    EXPECT_TRUE(inOrder.rgba == reversed.rgba) << "a label's picture depends on the label rendered before it";
}

// Labels beyond what the first atlas holds: it grows, each label stays where it was drawn from
// (nothing is rendered twice, nothing is cleared), and the picture is the one a roomier start draws.
TEST_F(Offscreen, LabelsOverflowingTheFirstAtlasGrowItAndStayCached) {
    std::vector<Text*> labels;
    Open({}, [&](Scene& scene) {
        GameObject* canvas = AddCanvas(scene);
        for (int i = 0; i < 40; ++i) {
            Text* t = AddWidget(canvas, "Label " + std::to_string(i), 10, 10 + 17.0f * float(i), 1260, 60)
                          ->AddComponent<Text>();
            t->text = "Line " + std::to_string(i) + " of <color=red>the long list</color> on the page";
            t->fontSize = 40;
            labels.push_back(t);
        }
        return true;
    });
    const TextCache& cache = backend_->Labels();
    ASSERT_EQ(cache.AtlasSize(), TextCache::kAtlasStartSize) << "the atlas should start at its first size";
    const Picture first = Shot("grown");
    EXPECT_GT(cache.AtlasSize(), TextCache::kAtlasStartSize) << "the test should have filled the first atlas";
    EXPECT_EQ(cache.AtlasResets(), 0);
    EXPECT_EQ(cache.RenderCount(), 40);
    const Picture again = Shot("grown-again");
    EXPECT_EQ(cache.RenderCount(), 40) << "a label was lost when the atlas grew";
    EXPECT_TRUE(first.rgba == again.rgba) << "the labels moved in the grown atlas";
}

// A picture of one-pixel black and white squares drawn at a quarter of its size shows their
// average grey: its smaller levels exist and are the means of the pixels above them.
TEST_F(Offscreen, APictureDrawnSmallShowsTheAverageOfItsPixels) {
    const auto folder = TempFolder("mipmaps");
    const auto file = folder / "checks.png";
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ABGR8888);
    auto* px = static_cast<uint32_t*>(s->pixels);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint8_t v = (x + y) % 2 ? 255 : 0;
            px[y * s->pitch / 4 + x] = SDL_MapRGBA(s->format, v, v, v, 255);
        }
    IMG_SavePNG(s, file.string().c_str());
    SDL_FreeSurface(s);
    auto picture = std::make_shared<Platform::Picture>();
    picture->file = file.string();
    picture->width = picture->height = 64;
    Open({}, [&](Scene& scene) {
        GameObject* canvas = AddCanvas(scene);
        // 32 canvas units are 16 pixels of the 360-pixel-high window: a quarter of the picture.
        AddWidget(canvas, "Checks", 624, 344, 32, 32)->AddComponent<Image>()->sprite =
            AssetRef<Platform::Picture>(picture);
        return true;
    });
    const Picture shot = Shot("mipmaps");
    ASSERT_EQ(shot.w, 640);
    for (auto [x, y] : {std::pair{316, 176}, {320, 180}, {323, 183}})
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(int(shot.At(x, y)[c]), 128, 24) << "at " << x << ", " << y;
}

// A picture is sampled from the smallest of its halved sizes still as large as it is drawn.
TEST(PictureLevels, TheLevelIsTheSmallestStillAsLargeAsTheDrawing) {
    struct Case {
        int w, h;
        float drawnW, drawnH;
        int level;
    };
    const Case cases[] = {
        {256, 256, 300, 300, 0}, {256, 256, 256, 256, 0}, {256, 256, 129, 129, 0}, {256, 256, 128, 128, 1},
        {256, 256, 100, 100, 1}, {256, 256, 64, 64, 2},   {256, 256, 1, 1, 8},     {256, 32, 64, 32, 0},
        {256, 32, 64, 8, 2},     {32, 256, 8, 20, 2},     {128, 64, 32, 16, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextureCache::LevelFor(c.w, c.h, c.drawnW, c.drawnH), c.level)
            << c.w << " x " << c.h << " drawn " << c.drawnW << " x " << c.drawnH;
}

// Pages of pictures in turn share the atlas: it is not cleared, every picture shows its own colour,
// and a page drawn again after the others is the same picture as before.
TEST_F(Offscreen, PagesOfPicturesShareTheAtlasAndKeepTheirPlaces) {
    const auto folder = TempFolder("atlas");
    constexpr int kPages = 3, kPerPage = 8;
    std::vector<std::shared_ptr<Platform::Picture>> pictures;
    auto colourOf = [](int i) {
        return std::array<uint8_t, 3>{uint8_t(40 + 25 * (i % 8)), uint8_t(30 * (i / 8)), 200};
    };
    for (int i = 0; i < kPages * kPerPage; ++i) {
        const auto file = folder / ("p" + std::to_string(i) + ".png");
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 128, 128, 32, SDL_PIXELFORMAT_ABGR8888);
        const auto c = colourOf(i);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c[0], c[1], c[2], 255));
        IMG_SavePNG(s, file.string().c_str());
        SDL_FreeSurface(s);
        auto p = std::make_shared<Platform::Picture>();
        p->file = file.string();
        p->width = p->height = 128;
        pictures.push_back(p);
    }
    std::vector<Image*> images;
    Open({}, [&](Scene& scene) {
        GameObject* canvas = AddCanvas(scene);
        // 256 canvas units are 128 pixels: each picture at its full size, four to a row.
        for (int i = 0; i < kPerPage; ++i)
            images.push_back(AddWidget(canvas, "Picture " + std::to_string(i), 20 + 300.0f * float(i % 4),
                                       20 + 300.0f * float(i / 4), 256, 256)
                                 ->AddComponent<Image>());
        return true;
    });
    const TextureCache& cache = backend_->Pictures();
    std::vector<Picture> shots;
    for (int page : {0, 1, 2, 0}) {
        for (int i = 0; i < kPerPage; ++i)
            images[size_t(i)]->sprite = AssetRef<Platform::Picture>(pictures[size_t(page * kPerPage + i)]);
        shots.push_back(Shot("atlas-page" + std::to_string(page)));
        for (int i = 0; i < kPerPage; ++i) {
            const auto want = colourOf(page * kPerPage + i);
            const uint8_t* px = shots.back().At(10 + 150 * (i % 4) + 64, 10 + 150 * (i / 4) + 64);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(int(px[c]), int(want[size_t(c)]), 2) << "page " << page << " picture " << i;
        }
    }
    EXPECT_EQ(cache.AtlasResets(), 0);
    EXPECT_TRUE(shots.front().rgba == shots.back().rgba) << "the pictures moved in the atlas";
}

// The lowest level draws the scene at half the window's size and doubles its pixels: every 2 x 2
// block of the window is one colour, edges included. The next level smooths its stretch.
TEST_F(Offscreen, TheLowestLevelDoublesItsPixelsAndTheNextSmoothsThem) {
    Open({}, [&](Scene& scene) {
        GameObject* cam = AddRoot(scene, "Camera");
        cam->transform.SetPosition({0, 0, -6});
        cam->AddComponent<Camera>()->background = {0, 0, 0, 1};
        AddRoot(scene, "Sun");
        GameObject* flag = AddRoot(scene, "Flag");
        flag->transform.SetLocalEulerAngles({0, 0, 17}); // slanted edges show any smoothing
        auto* mr = flag->AddComponent<MeshRenderer>();
        mr->mesh = MeshKind::Checker;
        mr->size = {5, 3, 0.2f};
        mr->color = {1, 1, 1, 1};
        mr->secondColor = {0.1f, 0.2f, 0.9f, 1};
        mr->checkerCells = 9;
        return true;
    });
    auto blocksDiffer = [](const Picture& p) {
        size_t differ = 0;
        for (int y = 0; y + 1 < p.h; y += 2)
            for (int x = 0; x + 1 < p.w; x += 2)
                for (auto [dx, dy] : {std::pair{1, 0}, {0, 1}, {1, 1}})
                    if (std::memcmp(p.At(x, y), p.At(x + dx, y + dy), 3) != 0) ++differ;
        return differ;
    };
    engine_->quality().SetLevel(0, true);
    const Picture lowest = Shot("doubled");
    ASSERT_EQ(lowest.w, 640);
    EXPECT_EQ(blocksDiffer(lowest), 0u) << "the lowest level's pixels are not doubled";
    engine_->quality().SetLevel(1, true);
    EXPECT_GT(blocksDiffer(Shot("smoothed")), 100u) << "the next level should not double its pixels";
}

TEST_F(Offscreen, QualityLevelsChangeThePicture) {
    TestSupport::RegisterTestTypes(); // the sample scene's click counter
    Open(std::filesystem::path(VELOTRIX_TEST_DIR) / "content");
    engine_->quality().SetLevel(0, true);
    const Picture low = Shot("low");
    engine_->quality().SetLevel(5, true);
    const Picture high = Shot("high");
    ASSERT_EQ(low.rgba.size(), high.rgba.size());
    size_t differ = 0;
    for (size_t i = 0; i < low.rgba.size(); i += 4)
        if (std::abs(int(low.rgba[i]) - int(high.rgba[i])) > 8) ++differ;
    EXPECT_GT(differ, low.rgba.size() / 4 / 100) << "shadows, multisampling and scale should show";
}

// Each quality level shows something the level below it does not draw.
TEST_F(Offscreen, EveryQualityLevelLooksDifferentFromTheOneBelow) {
    Open(std::filesystem::path(VELOTRIX_CONTENT_DIR));
    std::vector<Picture> shots;
    const int levels = int(engine_->quality().Names().size());
    for (int level = 0; level < levels; ++level) {
        engine_->quality().SetLevel(level, true);
        shots.push_back(Shot("level" + std::to_string(level)));
    }
    for (int level = 1; level < levels; ++level) {
        const Picture& a = shots[size_t(level - 1)];
        const Picture& b = shots[size_t(level)];
        ASSERT_EQ(a.rgba.size(), b.rgba.size());
        size_t differ = 0;
        for (size_t i = 0; i < a.rgba.size(); i += 4)
            if (std::abs(int(a.rgba[i]) - int(b.rgba[i])) + std::abs(int(a.rgba[i + 1]) - int(b.rgba[i + 1])) +
                    std::abs(int(a.rgba[i + 2]) - int(b.rgba[i + 2])) >
                6)
                ++differ;
        std::printf("level %d against %d: %zu pixels differ\n", level, level - 1, differ);
        EXPECT_GT(differ, a.rgba.size() / 4 / 2000) << "level " << level << " looks like level " << level - 1;
    }
}

// A black mirror-smooth slab in the dark, seen at a low angle under a sky green overhead over red
// ground: all it shows is what it mirrors, the sky above it (so the map's up is the world's up), at
// every level from Low on; Very Low draws no reflections.
TEST_F(Offscreen, AGlossyModelMirrorsTheSkyFromLowUp) {
    std::string json = HandMadeModel::Json();
    const size_t from = json.find("\"materials\""), to = json.find("\"accessors\"");
    json.replace(from, to - from, R"("materials": [
    {"name": "Mirror", "pbrMetallicRoughness": {"baseColorFactor": [0, 0, 0, 1], "roughnessFactor": 0}},
    {"name": "Rubber"}, {"name": "Chrome"}],
  )");
    std::string why;
    const std::shared_ptr<Model> model = Model::FromGlb(HandMadeModel::Glb(json, HandMadeModel::Bin()), &why);
    ASSERT_TRUE(model) << why;
    Open({}, [&](Scene& scene) {
        GameObject* cam = AddRoot(scene, "Camera");
        cam->transform.SetPosition({0, 1.2f, -6});
        cam->transform.SetLocalEulerAngles({12, 0, 0});
        auto* camera = cam->AddComponent<Camera>();
        camera->background = {0, 0.15f, 0, 1};
        camera->skyColor = {0, 1, 0, 1};
        camera->reflectionGround = {1, 0, 0, 1};
        auto* light = AddRoot(scene, "Sun")->AddComponent<Light>();
        light->intensity = 0;
        light->ambient = 0;
        GameObject* slab = AddRoot(scene, "Slab");
        slab->transform.localScale = {6, 0.2f, 6};
        auto* renderer = slab->AddComponent<ModelRenderer>();
        renderer->model = AssetRef<Model>(model);
        renderer->mesh = 0;
        return true;
    });
    for (int level = 0; level < int(engine_->quality().Names().size()); ++level) {
        engine_->quality().SetLevel(level, true);
        const Picture p = Shot("mirror" + std::to_string(level));
        // The slab's middle, a little below the view's centre.
        const uint8_t* px = p.At(320, 215);
        if (level == 0) {
            EXPECT_LT(px[1], 8) << "Very Low mirrors nothing";
        } else {
            EXPECT_GT(px[1], 20) << "level " << level << " should mirror the sky's green";
            EXPECT_LT(px[0], px[1] / 4) << "level " << level << " mirrors the ground, not the sky";
        }
    }
}

// Whether the size came from the file's header at load (and the file broke or changed since) or
// a picture made in code has none, the file that does not read is named once and drawn plain.
TEST_F(Offscreen, AnUnreadablePictureIsNamedInTheLogOnceAndDrawnPlain) {
    struct Case {
        const char* what;
        int side;     // the size the picture was loaded with (0: none known)
        int fileSide; // the file's: a PNG this many pixels square, or (0) no picture at all
    };
    const Case cases[] = {
        {"no picture, no size known", 0, 0},
        {"no picture any more, its size known", 8, 0},
        {"a picture of another size now", 8, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        backend_.reset(); // the window of the case before goes first, then its engine
        engine_.reset();
        const auto content = TempFolder("bad-picture");
        std::filesystem::create_directories(content / "pictures");
        const auto file = content / "pictures" / "broken.png";
        if (c.fileSide > 0) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, c.fileSide, c.fileSide, 32, SDL_PIXELFORMAT_ABGR8888);
            SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 0, 0, 255));
            IMG_SavePNG(s, file.string().c_str());
            SDL_FreeSurface(s);
        } else {
            std::ofstream(file) << "not a picture";
        }
        auto picture = std::make_shared<Platform::Picture>();
        picture->name = "broken";
        picture->file = "pictures/broken.png";
        picture->width = picture->height = c.side;
        Image* image = nullptr;
        Open(content, [&](Scene& scene) {
            GameObject* o = AddWidget(AddCanvas(scene), "Badge", 0, 0, 1280, 720);
            image = o->AddComponent<Image>();
            image->sprite = AssetRef<Platform::Picture>(picture);
            image->color = {0, 1, 0, 1};
            return true;
        });
        LogCapture log;
        const Picture first = Shot("bad1");
        Shot("bad2");
        EXPECT_EQ(log.Count(), 1) << log.Text();
        EXPECT_TRUE(log.Contains("broken.png")) << log.Text();
        // The tint still shows, on plain white.
        EXPECT_EQ(first.At(320, 180)[1], 255);
        EXPECT_EQ(first.At(320, 180)[0], 0);
    }
}

TEST(TextFont, OnlyTheAskedFamilyIsTakenAndAMissingOneIsNamed) {
    std::string error;
    EXPECT_NE(FontSet::FindFont("DejaVu Sans", false, &error).find("DejaVuSans"), std::string::npos) << error;
    error.clear();
    // fontconfig answers every question with some font; a stand-in must not pass for the one asked.
    EXPECT_EQ(FontSet::FindFont("Velotrix No Such Face", false, &error), "");
    EXPECT_NE(error.find("\"Velotrix No Such Face\" was not found"), std::string::npos) << error;
}

} // namespace

// Closed meshes show their outer faces, mirrored ones too: a red box inside each blue mesh stays
// hidden. Were the wrong side culled, the camera would look through the near faces at the red box.
// The wedge is turned half round, so its slope faces the camera.
TEST_F(Offscreen, ClosedMeshesHideWhatIsInsideThemMirroredOrNot) {
    struct Case {
        MeshKind kind;
        glm::vec3 scale; // a negative axis mirrors the mesh
    };
    const Case cases[] = {
        {MeshKind::Box, {1, 1, 1}},       {MeshKind::Box, {-1, 1, 1}},   {MeshKind::Cylinder, {1, 1, 1}},
        {MeshKind::Cylinder, {1, -1, 1}}, {MeshKind::Sphere, {1, 1, 1}}, {MeshKind::Sphere, {1, 1, -1}},
        {MeshKind::Checker, {-1, 1, 1}},  {MeshKind::Wedge, {1, 1, 1}},  {MeshKind::Wedge, {-1, 1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.kind)) + (c.scale.x * c.scale.y * c.scale.z < 0 ? " mirrored" : ""));
        backend_.reset();
        engine_.reset();
        Open({}, [&](Scene& scene) {
            auto root = [&scene](const char* name) { return AddRoot(scene, name); };
            GameObject* cam = root("Camera");
            cam->transform.SetPosition({0, 0, -6});
            auto* camera = cam->AddComponent<Camera>();
            camera->background = {0, 0, 0, 1};
            root("Sun")->AddComponent<Light>()->ambient = 1;
            GameObject* outer = root("Outer");
            outer->transform.localScale = c.scale;
            if (c.kind == MeshKind::Wedge) outer->transform.SetLocalEulerAngles({0, 180, 0});
            auto* mr = outer->AddComponent<MeshRenderer>();
            mr->mesh = c.kind;
            mr->size = glm::vec3(3);
            mr->color = mr->secondColor = {0.1f, 0.2f, 1, 1};
            // Low and behind the middle: inside every kind, the wedge's slope included.
            GameObject* in = root("Inner");
            in->transform.SetPosition({0, -0.75f, 0.75f});
            auto* inner = in->AddComponent<MeshRenderer>();
            inner->size = glm::vec3(0.4f);
            inner->color = {1, 0, 0, 1};
            return true;
        });
        const auto p = Shot("closed");
        ASSERT_EQ(p.w, 640);
        const uint8_t* mid = p.At(320, 214); // where the red box would show
        EXPECT_GT(mid[2], 150) << "the outer mesh's blue";
        EXPECT_LT(mid[0], 100) << "not the red box inside";
    }
}

// Plain, textured and chequered meshes each have their own build of the scene program, with and
// without shadows: at every level each one draws in its own colour and no build fails.
TEST_F(Offscreen, EveryWayOfColouringAMeshDrawsAtEveryLevel) {
    const auto file = TempFolder("colouring") / "green.png";
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 255, 0, 255));
    IMG_SavePNG(s, file.string().c_str());
    SDL_FreeSurface(s);
    auto picture = std::make_shared<Platform::Picture>();
    picture->file = file.string();
    picture->width = picture->height = 8;
    LogCapture log;
    Open({}, [&](Scene& scene) {
        GameObject* cam = AddRoot(scene, "Camera");
        cam->transform.SetPosition({0, 0, -6});
        cam->AddComponent<Camera>()->background = {0, 0, 0, 1};
        AddRoot(scene, "Sun")->AddComponent<Light>()->ambient = 1;
        auto box = [&](const char* name, float x, MeshKind kind, Color color) {
            GameObject* o = AddRoot(scene, name);
            o->transform.SetPosition({x, 0, 0});
            auto* mr = o->AddComponent<MeshRenderer>();
            mr->mesh = kind;
            mr->size = glm::vec3(1.5f);
            mr->color = mr->secondColor = color;
            return mr;
        };
        box("Plain", -2, MeshKind::Box, {1, 0, 0, 1});
        box("Textured", 0, MeshKind::Box, {1, 1, 1, 1})->texture = AssetRef<Platform::Picture>(picture);
        box("Chequered", 2, MeshKind::Checker, {0, 0, 1, 1});
        return true;
    });
    const int levels = int(engine_->quality().Names().size());
    for (int level = 0; level < levels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        engine_->quality().SetLevel(level, true);
        const auto p = Shot("colouring");
        ASSERT_EQ(p.w, 640);
        const int xs[3] = {216, 320, 424};
        for (int i = 0; i < 3; ++i) {
            const uint8_t* px = p.At(xs[i], 180);
            for (int c = 0; c < 3; ++c)
                if (c == i)
                    EXPECT_GT(px[c], 150) << "mesh " << i << " channel " << c;
                else
                    EXPECT_LT(px[c], 40) << "mesh " << i << " channel " << c;
        }
    }
    EXPECT_EQ(log.Count(), 0) << log.Text();
}

// Pictures and texts outside any canvas hang in the world: each is drawn facing the viewer over its
// place, a picture one world unit across at its scale; one behind the eye, hidden, or without a
// picture shows nothing.
TEST_F(Offscreen, LabelsInTheWorldAreDrawnOverTheirPlace) {
    const auto folder = TempFolder("labels");
    auto picture = [&](const char* name, uint8_t r, uint8_t g) {
        const auto file = folder / (std::string(name) + ".png");
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ABGR8888);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, 0, 255));
        IMG_SavePNG(s, file.string().c_str());
        SDL_FreeSurface(s);
        auto p = std::make_shared<Platform::Picture>();
        p->file = file.string();
        p->width = p->height = 8;
        return AssetRef<Platform::Picture>(p);
    };
    const auto green = picture("green", 0, 255), red = picture("red", 255, 0);
    LogCapture log;
    Open({}, [&](Scene& scene) {
        GameObject* cam = AddRoot(scene, "Camera");
        cam->transform.SetPosition({0, 0, -6});
        cam->AddComponent<Camera>()->background = {0, 0, 0, 1};
        auto label = [&](const char* name, glm::vec3 at) {
            GameObject* o = AddRoot(scene, name);
            o->transform.SetPosition(at);
            return o;
        };
        label("Tag", {0, 0, 0})->AddComponent<RawImage>()->texture = green;
        label("Behind", {0, 0, -12})->AddComponent<RawImage>()->texture = red;
        GameObject* hidden = label("Hidden", {2, 0, 0});
        hidden->AddComponent<RawImage>()->texture = red;
        hidden->SetActive(false);
        label("No picture", {-2, 0, 0})->AddComponent<RawImage>();
        Text* name = label("Name", {0, -1.5f, 0})->AddComponent<Text>();
        name->text = "AI";
        name->fontSize = 40;
        name->color = {1, 1, 1, 1};
        return true;
    });
    const auto p = Shot("labels");
    ASSERT_EQ(p.w, 640);
    // Six units from a 60 degree view 360 pixels high, a world unit is about 52 pixels.
    for (int x : {320, 300, 340}) EXPECT_GT(p.At(x, 180)[1], 200) << "inside the picture at x " << x;
    for (int x : {280, 360}) EXPECT_LT(p.At(x, 180)[1], 40) << "outside the picture at x " << x;
    int bright = 0, redSeen = 0;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const uint8_t* px = p.At(x, y);
            if (px[0] > 100 && px[1] < 60) ++redSeen;
            if (y > 240 && y < 276 && px[0] > 150 && px[1] > 150 && px[2] > 150) ++bright;
        }
    EXPECT_EQ(redSeen, 0) << "a label behind the eye or hidden was drawn";
    EXPECT_GT(bright, 20) << "the text below the picture was not drawn";
    for (int x : {200, 216, 232}) EXPECT_LT(p.At(x, 180)[0], 40) << "a picture-less label drew a rectangle";
    EXPECT_EQ(log.Count(), 0) << log.Text();
}
