// Meshes wholly outside the camera's view or the shadow map's box are skipped; anything that may
// reach the picture, even by a corner, is kept.
#include "platform/sdl/SceneRenderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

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
