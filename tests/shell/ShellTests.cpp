// The app shell: frame rate, the two advertisements over the local stand-in, the camera height lock
// and the range annotation.
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Ui.h"
#include "platform/headless/LocalAds.h"
#include "shell/AdSettings.h"
#include "shell/BannerAdtop.h"
#include "shell/CustomLockCameraY.h"
#include "shell/Framerate.h"
#include "shell/FullAdScript.h"
#include "shell/MinMaxSliderAttribute.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace {

// Counted in the time the frames pass to the engine: at 60 frames a second the load takes 30
// frames.
constexpr float kLoadSeconds = 0.5f;

// GoogleTest builds a new fixture for each test, so no ad, scene or time scale carries over from
// one to the next.
struct ShellTest : ::testing::Test {
    ShellTest() {
        engine.SetAds(std::make_unique<LocalAdService>(kLoadSeconds));
        auto settings = std::make_shared<AdSettings>();
        settings->bannerAdUnitId = "test-banner";
        settings->interstitialAdUnitId = "test-interstitial";
        // Registered before a test adds its ad components, so the unit ids are there when they
        // make their requests. A test that needs other settings adds its own under the same name.
        engine.resources().Add(AdSettings::kAssetName, settings);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.RunFrame(1.0 / 60.0);
    }
    // 0.5 * 60 + 2 gives 32 frames: 30 for the load and two to spare for the request to start and
    // its result to arrive.
    void WaitForLoad() { Frames(int(kLoadSeconds * 60) + 2); }
    GameObject* Find(const std::string& path) { return engine.ActiveScene().Find(path); }
    // A missing object counts as not shown, so a false result covers both an ad that was never
    // built and one that is hidden.
    bool Shown(const std::string& path) {
        GameObject* o = Find(path);
        return o && o->ActiveInHierarchy();
    }
    Engine engine{EngineConfig{}};
};

TEST_F(ShellTest, FramerateAsksForSixtyFramesWhenCreated) {
    // Without this check a default of 60 would let the test pass even if the component did
    // nothing.
    ASSERT_NE(engine.platform().targetFrameRate, 60);
    engine.CreateObject("Rate")->AddComponent<Framerate>();
    EXPECT_EQ(engine.platform().targetFrameRate, 60) << "before any frame ran";
}

TEST_F(ShellTest, InterstitialShownWhilePausedRunsTheGameAtOnceAndClosingKeepsItRunning) {
    auto* ads = engine.CreateObject("Ads")->AddComponent<FullAdScript>();
    // The request is made by the end of this first frame, so the wait that follows covers the
    // whole load.
    Frames(1);
    WaitForLoad();
    ASSERT_TRUE(ads->interstitial && ads->interstitial->IsLoaded());

    engine.time().timeScale = 0; // the pause page
    ads->showInterstitialAd();
    EXPECT_EQ(engine.time().timeScale, 1) << "at once, not on a later frame";
    EXPECT_TRUE(Shown("Ad Interstitial/Page"));

    // Paused again, so that the 1 expected below can come only from closing the ad and not from
    // the earlier show.
    engine.time().timeScale = 0;
    // The click names its widget by path, so no screen position is involved. The pointer test
    // below covers the hit itself.
    engine.input().Push({InputEvent::Kind::WidgetClick, 0, 0, 0, "Ad Interstitial/Page/Close", ""});
    Frames(1);
    EXPECT_EQ(engine.time().timeScale, 1) << "the closed event sets it again";
    EXPECT_FALSE(Shown("Ad Interstitial/Page"));

    // The scale staying at 0 shows that a call which shows no ad leaves time alone. If it ran the
    // game anyway, the pause page would stand over a moving race.
    engine.time().timeScale = 0;
    ads->showInterstitialAd();
    EXPECT_EQ(engine.time().timeScale, 0) << "an interstitial shows once; no new one was requested";
}

TEST_F(ShellTest, ShownInterstitialTakesThePointerUntilItsCloseButtonIsHit) {
    GameObject* game = engine.CreateObject("Game");
    game->AddComponent<Canvas>();
    game->AddComponent<RectTransform>();
    GameObject* under = engine.CreateObject("Under", game);
    auto* rt = under->AddComponent<RectTransform>();
    // Anchors from 0 to 1 with no extra size stretch the button over its whole parent, so a tap
    // anywhere on the canvas hits it unless something lies on top.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    under->AddComponent<Image>();
    int gameClicks = 0;
    under->AddComponent<Button>()->onClick.AddListener([&] { ++gameClicks; });
    auto* ads = engine.CreateObject("Ads")->AddComponent<FullAdScript>();
    Frames(1);
    WaitForLoad();
    ads->showInterstitialAd();

    // Press and release are both queued before the one frame, so a tap is complete when the call
    // returns.
    auto tap = [&](float x, float y) {
        for (auto kind : {InputEvent::Kind::PointerDown, InputEvent::Kind::PointerUp}) {
            InputEvent e;
            e.kind = kind;
            e.x = x;
            e.y = y;
            engine.input().Push(e);
        }
        Frames(1);
    };
    tap(640, 360);
    EXPECT_EQ(gameClicks, 0) << "the ad covers the game";
    ASSERT_TRUE(Shown("Ad Interstitial/Page"));
    // Read after the tap above has run a frame with the ad open, so the layout has placed the
    // button. It is a copy, so it stays usable once the ad is gone.
    const Rect close = Find("Ad Interstitial/Page/Close")->GetComponent<RectTransform>()->screenRect;
    tap(close.x + close.w / 2, close.y + close.h / 2);
    EXPECT_FALSE(Shown("Ad Interstitial/Page"));
    // The same point as the first tap. The click counted now proves that the ad blocked the first
    // one, and that it did not simply miss the button.
    tap(640, 360);
    EXPECT_EQ(gameClicks, 1) << "the game has the pointer back";
}

TEST_F(ShellTest, ShowingBeforeTheAdLoadedDoesNothing) {
    auto* ads = engine.CreateObject("Ads")->AddComponent<FullAdScript>();
    Frames(1);
    ASSERT_TRUE(ads->interstitial);
    // One frame is 1/60 s, well short of the half second the load takes.
    ASSERT_FALSE(ads->interstitial->IsLoaded());
    engine.time().timeScale = 0;
    ads->showInterstitialAd();
    EXPECT_EQ(engine.time().timeScale, 0);
    // A frame runs before the check so that a show put off to the next frame would be noticed too.
    Frames(1);
    EXPECT_FALSE(Shown("Ad Interstitial/Page"));
    // The ad still loads in real time while the game is paused, and can be shown afterwards.
    WaitForLoad();
    ads->showInterstitialAd();
    EXPECT_EQ(engine.time().timeScale, 1);
}

TEST_F(ShellTest, AnAdWithoutUnitIdNeverLoads) {
    // Takes the place of the fixture's settings before the components exist. Neither unit id is
    // set on this one.
    engine.resources().Add(AdSettings::kAssetName, std::make_shared<AdSettings>());
    // Starts before the components are made, so that a message logged while they start up is
    // caught.
    LogCapture log;
    auto* ads = engine.CreateObject("Ads")->AddComponent<FullAdScript>();
    engine.CreateObject("Banner")->AddComponent<BannerAdtop>();
    Frames(1);
    // Waits as long as an ad with an id needs, so a missing ad means it was refused and not merely
    // late.
    WaitForLoad();
    EXPECT_FALSE(ads->interstitial->IsLoaded());
    EXPECT_FALSE(Shown("Ad Banner/Strip"));
    EXPECT_TRUE(log.Contains("no ad unit id"));
}

TEST_F(ShellTest, BannerAppearsAtTheTopOnceLoadedAndGoesWhenDestroyed) {
    auto* banner = engine.CreateObject("Banner")->AddComponent<BannerAdtop>();
    Frames(1);
    EXPECT_FALSE(Shown("Ad Banner/Strip"));
    WaitForLoad();
    ASSERT_TRUE(Shown("Ad Banner/Strip"));
    auto* rt = Find("Ad Banner/Strip")->GetComponent<RectTransform>();
    EXPECT_EQ(rt->anchorMin, glm::vec2(0, 0)) << "top edge, full width (canvas y grows downwards)";
    EXPECT_EQ(rt->anchorMax, glm::vec2(1, 0));

    banner->DestroyBannerAD();
    banner->DestroyBannerAD(); // a second time is harmless
    // After this frame the ad's root object itself must be gone, which is more than its strip
    // being hidden.
    Frames(1);
    EXPECT_EQ(Find("Ad Banner"), nullptr);
}

TEST_F(ShellTest, EachSceneLoadMakesOneRequestAndTheOldAdsGoWithTheirScene) {
    engine.SetSceneNames({"Menu"});
    // The builder runs for each load and hands its root over to the scene, so a reload gets new
    // components that make their own requests.
    engine.SetSceneBuilder([](Scene& scene) {
        auto root = std::make_unique<GameObject>("Ads");
        root->AddComponent<FullAdScript>();
        root->AddComponent<BannerAdtop>();
        scene.AddRoot(std::move(root));
        return true;
    });
    ASSERT_TRUE(engine.LoadFirstScene(0));
    // The first pass checks the scene from LoadFirstScene, the next two check reloads. The reload
    // asked for at the end of the last pass never happens, since no frame follows it.
    for (int load = 0; load < 3; ++load) {
        // On a reload pass this frame still runs the old scene and ends with the switch. The new
        // ads therefore start within WaitForLoad, which is where its two spare frames are needed.
        Frames(1);
        WaitForLoad();
        // An ad left over from the previous scene would raise a count to 2, and a request that was
        // not made would leave it at 0.
        int interstitials = 0, banners = 0;
        for (const auto& r : engine.ActiveScene().Roots()) {
            interstitials += r->name == "Ad Interstitial";
            banners += r->name == "Ad Banner";
        }
        EXPECT_EQ(interstitials, 1) << "load " << load;
        EXPECT_EQ(banners, 1) << "load " << load;
        EXPECT_TRUE(Shown("Ad Banner/Strip"));
        // Looked up anew on each pass, because the component of the previous scene is destroyed
        // with it.
        auto* ads = engine.FindComponent<FullAdScript>();
        ASSERT_TRUE(ads && ads->interstitial && ads->interstitial->IsLoaded());
        engine.LoadScene(0); // the reload takes effect at the end of the next frame
    }
}

// A camera following a target that climbs and turns, with and without the lock.
TEST(CameraLock, HeldAtHeightTenKeepsHorizontalPositionAndOrientation) {
    Engine engine{EngineConfig{}};
    GameObject* target = engine.CreateObject("Target");
    GameObject* free = engine.CreateObject("Free");
    GameObject* locked = engine.CreateObject("Locked");
    // Both rigs get the same settings, so the free one supplies the expected values for the locked
    // one. The noise is not zero, or the check that it is left alone would prove nothing.
    for (GameObject* cam : {free, locked}) {
        auto* v = cam->AddComponent<VirtualCamera>();
        v->follow = target;
        v->lookAt = target;
        v->followOffset = {1, 3, -6};
        v->noiseAmplitude = 0.2f;
    }
    auto* lock = locked->AddComponent<CustomLockCameraY>();
    ASSERT_EQ(lock->m_YPosition, 10);

    for (int frame = 0; frame < 30; ++frame) {
        // The target climbs from 0 to 23.2 over the 30 frames, so the lock has to hold the camera
        // from below as well as from above.
        target->transform.SetLocalPosition({0.5f * frame, 0.8f * frame, 2.0f * frame});
        target->transform.SetLocalEulerAngles({0, 3.0f * frame, 0});
        engine.RunFrame(1.0 / 60.0);
        const CameraState& f = free->GetComponent<VirtualCamera>()->State();
        const CameraState& l = locked->GetComponent<VirtualCamera>()->State();
        EXPECT_FLOAT_EQ(l.rawPosition.y, 10);
        EXPECT_FLOAT_EQ(l.rawPosition.x, f.rawPosition.x);
        EXPECT_FLOAT_EQ(l.rawPosition.z, f.rawPosition.z);
        // The aim stage ran before the lock: orientation is the rig's, not re-aimed from height 10.
        EXPECT_NEAR(glm::dot(l.rawOrientation, f.rawOrientation), 1.0f, 1e-6f);
        EXPECT_EQ(l.positionCorrection, f.positionCorrection) << "noise is left alone";
        // The lock fixes only the raw position. The noise correction is added afterwards, so the
        // camera may still shake around height 10.
        EXPECT_NEAR(locked->transform.Position().y, 10 + l.positionCorrection.y, 1e-4f);
    }
}

// Records the stages the rig calls an extension with.
class StageProbe final : public CameraExtension {
    VELOTRIX_COMPONENT(StageProbe)
public:
    // Both lists grow by one entry per call, so an entry of rawAtCall belongs to the stage at the
    // same index.
    std::vector<int> stages;
    std::vector<glm::vec3> rawAtCall;
    void PostPipelineStageCallback(VirtualCamera&, CameraStage stage, CameraState& s, float) override {
        stages.push_back(int(stage));
        rawAtCall.push_back(s.rawPosition);
    }
};

TEST(CameraLock, RigCallsExtensionsAfterEachStageEveryFrameAndTheLockOnlyAtFinalize) {
    Engine engine{EngineConfig{}};
    GameObject* cam = engine.CreateObject("Cam");
    // The start height of 2 differs from the lock's 10, and with no follow target nothing else
    // moves the camera, so a change of height can only come from the lock.
    cam->transform.SetLocalPosition({4, 2, 1});
    cam->AddComponent<VirtualCamera>();
    auto* lock = cam->AddComponent<CustomLockCameraY>();
    // Extensions are called in the order they were added. If the probe came first, it would still
    // see height 2 at finalize.
    auto* probe = cam->AddComponent<StageProbe>(); // after the lock: sees what the lock left
    engine.RunFrame(1.0 / 60.0);
    engine.RunFrame(1.0 / 60.0);
    // Two frames of four stages each. Indexes 0 to 3 are the first frame, with 2 the noise stage
    // and 3 finalize, so the heights below are read before any earlier lock could have moved the
    // camera.
    EXPECT_EQ(probe->stages, (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3}));
    EXPECT_EQ(probe->rawAtCall[2].y, 2) << "body, aim and noise keep the height";
    EXPECT_EQ(probe->rawAtCall[3].y, 10) << "finalize replaces it";

    lock->enabled = false;
    probe->stages.clear();
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(probe->stages.size(), 4u) << "a disabled extension is skipped, the others still called";
}

// Moves its object forward in every physics step, as a car does.
class StepMover final : public Component {
    VELOTRIX_COMPONENT(StepMover)
public:
    // One unit per physics step makes the gap between two steps easy to see in the camera's z.
    void FixedUpdate() override { transform().SetLocalPosition(transform().LocalPosition() + glm::vec3(0, 0, 1)); }
};

TEST(CameraRig, FollowsTheTargetWhereItIsDrawnBetweenPhysicsSteps) {
    Engine engine{EngineConfig{}};
    GameObject* car = engine.CreateObject("Car");
    car->AddComponent<StepMover>();
    auto* cam = engine.CreateObject("Cam")->AddComponent<VirtualCamera>();
    cam->follow = car;
    cam->followOffset = {0, 2, -6};
    int blended = 0;
    for (int frame = 0; frame < 20; ++frame) {
        engine.RunFrame(1.0 / 60.0);
        const Transform& t = car->transform;
        const float blend = engine.time().blend;
        // Between steps the car is drawn part of the way from its previous position to its current
        // one. With z going from 4 to 5 and a blend of 0.25 it is drawn at 4.25, and the camera
        // belongs at -1.75. The local position serves as the world position because the car has no
        // parent.
        const glm::vec3 drawn =
            t.movedInLastStep ? glm::mix(t.previousPosition, t.LocalPosition(), blend) : t.LocalPosition();
        EXPECT_NEAR(cam->State().rawPosition.z, drawn.z - 6, 1e-4f) << "frame " << frame;
        if (t.movedInLastStep && blend < 0.99f) ++blended;
    }
    // If each frame fell exactly on a step, a camera following the unblended position would pass
    // the loop above as well.
    EXPECT_GT(blended, 0) << "some frames fall between two steps";
}

TEST(MinMaxSlider, ReportsAnnotatedPairsOutsideTheirRange) {
    // The names passed to Field are the ones that Attach refers to and that appear in the error
    // paths, so they must agree with the strings below.
    struct Level {
        glm::vec2 limits{0, 100};
        glm::vec2 free{-5000, 5000}; // not annotated
        void Fields(FieldVisitor& v) {
            Field(v, "limits", limits);
            Field(v, "free", free);
        }
    };
    struct Table {
        std::vector<Level> levels;
        void Fields(FieldVisitor& v) { Field(v, "levels", levels); }
    };
    // The range is tied to the type and field name, not to one object, so it holds for each Level
    // that Check reaches through the table's list.
    RangeAnnotations::Attach<Level>("limits", MinMaxSliderAttribute(0, 10000));
    Table t;
    // In order: inside the range, one above the maximum, exactly on both bounds, and one below the
    // minimum. Only the second and the fourth may be reported.
    t.levels = {Level{{0, 100}}, Level{{100, 10001}}, Level{{0, 10000}}, Level{{-1, 5}}};
    std::vector<ContentError> errors;
    RangeAnnotations::Check(t, "assets/Table.json", "", errors);
    // An ASSERT, since the lines below index both errors and must not run with fewer.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].field, "levels[1].limits");
    EXPECT_EQ(errors[1].field, "levels[3].limits");
    EXPECT_EQ(errors[0].file, "assets/Table.json");
    EXPECT_NE(errors[0].reason.find("0 to 10000"), std::string::npos) << errors[0].reason;

    const MinMaxSliderAttribute angles(-180, 180);
    EXPECT_TRUE(angles.Contains({-180, 180}));
    EXPECT_FALSE(angles.Contains({-180.5f, 0}));
    // Each ordered comparison with NaN is false, so a check written as "below the minimum or above
    // the maximum" would let it through. The pair has to be proved inside instead.
    EXPECT_FALSE(angles.Contains({0, std::numeric_limits<float>::quiet_NaN()}));
}

} // namespace
