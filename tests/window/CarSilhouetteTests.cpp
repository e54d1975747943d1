// The six shop cars tell apart at a glance: each one's side view (the car on a turntable held at 90
// degrees, a fixed camera, the lowest quality level) is cut out against the background, scaled to
// one height, and no two of these outlines overlap by as much as 85 per cent of their union.
#include "WindowTestSupport.h"
#include "platform/Scene.h"
#include "platform/sdl/SdlBackend.h"
#include "vehicle/VehicleController.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Korvane::Velotrix {
void RegisterGameTypes();
}

using namespace Platform;

namespace {

const char* const kCars[] = {"Pipit Hatch",   "Solenne Saloon", "Ramhorn V8",
                             "Falcata Sport", "Stravos Super",  "Zephon Hyper"};
const Color kBackground{0, 1, 0, 1};

// Which pixels of a screenshot are not the background, cropped to their bounds.
struct Mask {
    int w = 0, h = 0;
    std::vector<uint8_t> on;
    bool At(int x, int y) const { return on[size_t(y) * size_t(w) + size_t(x)] != 0; }
};

Mask Cut(const std::filesystem::path& png) {
    Mask m;
    const WindowTest::Shot shot = WindowTest::LoadShot(png);
    // The backdrop is pure green: little red and blue, full green (ABGR8888: red in the low byte).
    auto background = [&](int x, int y) {
        const uint32_t p = shot.At(x, y);
        return (p & 0xff) < 8 && ((p >> 8) & 0xff) > 247 && ((p >> 16) & 0xff) < 8;
    };
    int x0 = shot.w, x1 = -1, y0 = shot.h, y1 = -1;
    for (int y = 0; y < shot.h; ++y)
        for (int x = 0; x < shot.w; ++x)
            if (!background(x, y))
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    if (x1 >= x0) {
        m.w = x1 - x0 + 1;
        m.h = y1 - y0 + 1;
        m.on.resize(size_t(m.w) * size_t(m.h));
        for (int y = 0; y < m.h; ++y)
            for (int x = 0; x < m.w; ++x) m.on[size_t(y) * size_t(m.w) + size_t(x)] = !background(x0 + x, y0 + y);
    }
    return m;
}

// The mask scaled to the given height (its width in proportion), nearest pixel.
Mask ScaledToHeight(const Mask& m, int height) {
    Mask out;
    out.h = height;
    out.w = std::max(1, m.w * height / m.h);
    out.on.resize(size_t(out.w) * size_t(out.h));
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x)
            out.on[size_t(y) * size_t(out.w) + size_t(x)] = m.At(x * m.w / out.w, y * m.h / out.h);
    return out;
}

// Intersection over union of two masks of one height laid over each other at their left edges.
double Overlap(const Mask& a, const Mask& b) {
    size_t both = 0, either = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < std::max(a.w, b.w); ++x) {
            const bool inA = x < a.w && a.At(x, y), inB = x < b.w && b.At(x, y);
            both += inA && inB;
            either += inA || inB;
        }
    return either ? double(both) / double(either) : 1.0;
}

} // namespace

TEST(CarSilhouettes, EveryPairOfShopCarsDiffersInSideView) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Korvane::Velotrix::RegisterGameTypes();
    // VELOTRIX_SHOTS_DIR keeps the side views for a look; by default they go to a temporary folder.
    const char* keep = std::getenv("VELOTRIX_SHOTS_DIR");
    const std::filesystem::path dir = keep ? std::filesystem::path(keep) : WindowTest::TempFolder("car-silhouettes");
    std::vector<Mask> masks;
    for (const char* name : kCars) {
        SCOPED_TRACE(name);
        Engine engine(EngineConfig{VELOTRIX_CONTENT_DIR, {}, 1});
        GameObject* car = engine.resources().LoadTemplate(name);
        ASSERT_NE(car, nullptr);
        engine.SetSceneNames({"Side View"});
        engine.SetSceneBuilder([car](Scene& scene) {
            auto camera = std::make_unique<GameObject>("Camera");
            camera->transform.SetPosition({0, 0.7f, -11});
            auto* lens = camera->AddComponent<Camera>();
            lens->fieldOfView = 30;
            lens->background = kBackground;
            scene.AddRoot(std::move(camera));
            auto sun = std::make_unique<GameObject>("Sun");
            sun->transform.SetLocalEulerAngles({40, 30, 0});
            sun->AddComponent<Light>();
            scene.AddRoot(std::move(sun));
            // The turntable, held a quarter turn round: the car shows its side to the camera.
            auto turntable = std::make_unique<GameObject>("Turntable");
            turntable->transform.SetLocalEulerAngles({0, 90, 0});
            std::unique_ptr<GameObject> copy = CopyObjectTree(*car);
            // Shown, not driven.
            if (auto* drive = copy->GetComponent<Korvane::Velotrix::VehicleController>()) drive->enabled = false;
            if (GameObject* tag = copy->Find("Name Tag")) tag->SetActive(false);
            turntable->AddChild(std::move(copy));
            scene.AddRoot(std::move(turntable));
            return true;
        });
        ASSERT_TRUE(engine.LoadFirstScene(0));
        std::string error;
        auto backend = WindowTest::OpenTestWindow(engine, &error);
        ASSERT_TRUE(backend) << error;
        engine.quality().SetLevel(0, true); // Very Low
        engine.RunFrame(0);
        const auto shot = dir / (std::string(name) + ".png");
        ASSERT_TRUE(backend->SaveScreenshot(shot, &error)) << error;
        const Mask mask = Cut(shot);
        ASSERT_GT(mask.w, 100) << "the car should fill a good part of the picture: " << shot;
        EXPECT_GT(mask.w, mask.h * 2) << "a car seen from the side is long and low: " << shot;
        masks.push_back(ScaledToHeight(mask, 80));
    }
    for (size_t i = 0; i < masks.size(); ++i)
        for (size_t j = i + 1; j < masks.size(); ++j) {
            const double iou = Overlap(masks[i], masks[j]);
            std::printf("side views %s / %s: overlap %.2f\n", kCars[i], kCars[j], iou);
            EXPECT_LT(iou, 0.85) << kCars[i] << " and " << kCars[j] << " look alike from the side (in " << dir << ")";
        }
}
