// The environment map glossy surfaces mirror: its faces lie where the cube texture lookup finds
// them, it shows the sky it was made from, its rougher levels blur it without brightening or
// darkening it, and each scene says what it mirrors.
#include "platform/Scene.h"
#include "platform/sdl/EnvironmentMap.h"
#include "platform/sdl/SceneRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Platform;

namespace {
void ExpectNear(glm::vec3 got, glm::vec3 want, float within, const char* what) {
    EXPECT_NEAR(got.x, want.x, within) << what;
    EXPECT_NEAR(got.y, want.y, within) << what;
    EXPECT_NEAR(got.z, want.z, within) << what;
}

// A dim sky, so no texel is clamped and a level's mean is the sky's mean.
EnvironmentSky DimSky() {
    EnvironmentSky sky;
    sky.horizon = {0.3f, 0.25f, 0.2f};
    sky.zenith = {0.05f, 0.1f, 0.4f};
    sky.ground = {0.1f, 0.3f, 0.05f};
    sky.toSun = glm::normalize(glm::vec3(0.3f, 0.4f, 0.8f));
    sky.sunColor = {0.3f, 0.3f, 0.25f};
    sky.sunSize = 4;
    return sky;
}

// The mean of a level over the sphere, each texel weighted by the solid angle it covers.
glm::vec3 Mean(const EnvironmentMap& map, int level) {
    const int n = map.levels[size_t(level)].size;
    glm::vec3 sum(0);
    float weight = 0;
    for (int face = 0; face < 6; ++face)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const float sc = 2 * (float(i) + 0.5f) / float(n) - 1, tc = 2 * (float(j) + 0.5f) / float(n) - 1;
                const float w = std::pow(1 + sc * sc + tc * tc, -1.5f);
                sum += w * map.Texel(level,
                                     CubeDirection(face, (float(i) + 0.5f) / float(n), (float(j) + 0.5f) / float(n)));
                weight += w;
            }
    return sum / weight;
}
} // namespace

TEST(EnvironmentMap, FacesLieWhereTheCubeLookupFindsThem) {
    // The cube texture's own order and axes: each face's middle, and which way s and t run on it.
    struct Case {
        int face;
        glm::vec3 middle, sGrows, tGrows;
    };
    const Case cases[] = {
        {0, {1, 0, 0}, {0, 0, -1}, {0, -1, 0}}, {1, {-1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {2, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {3, {0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
        {4, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}},  {5, {0, 0, -1}, {-1, 0, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        ExpectNear(CubeDirection(c.face, 0.5f, 0.5f), c.middle, 1e-6f, "middle");
        ExpectNear(CubeDirection(c.face, 1, 0.5f), glm::normalize(c.middle + c.sGrows), 1e-6f, "s");
        ExpectNear(CubeDirection(c.face, 0.5f, 1), glm::normalize(c.middle + c.tGrows), 1e-6f, "t");
        // And back: every place of the face is found again from its direction.
        for (float s : {0.05f, 0.3f, 0.5f, 0.81f, 0.97f})
            for (float t : {0.02f, 0.44f, 0.5f, 0.9f}) {
                float gotS, gotT;
                EXPECT_EQ(CubeFace(CubeDirection(c.face, s, t), &gotS, &gotT), c.face);
                EXPECT_NEAR(gotS, s, 1e-5f);
                EXPECT_NEAR(gotT, t, 1e-5f);
            }
    }
}

TEST(EnvironmentMap, TheSharpestLevelShowsTheSkyItWasMadeFrom) {
    EnvironmentSky sky = DimSky();
    const EnvironmentMap map = EnvironmentMap::Make(sky);
    ASSERT_EQ(map.levels.size(), size_t(EnvironmentMap::kLevels));
    ExpectNear(map.Texel(0, {0, 1, 0}), sky.zenith, 0.02f, "overhead");
    ExpectNear(map.Texel(0, {0, -1, 0}), sky.ground, 0.02f, "below");
    ExpectNear(map.Texel(0, glm::normalize(glm::vec3(-1, 0.02f, -0.3f))),
               SkyColour(sky, glm::normalize(glm::vec3(-1, 0.02f, -0.3f))), 0.04f, "at the horizon, away from the sun");
    EnvironmentSky sunless = sky;
    sunless.sunSize = 0;
    EXPECT_GT(map.Texel(0, sky.toSun).x, SkyColour(sunless, sky.toSun).x + 0.05f) << "the sun";
    // Lamps overhead show only where a scene has them (the lobe reaches a little past a lamp's edge).
    sky.lamps = {1, 0.9f, 0.8f};
    ExpectNear(EnvironmentMap::Make(sky).Texel(0, {0, 1, 0}), sky.lamps, 0.08f, "a lamp overhead");
}

TEST(EnvironmentMap, RougherLevelsSpreadTheSunWithoutChangingTheSkysLight) {
    // The sun in an even grey sky: only the sun can make one level differ from the next.
    EnvironmentSky sky = DimSky();
    sky.horizon = sky.zenith = sky.ground = glm::vec3(0.2f);
    const EnvironmentMap map = EnvironmentMap::Make(sky);
    const glm::vec3 mean = Mean(map, 0);
    float sunPeak = map.Texel(0, sky.toSun).x;
    EXPECT_GT(sunPeak, 0.27f) << "the sharpest level shows the sun";
    for (int level = 1; level < EnvironmentMap::kLevels; ++level) {
        ExpectNear(Mean(map, level), mean, 0.005f, "a level's mean");
        const float peak = map.Texel(level, sky.toSun).x;
        EXPECT_LE(peak, sunPeak) << "level " << level << " spreads the sun no wider than the one before";
        sunPeak = peak;
    }
    EXPECT_LT(map.Texel(1, sky.toSun).x, map.Texel(0, sky.toSun).x - 0.05f) << "the first blur spreads the sun";
    EXPECT_LT(sunPeak, 0.21f) << "the roughest level spreads the small sun into the sky round it";
    // Far from the sun and the horizon the blurred levels still show the sky there.
    const EnvironmentMap day = EnvironmentMap::Make(DimSky());
    ExpectNear(day.Texel(2, {0, 1, 0}), day.Texel(0, {0, 1, 0}), 0.06f, "overhead, blurred");
    ExpectNear(day.Texel(2, {0, -1, 0}), day.Texel(0, {0, -1, 0}), 0.02f, "below, blurred");
}

TEST(EnvironmentMap, EachSceneMirrorsItsOwnSky) {
    Scene scene("Sky", 0);
    auto cameraObject = std::make_unique<GameObject>("Camera");
    auto* camera = cameraObject->AddComponent<Camera>();
    scene.AddRoot(std::move(cameraObject));
    auto sunObject = std::make_unique<GameObject>("Sun");
    sunObject->transform.SetLocalEulerAngles({30, 0, 0});
    auto* light = sunObject->AddComponent<Light>();
    light->sunSize = 3;
    scene.AddRoot(std::move(sunObject));

    // A race by day: the drawn sky's gradient and its sun, the ground at half the horizon's colour.
    camera->background = {0.6f, 0.7f, 0.9f, 1};
    camera->skyColor = {0.2f, 0.4f, 0.8f, 1};
    EnvironmentSky sky = SceneRenderer::EnvironmentOf(*camera, scene);
    ExpectNear(sky.horizon, {0.6f, 0.7f, 0.9f}, 1e-6f, "horizon");
    ExpectNear(sky.zenith, {0.2f, 0.4f, 0.8f}, 1e-6f, "zenith");
    ExpectNear(sky.ground, {0.3f, 0.35f, 0.45f}, 1e-6f, "ground");
    EXPECT_EQ(sky.sunSize, 3);
    EXPECT_GT(sky.toSun.y, 0.4f) << "the light shines down, so the sun is up";
    EXPECT_EQ(sky.lamps, glm::vec3(0));

    // A garage: no sky drawn, so no sun; its own colours and lamps.
    camera->skyColor = {0, 0, 0, 0};
    camera->reflectionHorizon = {0.2f, 0.2f, 0.3f, 1};
    camera->reflectionGround = {0.1f, 0.1f, 0.1f, 1};
    camera->reflectionLamps = {1, 1, 0.9f, 1};
    sky = SceneRenderer::EnvironmentOf(*camera, scene);
    ExpectNear(sky.horizon, {0.2f, 0.2f, 0.3f}, 1e-6f, "garage horizon");
    ExpectNear(sky.zenith, sky.horizon, 1e-6f, "garage zenith without one of its own");
    ExpectNear(sky.ground, {0.1f, 0.1f, 0.1f}, 1e-6f, "garage floor");
    ExpectNear(sky.lamps, {1, 1, 0.9f}, 1e-6f, "garage lamps");
    EXPECT_EQ(sky.sunSize, 0);
    camera->reflectionZenith = {0.05f, 0.05f, 0.06f, 1};
    ExpectNear(SceneRenderer::EnvironmentOf(*camera, scene).zenith, {0.05f, 0.05f, 0.06f}, 1e-6f, "garage ceiling");
}
