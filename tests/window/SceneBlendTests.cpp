// Moving objects are drawn between their last two physics poses.
#include "platform/GameObject.h"
#include "platform/sdl/SceneRenderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

using namespace Platform;

TEST(SceneBlend, AnObjectMovedByTheLastStepIsDrawnBetweenItsTwoPoses) {
    GameObject car("Car");
    car.transform.previousPosition = {0, 0, 10};
    car.transform.SetLocalPosition({0, 0, 12});
    car.transform.previousRotation = Transform::Euler({0, 0, 0});
    car.transform.SetLocalRotation(Transform::Euler({0, 90, 0}));
    car.transform.localScale = {2, 2, 2};
    car.transform.movedInLastStep = true;
    const glm::mat4 m = SceneRenderer::BlendedLocal(car, 0.25f);
    EXPECT_NEAR(m[3].z, 10.5f, 1e-5f);
    // A quarter of the way through the 90-degree turn, at twice the size.
    const glm::vec3 forward = glm::vec3(m * glm::vec4(0, 0, 1, 0));
    EXPECT_NEAR(glm::length(forward), 2.0f, 1e-5f);
    EXPECT_NEAR(glm::degrees(std::atan2(forward.x, forward.z)), 22.5f, 1e-3f);
}

TEST(SceneBlend, AnObjectTheStepDidNotMoveIsDrawnWhereItIs) {
    GameObject marker("Marker");
    marker.transform.previousPosition = {0, 0, 0}; // a stale pose from before it was placed
    marker.transform.SetLocalPosition({5, 1, 3});
    marker.transform.movedInLastStep = false;
    const glm::mat4 m = SceneRenderer::BlendedLocal(marker, 0.5f);
    EXPECT_EQ(glm::vec3(m[3]), glm::vec3(5, 1, 3));
}
