#include "platform/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Platform;

namespace {
std::vector<std::string> g_log;

// Records every step it gets, named by its object.
class Probe final : public Component {
    VELOTRIX_COMPONENT(Probe)
public:
    std::function<void(Probe&)> onUpdate;
    void Awake() override { g_log.push_back(gameObject().name + ".Awake"); }
    void Start() override { g_log.push_back(gameObject().name + ".Start"); }
    void Update() override {
        g_log.push_back(gameObject().name + ".Update");
        if (onUpdate) onUpdate(*this);
    }
    void FixedUpdate() override { g_log.push_back(gameObject().name + ".Fixed"); }
    void OnDestroy() override { g_log.push_back(gameObject().name + ".Destroy"); }
};

struct LifecycleTest : ::testing::Test {
    void SetUp() override { g_log.clear(); }
    Engine engine{EngineConfig{}};
    void Frame() { engine.RunFrame(1.0 / 60.0); }
};
} // namespace

TEST_F(LifecycleTest, StartRunsBeforeTheFirstUpdateAndPhysicsStep) {
    engine.CreateObject("a")->AddComponent<Probe>();
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.Awake"}));
    engine.RunFrame(0.02);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.Awake", "a.Start", "a.Fixed", "a.Update"}));
}

TEST_F(LifecycleTest, ObjectCreatedDuringUpdateStartsNextFrame) {
    auto* spawner = engine.CreateObject("spawner")->AddComponent<Probe>();
    spawner->onUpdate = [this](Probe&) {
        if (engine.time().frameCount == 1) engine.CreateObject("late")->AddComponent<Probe>();
    };
    Frame();
    Frame();
    const std::vector<std::string> expected{"spawner.Awake", "spawner.Start", "spawner.Update", "late.Awake",
                                            "late.Start", "spawner.Update", "late.Update"};
    // Frame 2 may also carry physics steps; keep only the per-frame steps for the comparison.
    std::vector<std::string> got;
    for (auto& s : g_log)
        if (s.find(".Fixed") == std::string::npos) got.push_back(s);
    EXPECT_EQ(got, expected);
}

TEST_F(LifecycleTest, InactiveObjectsGetNoStepsUntilShown) {
    GameObject* parent = engine.CreateObject("parent");
    parent->SetActive(false);
    parent->CreateChild("child")->AddComponent<Probe>();
    Frame();
    EXPECT_TRUE(g_log.empty());
    parent->SetActive(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"child.Awake"}));
    Frame();
    EXPECT_EQ(g_log.back(), "child.Update");
}

TEST_F(LifecycleTest, DestroyDuringTheWalkIsDeferredAndDoesNotBreakIt) {
    GameObject* a = engine.CreateObject("a");
    GameObject* b = engine.CreateObject("b");
    GameObject* c = engine.CreateObject("c");
    a->AddComponent<Probe>()->onUpdate = [&](Probe&) {
        engine.Destroy(b);
        engine.Destroy(a);
    };
    b->AddComponent<Probe>();
    c->AddComponent<Probe>();
    Ref<GameObject> refB(b);
    g_log.clear();
    Frame();
    // b was marked during the walk: it is skipped, c still runs, and both go at the end of the frame.
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), "c.Update"), g_log.end());
    EXPECT_EQ(std::find(g_log.begin(), g_log.end(), "b.Update"), g_log.end());
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), "b.Destroy"), g_log.end());
    EXPECT_FALSE(refB);
    EXPECT_EQ(engine.ActiveScene().Roots().size(), 1u);
}

TEST_F(LifecycleTest, SceneSwitchTakesEffectAtTheEndOfTheFrame) {
    engine.SetSceneNames({"Garage", "Race"});
    engine.SetSceneBuilder([](Scene& s) {
        auto o = std::make_unique<GameObject>(s.Name() + "Root");
        o->AddComponent<Probe>();
        s.AddRoot(std::move(o));
        return true;
    });
    ASSERT_TRUE(engine.LoadFirstScene(0));
    auto* probe = engine.FindComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    probe->onUpdate = [this](Probe&) { engine.LoadScene("Race"); };
    g_log.clear();
    Frame();
    EXPECT_EQ(engine.ActiveScene().Name(), "Race");
    EXPECT_EQ(engine.ActiveScene().BuildIndex(), 1);
    EXPECT_EQ(g_log.back(), "RaceRoot.Awake");
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), "GarageRoot.Destroy"), g_log.end());
}

namespace {
class Holder final : public Component {
    VELOTRIX_COMPONENT(Holder)
public:
    Ref<GameObject> inside;
    Ref<Holder> self;
    Ref<GameObject> outside;
    std::vector<Ref<GameObject>> list;
    void Fields(FieldVisitor& v) override {
        Field(v, "inside", inside);
        Field(v, "self", self);
        Field(v, "outside", outside);
        Field(v, "list", list);
    }
};
} // namespace

TEST_F(LifecycleTest, InstantiateRemapsReferencesInsideTheCopy) {
    GameObject* other = engine.CreateObject("other");
    GameObject* tpl = engine.CreateObject("car");
    GameObject* body = tpl->CreateChild("body");
    GameObject* wheel = body->CreateChild("wheel");
    auto* h = tpl->AddComponent<Holder>();
    h->inside = body;
    h->self = h;
    h->outside = other;
    h->list = {wheel, other};

    GameObject* copy = engine.Instantiate(*tpl);
    auto* hc = copy->GetComponent<Holder>();
    ASSERT_NE(hc, nullptr);
    EXPECT_EQ(hc->inside.Get(), copy->Find("body"));
    EXPECT_EQ(hc->self.Get(), hc);
    EXPECT_EQ(hc->outside.Get(), other);
    EXPECT_EQ(hc->list[0].Get(), copy->Find("body/wheel"));
    EXPECT_EQ(hc->list[1].Get(), other);
    EXPECT_NE(copy->Find("body"), body);
}

namespace {
Routine CountFrames(int* counter) {
    for (;;) {
        ++*counter;
        co_await NextFrame{};
    }
}
Routine Wait(float seconds, bool* done) {
    co_await WaitSeconds{seconds};
    *done = true;
}
Routine Outer(std::vector<std::string>* steps) {
    steps->push_back("outer begins");
    co_await [](std::vector<std::string>* s) -> Routine {
        s->push_back("inner begins");
        co_await NextFrame{};
        s->push_back("inner ends");
    }(steps);
    steps->push_back("outer ends");
}
} // namespace

TEST_F(LifecycleTest, RoutineFirstSegmentRunsAtOnceThenOncePerFrame) {
    auto* p = engine.CreateObject("r")->AddComponent<Probe>();
    int frames = 0;
    p->StartRoutine(CountFrames(&frames));
    EXPECT_EQ(frames, 1);
    Frame();
    Frame();
    EXPECT_EQ(frames, 3);
}

TEST_F(LifecycleTest, WaitSecondsCountsGameTimeAndStandsStillWhilePaused) {
    auto* p = engine.CreateObject("r")->AddComponent<Probe>();
    bool done = false;
    p->StartRoutine(Wait(0.5f, &done));
    engine.time().timeScale = 0;
    for (int i = 0; i < 100; ++i) Frame();
    EXPECT_FALSE(done);
    engine.time().timeScale = 1;
    for (int i = 0; i < 29; ++i) Frame();
    EXPECT_FALSE(done);
    Frame(); // 30 frames of 1/60 s
    EXPECT_TRUE(done);
}

TEST_F(LifecycleTest, StopAllRoutinesEndsEveryRoutineOfItsOwnerOnly) {
    auto* a = engine.CreateObject("a")->AddComponent<Probe>();
    auto* b = engine.CreateObject("b")->AddComponent<Probe>();
    int ca1 = 0, ca2 = 0, cb = 0;
    a->StartRoutine(CountFrames(&ca1));
    a->StartRoutine(CountFrames(&ca2));
    b->StartRoutine(CountFrames(&cb));
    a->StopAllRoutines();
    Frame();
    EXPECT_EQ(ca1, 1);
    EXPECT_EQ(ca2, 1);
    EXPECT_EQ(cb, 2);
    EXPECT_EQ(engine.RoutineCount(), 1u);
}

TEST_F(LifecycleTest, RoutinesEndWithTheirOwner) {
    GameObject* o = engine.CreateObject("a");
    int count = 0;
    o->AddComponent<Probe>()->StartRoutine(CountFrames(&count));
    engine.Destroy(o);
    Frame();
    Frame();
    EXPECT_EQ(count, 1);
    EXPECT_EQ(engine.RoutineCount(), 0u);
}

TEST_F(LifecycleTest, AwaitedRoutineRunsToItsEndFirst) {
    auto* p = engine.CreateObject("r")->AddComponent<Probe>();
    std::vector<std::string> steps;
    p->StartRoutine(Outer(&steps));
    EXPECT_EQ(steps, (std::vector<std::string>{"outer begins", "inner begins"}));
    Frame();
    EXPECT_EQ(steps, (std::vector<std::string>{"outer begins", "inner begins", "inner ends", "outer ends"}));
}

TEST_F(LifecycleTest, NoPhysicsStepsWhileTimeScaleIsZero) {
    engine.CreateObject("a")->AddComponent<Probe>();
    engine.time().timeScale = 0;
    g_log.clear();
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "a.Fixed"), 0);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "a.Update"), 10);
}

TEST_F(LifecycleTest, HelperObjectIsOutsideTheTreeButWorksAsAFrame) {
    GameObject* temp = engine.CreateHelperObject("temp");
    temp->transform.SetPosition({1, 2, 3});
    temp->transform.SetEulerAngles({0, 90, 0});
    EXPECT_EQ(engine.ActiveScene().Find("temp"), nullptr);
    EXPECT_TRUE(engine.ActiveScene().Roots().empty());
    EXPECT_NEAR(temp->transform.InverseTransformPoint({2, 2, 3}).z, 1.0f, 1e-5f);
}
