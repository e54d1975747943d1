#include "platform/Engine.h"

#include <glm/gtc/matrix_transform.hpp>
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
    parent->transform.SetLocalPosition({10, 0, 0});
    parent->transform.SetLocalEulerAngles({0, 90, 0});
    parent->transform.localScale = {2, 2, 2};
    child->transform.SetLocalPosition({0, 0, 1});
    ExpectVec(child->transform.Position(), {12, 0, 0});
    ExpectVec(parent->transform.InverseTransformPoint({12, 0, 0}), {0, 0, 1});
    ExpectVec(child->transform.Forward(), {1, 0, 0});
    child->transform.SetPosition({10, 4, 0});
    ExpectVec(child->transform.LocalPosition(), {0, 2, 0});
}

TEST(Transform, LookAtAndRotateAboutOwnAxes) {
    GameObject o("o");
    o.transform.SetLocalPosition({1, 0, 1});
    o.transform.LookAt({1, 0, 11});
    ExpectVec(o.transform.Forward(), {0, 0, 1});
    o.transform.LookAt({-9, 0, 1});
    ExpectVec(o.transform.Forward(), {-1, 0, 0});
    ExpectVec(o.transform.Up(), {0, 1, 0});
    // A yaw of 90 about the own up axis turns forward from -X to +Z.
    o.transform.Rotate({0, 90, 0});
    ExpectVec(o.transform.Forward(), {0, 0, 1});
}

// World rotations skip unturned ancestors and walk the chain once; the result must still be the
// product of every local rotation from the top down, for shallow, mixed and very deep chains.
TEST(Transform, WorldRotationIsTheProductOfTheChain) {
    Engine engine({});
    struct Case {
        const char* name;
        int depth;
        int turnEvery; // 0: no ancestor turned
    };
    const Case cases[] = {
        {"unturned", 6, 0}, {"every second turned", 7, 2}, {"all turned", 5, 1}, {"deeper than the walk keeps", 40, 1}};
    for (const Case& c : cases) {
        GameObject* top = engine.CreateObject(c.name);
        GameObject* o = top;
        glm::quat expected(1, 0, 0, 0);
        for (int i = 0; i < c.depth; ++i) {
            if (c.turnEvery && i % c.turnEvery == 0) o->transform.SetLocalEulerAngles({3.0f * i, 5.0f + i, 1.0f});
            expected = expected * o->transform.LocalRotation();
            o = o->CreateChild("link");
        }
        o->transform.SetLocalEulerAngles({0, 0, 30});
        expected = expected * o->transform.LocalRotation();
        const glm::quat got = o->transform.Rotation();
        EXPECT_NEAR(std::abs(glm::dot(got, expected)), 1.0f, 1e-5f) << c.name;
        EXPECT_EQ(o->transform.ParentIsUnturned(), c.turnEvery == 0) << c.name;
        // Setting the world rotation back gives the local one that produced it.
        const glm::quat local = o->transform.LocalRotation();
        o->transform.SetRotation(got);
        EXPECT_NEAR(std::abs(glm::dot(o->transform.LocalRotation(), local)), 1.0f, 1e-5f) << c.name;
    }
}

// Euler turns leave out axes turned by 0; a single-axis turn must equal the full three-axis product.
TEST(Transform, EulerWithUnturnedAxesMatchesTheFullProduct) {
    const glm::vec3 cases[] = {{30, 0, 0},  {0, -45, 0}, {0, 0, 12.5f}, {10, 20, 0},
                               {0, 20, 30}, {10, 0, 30}, {0, 0, 0}};
    for (const glm::vec3& e : cases) {
        const glm::vec3 r = glm::radians(e);
        const glm::quat full = glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
                               glm::angleAxis(r.z, glm::vec3(0, 0, 1));
        const glm::quat got = Transform::Euler(e);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(got[i] + 0.0f, full[i] + 0.0f) << e.x << "," << e.y << "," << e.z;
    }
}

// The local matrix is built from its parts directly; it must equal translate * rotate * scale.
TEST(Transform, LocalToWorldEqualsTranslateRotateScale) {
    const struct {
        glm::vec3 position, euler, scale;
    } cases[] = {{{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
                 {{1, -2, 3}, {10, 20, 30}, {2, 0.5f, 1}},
                 {{-4, 0, 9}, {0, 180, 0}, {1, 1, -1}}};
    for (const auto& c : cases) {
        GameObject o("o");
        o.transform.SetLocalPosition(c.position);
        o.transform.SetLocalEulerAngles(c.euler);
        o.transform.localScale = c.scale;
        const glm::mat4 expected = glm::translate(glm::mat4(1.0f), c.position) *
                                   glm::mat4_cast(o.transform.LocalRotation()) * glm::scale(glm::mat4(1.0f), c.scale);
        const glm::mat4 got = o.transform.LocalToWorld();
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row) EXPECT_FLOAT_EQ(got[col][row] + 0.0f, expected[col][row] + 0.0f);
    }
}
