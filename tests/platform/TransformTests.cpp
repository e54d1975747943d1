#include "platform/Engine.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace {
void ExpectVec(const glm::vec3& a, const glm::vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
} // namespace

TEST(Transform, EulerConventionAndAxes) {
    // Positive yaw turns forward (+Z) towards right (+X); positive pitch tips forward down;
    // positive roll turns right (+X) up.
    struct Case {
        glm::vec3 euler;
        glm::vec3 forward, right, up;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{0, 90, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{90, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 90}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        GameObject o("o");
        o.transform.SetLocalEulerAngles(c.euler);
        ExpectVec(o.transform.Forward(), c.forward);
        ExpectVec(o.transform.Right(), c.right);
        ExpectVec(o.transform.Up(), c.up);
    }
}

TEST(Transform, EulerRoundTripsInto0To360) {
    const glm::vec3 cases[] = {{10, 20, 30}, {-10, 0, 0}, {0, -90, 0}, {350, 180, 5}, {0, 0, -1.5f}, {45, 45, 45}};
    for (const glm::vec3& e : cases) {
        GameObject o("o");
        o.transform.SetLocalEulerAngles(e);
        const glm::vec3 back = o.transform.LocalEulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        // Same rotation, whatever representation came back.
        const glm::quat a = Transform::Euler(e), b = Transform::Euler(back);
        EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
    }
    GameObject o("o");
    o.transform.SetLocalEulerAngles({0, 0, -1.5f});
    EXPECT_NEAR(o.transform.LocalEulerAngles().z, 358.5f, 1e-3f);
}

TEST(Transform, WorldAndLocalThroughParents) {
    Engine engine({});
    GameObject* parent = engine.CreateObject("parent");
    GameObject* child = parent->CreateChild("child");
    parent->transform.localPosition = {10, 0, 0};
    parent->transform.SetLocalEulerAngles({0, 90, 0});
    parent->transform.localScale = {2, 2, 2};
    child->transform.localPosition = {0, 0, 1};
    ExpectVec(child->transform.Position(), {12, 0, 0});
    ExpectVec(parent->transform.InverseTransformPoint({12, 0, 0}), {0, 0, 1});
    ExpectVec(child->transform.Forward(), {1, 0, 0});
    child->transform.SetPosition({10, 4, 0});
    ExpectVec(child->transform.localPosition, {0, 2, 0});
}

TEST(Transform, LookAtAndRotateAboutOwnAxes) {
    GameObject o("o");
    o.transform.localPosition = {1, 0, 1};
    o.transform.LookAt({1, 0, 11});
    ExpectVec(o.transform.Forward(), {0, 0, 1});
    o.transform.LookAt({-9, 0, 1});
    ExpectVec(o.transform.Forward(), {-1, 0, 0});
    ExpectVec(o.transform.Up(), {0, 1, 0});
    // A yaw of 90 about the own up axis turns forward from -X to +Z.
    o.transform.Rotate({0, 90, 0});
    ExpectVec(o.transform.Forward(), {0, 0, 1});
}
