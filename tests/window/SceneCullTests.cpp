// Meshes wholly outside the camera's view or the shadow map's box are skipped; anything that may
// reach the picture, even by a corner, is kept.
#include "platform/sdl/SceneRenderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>

using namespace Platform;

namespace {
// A camera at the origin looking along +Z (left-handed, as the renderer's), 60 degrees, 16:9, 0.3 to 500.
glm::mat4 CameraClip() { return glm::perspectiveLH_NO(glm::radians(60.0f), 16.0f / 9.0f, 0.3f, 500.0f); }

glm::mat4 Box(glm::vec3 centre, glm::vec3 size) { return glm::scale(glm::translate(glm::mat4(1.0f), centre), size); }
} // namespace

TEST(SceneCull, OnlyMeshesWhollyOutsideTheCameraViewAreSkipped) {
    struct Case {
        const char* what;
        glm::mat4 model;
        bool outside;
    };
    const Case cases[] = {
        {"straight ahead", Box({0, 0, 20}, {1, 1, 1}), false},
        {"behind the eye", Box({0, 0, -20}, {1, 1, 1}), true},
        {"far to the right", Box({200, 0, 20}, {1, 1, 1}), true},
        {"far above", Box({0, 200, 20}, {1, 1, 1}), true},
        {"beyond the far clip", Box({0, 0, 520}, {1, 1, 1}), true},
        {"straddling the far clip", Box({0, 0, 500}, {4, 4, 4}), false},
        {"a corner inside the right edge", Box({12.0f, 0, 10}, {6, 1, 1}), false},
        {"a long ground plane from behind to ahead", Box({0, -1, 0}, {40, 1, 2000}), false},
        {"around the eye", Box({0, 0, 0}, {10, 10, 10}), false},
        {"closer than the near clip", Box({0, 0, 0.1f}, {0.05f, 0.05f, 0.05f}), true},
        {"a rotated wall whose box reaches into view",
         glm::rotate(Box({-25, 0, 20}, {1, 3, 60}), glm::radians(45.0f), glm::vec3(0, 1, 0)), false},
    };
    for (const Case& c : cases) EXPECT_EQ(SceneRenderer::Outside(CameraClip(), c.model), c.outside) << c.what;
}

TEST(SceneCull, TheShadowBoxSkipsWhatLiesOutsideItOnEverySide) {
    // The light looks straight down onto an 80 m square, 300 m deep.
    const glm::mat4 light = glm::orthoLH_NO(-40.0f, 40.0f, -40.0f, 40.0f, -150.0f, 150.0f) *
                            glm::lookAtLH(glm::vec3(0), glm::vec3(0, -1, 0), glm::vec3(0, 0, 1));
    EXPECT_FALSE(SceneRenderer::Outside(light, Box({10, 0, 10}, {2, 2, 2})));
    EXPECT_FALSE(SceneRenderer::Outside(light, Box({41, 0, 0}, {4, 2, 2}))) << "over the edge";
    EXPECT_TRUE(SceneRenderer::Outside(light, Box({60, 0, 0}, {2, 2, 2})));
    EXPECT_TRUE(SceneRenderer::Outside(light, Box({0, 0, -60}, {2, 2, 2})));
    EXPECT_TRUE(SceneRenderer::Outside(light, Box({0, 200, 0}, {2, 2, 2}))) << "above the box";
}

// The measure that picks the coarse sphere: a ball's radius in pixels of the target. On the view's
// axis it is never below the ball's true projected radius and close above it, whichever way the
// camera stands; through the shadow map's box it is the radius in texels; a ball that reaches the
// eye counts as endless, so it keeps the full mesh.
TEST(SceneCull, PixelRadiusMeasuresABallInPixelsOfTheTarget) {
    constexpr int kHeight = 360;
    const glm::vec3 eye{10, 2, -5}, look = glm::normalize(glm::vec3(1, -0.2f, 2));
    const glm::mat4 clip = CameraClip() * glm::lookAtLH(eye, eye + look, glm::vec3(0, 1, 0));
    const float focal = 1 / std::tan(glm::radians(30.0f)); // clip units per unit of depth
    struct Case {
        const char* what;
        float distance;
        glm::vec3 size;
        float radius;
    };
    const Case cases[] = {
        {"a 2 m ball 20 m ahead", 20, {2, 2, 2}, 1},
        {"the same ball 200 m ahead", 200, {2, 2, 2}, 1},
        {"a flat ball counts its longest axis", 50, {1, 6, 2}, 3},
    };
    for (const Case& c : cases) {
        const glm::mat4 model = Box(eye + look * c.distance, c.size);
        const float truth =
            c.radius / std::sqrt(c.distance * c.distance - c.radius * c.radius) * focal * 0.5f * float(kHeight);
        const float got = SceneRenderer::PixelRadius(clip, model, kHeight);
        EXPECT_GE(got, truth) << c.what;
        EXPECT_LE(got, truth * 1.1f) << c.what;
    }
    EXPECT_TRUE(std::isinf(SceneRenderer::PixelRadius(clip, Box(eye + look * 0.5f, {2, 2, 2}), kHeight)))
        << "around the eye";

    const glm::mat4 light = glm::orthoLH_NO(-40.0f, 40.0f, -40.0f, 40.0f, -150.0f, 150.0f) *
                            glm::lookAtLH(glm::vec3(0), glm::vec3(0, -1, 0), glm::vec3(0, 0, 1));
    EXPECT_NEAR(SceneRenderer::PixelRadius(light, Box({10, 0, 10}, {4, 4, 4}), 512), 2 * 512 / 80.0f, 1e-3f);
}
