#include "platform/Physics.h"
#include "platform/Scene.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace {
// A box collider on a new root object of the scene.
BoxCollider* AddBox(Scene& scene, const char* name, glm::vec3 position, glm::vec3 size, glm::vec3 euler = {},
                    glm::vec3 scale = glm::vec3(1.0f)) {
    auto o = std::make_unique<GameObject>(name);
    o->transform.SetLocalPosition(position);
    o->transform.SetLocalRotation(Transform::Euler(euler));
    o->transform.localScale = scale;
    auto* box = o->AddComponent<BoxCollider>();
    box->size = size;
    scene.AddRoot(std::move(o));
    return box;
}
} // namespace

TEST(RaycastDown, HitsTheNearestTopFaceBelow) {
    Scene scene("Test", 0);
    BoxCollider* ground = AddBox(scene, "Ground", {0, -0.5f, 0}, {100, 1, 100});
    BoxCollider* ramp = AddBox(scene, "Ramp", {3, 1, 0}, {2, 2, 2});
    BoxCollider* inactive = AddBox(scene, "Hidden", {0, 5, 0}, {4, 1, 4});
    inactive->gameObject().SetActive(false);
    BoxCollider* disabled = AddBox(scene, "Disabled", {0, 4, 0}, {4, 1, 4});
    disabled->enabled = false;
    // Tipped 90° about Z and stretched: its local X (4 units after scale) now stands vertically.
    BoxCollider* post = AddBox(scene, "Post", {-5, 0, 0}, {1, 0.5f, 0.5f}, {0, 0, 90}, {4, 1, 1});
    post->center = {0.25f, 0, 0};

    auto hit = Physics::RaycastDown(scene, {0, 10, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, ground); // the inactive and the disabled box are ignored
    EXPECT_NEAR(hit->point.y, 0.0f, 1e-5f);
    EXPECT_NEAR(hit->distance, 10.0f, 1e-5f);

    hit = Physics::RaycastDown(scene, {3.5f, 10, 0.5f});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, ramp);
    EXPECT_NEAR(hit->point.y, 2.0f, 1e-5f);
    EXPECT_EQ(hit->point.x, 3.5f);

    hit = Physics::RaycastDown(scene, {-5, 10, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, post);
    EXPECT_NEAR(hit->point.y, 3.0f, 1e-4f); // centre 0.25·4 = 1 up, half height 0.5·4 = 2

    EXPECT_FALSE(Physics::RaycastDown(scene, {200, 10, 0}));     // beside everything
    EXPECT_FALSE(Physics::RaycastDown(scene, {0, 10, 0}, 9.5f)); // ground too far
    EXPECT_FALSE(Physics::RaycastDown(scene, {50.1f, 10, 0}));   // just past the ground's edge
    hit = Physics::RaycastDown(scene, {3, 1.5f, 0});             // starts inside the ramp
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, ground);
}
