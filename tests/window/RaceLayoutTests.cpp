// The race screen's on-screen controls leave the view clear at every common shape of window: for
// 16:9, 16:10, 4:3 and 21:9 the shipped game is raced (bought car, countdown with the gas held, a few
// seconds of the run) and the rectangles of the NITRO, gear and gas buttons are checked against both
// cars as the camera shows them, the three gauges and the mini-map, and against the window's edge.
#include "WindowTestSupport.h"
#include "platform/Content.h"
#include "platform/Render.h"
#include "platform/RunLoop.h"
#include "platform/Scene.h"
#include "platform/ScriptRunner.h"
#include "platform/Ui.h"
#include "race/GameManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <ostream>

namespace Korvane::Velotrix {
void RegisterGameTypes();
}

namespace {

using namespace Platform;

// The comparisons are strict, so rectangles that merely touch don't overlap: one ending at x 150
// is clear of one starting at 150. An empty rectangle at the origin overlaps nothing that lies
// inside the window.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

std::string Show(const Rect& r) {
    return "(" + std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) + " " + std::to_string(int(r.w)) + "x" +
           std::to_string(int(r.h)) + ")";
}

// The player's car on screen: the box around every mesh of it, projected as the renderer does.
Rect CarOnScreen(Engine& engine, const GameObject& car, int w, int h) {
    const Camera* camera = engine.FindComponent<Camera>(false);
    if (!camera) return {};
    const glm::mat4 camWorld = camera->gameObject().transform.LocalToWorld();
    glm::mat4 camRot(1.0f);
    // Normalising the three axes takes out any scale inherited from the camera's parents, so the
    // view matrix below holds only rotation and position.
    for (int i = 0; i < 3; ++i) camRot[i] = glm::vec4(glm::normalize(glm::vec3(camWorld[i])), 0);
    const glm::mat4 view = glm::inverse(glm::translate(glm::mat4(1.0f), glm::vec3(camWorld[3])) * camRot);
    const glm::mat4 proj = glm::perspectiveLH_NO(glm::radians(camera->fieldOfView), float(w) / float(h),
                                                 camera->nearClip, camera->farClip);
    // The box starts inside out so that the first projected corner sets all four sides. If no
    // corner is projected it stays inside out, which the return turns into an empty rectangle.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    // The corners of a box (centre, size) in an object's space.
    auto box = [&](const GameObject& o, glm::vec3 centre, glm::vec3 size) {
        const glm::mat4 world = o.transform.LocalToWorld();
        for (int corner = 0; corner < 8; ++corner) {
            // The three bits of the corner number pick the sides: corner 5, binary 101, is +x, -y,
            // +z.
            const glm::vec3 c{corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f, corner & 4 ? 0.5f : -0.5f};
            const glm::vec4 clip = proj * view * world * glm::vec4(centre + c * size, 1.0f);
            // A corner level with the eye or behind it has no place on screen, and dividing by its
            // w would mirror it or blow up, so only the corners ahead shape the box.
            if (clip.w <= 0) continue;
            // From -1..1 to pixels, with y turned over because window rows count downwards: in
            // 1920x1080, the point (0.5, 0.5) lands at (1440, 270).
            const float sx = (clip.x / clip.w + 1) * 0.5f * float(w), sy = (1 - clip.y / clip.w) * 0.5f * float(h);
            x0 = std::min(x0, sx);
            y0 = std::min(y0, sy);
            x1 = std::max(x1, sx);
            y1 = std::max(y1, sy);
        }
    };
    for (const MeshRenderer* mesh : car.GetComponentsInChildren<MeshRenderer>())
        box(mesh->gameObject(), mesh->offset, mesh->size);
    // A car built on a model: the box of each primitive of each of its meshes.
    for (const ModelRenderer* model : car.GetComponentsInChildren<ModelRenderer>()) {
        // The mesh number is used as an index below, so a negative one must be passed over.
        if (!model->model || model->mesh < 0) continue;
        for (const Model::Primitive& p : model->model->meshes[size_t(model->mesh)].primitives)
            box(model->gameObject(), (p.boundsMin + p.boundsMax) * 0.5f, p.boundsMax - p.boundsMin);
    }
    // The rectangle isn't clipped to the window, so a car partly out of view gives one that runs
    // past the edge.
    return x1 > x0 ? Rect{x0, y0, x1 - x0, y1 - y0} : Rect{};
}

// The shape names both the temporary folder and the test case, hence "16x9" with no colon:
// GoogleTest allows only letters, digits and underscores there.
struct Window {
    const char* shape;
    int w, h;
};
// GoogleTest finds this by argument type and prints the size in place of the struct's raw bytes.
void PrintTo(const Window& w, std::ostream* os) { *os << w.w << "x" << w.h; }

class RaceLayout : public ::testing::TestWithParam<Window> {};

TEST_P(RaceLayout, TheButtonsCoverNeitherTheCarsNorTheGaugesNorTheMiniMap) {
    const Window size = GetParam();
    const auto dir = WindowTest::TempFolder(std::string("race-layout-") + size.shape);
    std::filesystem::create_directories(dir / "data");
    auto engine = std::make_unique<Engine>(EngineConfig{VELOTRIX_CONTENT_DIR, dir / "data", 7});
    Korvane::Velotrix::RegisterGameTypes();
    engine->SetSceneNames(LoadSceneList(engine->resources()));
    // CarOnScreen is given the same size, so the projected cars and the interface's rectangles
    // share one pixel space.
    engine->SetWindowSize(size.w, size.h);
    ASSERT_TRUE(engine->LoadFirstScene(0));

    // Runs script lines on the one engine and returns an empty string on success, otherwise the
    // error text. Each call has a new runner, but the game carries on from where the last call
    // left it.
    const auto play = [&](const std::string& lines) {
        // The stream is a temporary, closed at the end of this statement, so the script is fully
        // on disk before it is loaded.
        std::ofstream(dir / "part.txt") << lines << "\n";
        ScriptRunner runner;
        std::string error;
        if (!runner.Load(dir / "part.txt", &error)) return error;
        return RunGame(*engine, nullptr, &runner, {}) == 0 ? std::string() : runner.Error();
    };
    // A failed ASSERT in here leaves only this lambda, not the test, so the later steps still run.
    const auto check = [&](const std::string& moment) {
        auto* race = engine->FindComponent<Korvane::Velotrix::GameManager>(false);
        ASSERT_TRUE(race && race->playerCar && race->opponentCar) << moment;
        // The player's car must stay first, as the check of its width reads the front entry. Both
        // dashboards are tried, and only the parts now active are kept.
        const std::vector<std::pair<std::string, Rect>> kept = [&] {
            std::vector<std::pair<std::string, Rect>> out{
                {"the car", CarOnScreen(*engine, *race->playerCar.Get(), size.w, size.h)},
                {"the opponent's car", CarOnScreen(*engine, *race->opponentCar.Get(), size.w, size.h)}};
            for (const char* path :
                 {"Race Screen/Mini Map", "Race Screen/Dashboard 1/Tachometer", "Race Screen/Dashboard 1/Speedometer",
                  "Race Screen/Dashboard 1/Nitrometer", "Race Screen/Dashboard 2/Tachometer",
                  "Race Screen/Dashboard 2/Speedometer", "Race Screen/Dashboard 2/Nitrometer"})
                if (GameObject* o = Ui::FindByPath(engine->ActiveScene(), path); o && o->ActiveInHierarchy())
                    out.emplace_back(path, o->GetComponent<RectTransform>()->screenRect);
            return out;
        }();
        EXPECT_GT(kept.front().second.w, 0) << "the car should be in view " << moment;
        // Six is the two cars, the mini-map and the three gauges of one dashboard.
        EXPECT_GE(kept.size(), 6u) << "a dashboard and the mini-map should be shown " << moment;
        int buttons = 0;
        for (const char* name : {"Gear Up", "Gear Down", "Nitro", "Gas"})
            for (const char* dash : {"Race Screen/Dashboard 1/", "Race Screen/Dashboard 2/"}) {
                GameObject* o = Ui::FindByPath(engine->ActiveScene(), std::string(dash) + name);
                if (!o || !o->ActiveInHierarchy()) continue;
                ++buttons;
                const Rect b = o->GetComponent<RectTransform>()->screenRect;
                // A button may sit flush with the window's edge but not pass it.
                EXPECT_TRUE(b.x >= 0 && b.y >= 0 && b.x + b.w <= float(size.w) && b.y + b.h <= float(size.h))
                    << dash << name << " " << Show(b) << " runs off the window " << moment;
                for (const auto& [what, r] : kept)
                    EXPECT_FALSE(Overlap(b, r))
                        << dash << name << " " << Show(b) << " covers " << what << " " << Show(r) << " " << moment;
            }
        // Hidden buttons are skipped above, so without this count a screen showing none would
        // pass.
        EXPECT_GE(buttons, 3) << moment;
    };

    // Goes through the first info board, picks a car in the shop and starts the race, then waits
    // for the race screen. W is pressed and not released, so it is still down at the first check.
    ASSERT_EQ(play("frames 1\nclick \"Info Boards/First Board/Next\"\nclick Main Menu/Buttons/Cars\nframes 1\n"
                   "click Car Shop/Select\nclick Car Shop/Back\nframes 1\nclick Main Menu/Buttons/Start\nframes 2\n"
                   "wait-active \"Race Screen\" true 5\nkey W down\nwait 1"),
              "");
    check("during the countdown");
    // Five seconds of waiting in all, with E tapped after 2.5 and Space after 4, so the second
    // check sees the cars well into the run.
    ASSERT_EQ(play("wait 2.5\nkey E down\nkey E up\nwait 1.5\nkey Space down\nkey Space up\nwait 1"), "");
    check("in the run");
}

INSTANTIATE_TEST_SUITE_P(Shapes, RaceLayout,
                         ::testing::Values(Window{"16x9", 1920, 1080}, Window{"16x10", 1680, 1050},
                                           Window{"4x3", 1024, 768}, Window{"21x9", 2560, 1080}),
                         [](const auto& shape) { return std::string(shape.param.shape); });

} // namespace
