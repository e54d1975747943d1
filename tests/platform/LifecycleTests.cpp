#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"

#include <gtest/gtest.h>

#include <functional>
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
    const std::vector<std::string> expected{"spawner.Awake", "spawner.Start",  "spawner.Update", "late.Awake",
                                            "late.Start",    "spawner.Update", "late.Update"};
    // Frame 2 may also carry physics steps; keep only the per-frame steps for the comparison.
    std::vector<std::string> got;
    for (auto& s : g_log)
        if (s.find(".Fixed") == std::string::npos) got.push_back(s);
    EXPECT_EQ(got, expected);
}

// A scene is drawn once before its first frame runs; a press the player makes on that picture reaches
// its handler only after the scene's start steps, so the handler finds the scene set up.
TEST_F(LifecycleTest, APressOnANewSceneFindsItStarted) {
    engine.SetSceneNames({"First", "Second"});
    engine.SetSceneBuilder([](Scene& scene) {
        auto root = std::make_unique<GameObject>("Canvas");
        root->AddComponent<Canvas>();
        root->AddComponent<RectTransform>();
        GameObject* canvas = root.get();
        scene.AddRoot(std::move(root));
        GameObject* button = canvas->CreateChild("Go");
        button->AddComponent<RectTransform>();
        button->AddComponent<Image>();
        button->AddComponent<Button>()->onClick.AddListener([] { g_log.push_back("Go.click"); });
        canvas->AddComponent<Probe>();
        return true;
    });
    ASSERT_TRUE(engine.LoadFirstScene(0));
    Frame();
    engine.LoadScene(1);
    Frame(); // the second scene is built at the end of this frame and shown
    g_log.clear();
    InputEvent click;
    click.kind = InputEvent::Kind::WidgetClick;
    click.path = "Go";
    engine.input().Push(click);
    Frame();
    ASSERT_GE(g_log.size(), 2u);
    EXPECT_EQ(g_log[0], "Canvas.Start");
    EXPECT_EQ(g_log[1], "Go.click");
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

// The engine keeps its per-phase lists between frames and rebuilds them only when the tree changes;
// every change made by a component during a frame must still show, in that frame or the next.
TEST_F(LifecycleTest, PhaseListsFollowChangesMadeBetweenAndDuringFrames) {
    struct Case {
        const char* name;
        std::function<void(GameObject& a, GameObject& b)> change; // done by a's Update, b runs after a
        std::vector<std::string> sameFrame, nextFrame;            // what b logs
    };
    const std::vector<Case> cases = {
        {"b hidden by a", [](GameObject&, GameObject& b) { b.SetActive(false); }, {}, {}},
        {"b's parent hidden by a", [](GameObject&, GameObject& b) { b.Parent()->SetActive(false); }, {}, {}},
        {"b destroyed by a", [](GameObject&, GameObject& b) { Engine::Get().Destroy(&b); }, {}, {}},
        {"b disabled by a", [](GameObject&, GameObject& b) { b.GetComponent<Probe>()->enabled = false; }, {}, {}},
        {"b moved under a",
         [](GameObject& a, GameObject& b) { b.SetParent(&a); },
         {"b.Update"},
         {"b.Fixed", "b.Update"}},
        {"nothing changes", [](GameObject&, GameObject&) {}, {"b.Update"}, {"b.Fixed", "b.Update"}},
    };
    for (const Case& c : cases) {
        GameObject* a = engine.CreateObject(std::string("a ") + c.name);
        GameObject* holder = engine.CreateObject("holder");
        GameObject* b = holder->CreateChild("b");
        auto* probe = a->AddComponent<Probe>();
        b->AddComponent<Probe>();
        engine.RunFrame(0.02); // starts, one step, one update: the lists are built
        bool changed = false;
        probe->onUpdate = [&](Probe&) {
            if (!changed) c.change(*a, *b);
            changed = true;
        };
        g_log.clear();
        engine.RunFrame(0.0); // no physics step: only the updates
        std::vector<std::string> seen;
        for (const auto& line : g_log)
            if (line.rfind("b.", 0) == 0 && line != "b.Destroy") seen.push_back(line);
        EXPECT_EQ(seen, c.sameFrame) << c.name;
        g_log.clear();
        engine.RunFrame(0.02);
        seen.clear();
        for (const auto& line : g_log)
            if (line.rfind("b.", 0) == 0 && line != "b.Destroy") seen.push_back(line);
        EXPECT_EQ(seen, c.nextFrame) << c.name;
        engine.Destroy(a);
        engine.Destroy(holder);
        engine.RunFrame(0.0);
    }
}

// A component shown again, or one added to a running object, gets its start step and then its steps.
TEST_F(LifecycleTest, ShownAgainOrAddedLaterJoinsTheNextFrame) {
    GameObject* a = engine.CreateObject("a");
    a->AddComponent<Probe>();
    GameObject* b = engine.CreateObject("b");
    b->SetActive(false);
    b->AddComponent<Probe>();
    engine.RunFrame(0.02);
    g_log.clear();
    b->SetActive(true);
    engine.RunFrame(0.02);
    EXPECT_EQ(g_log, (std::vector<std::string>{"b.Awake", "b.Start", "a.Fixed", "b.Fixed", "a.Update", "b.Update"}));
    g_log.clear();
    GameObject* c = engine.CreateObject("c");
    auto* late = c->AddComponent<Probe>();
    late->enabled = false;
    engine.RunFrame(0.02);
    late->enabled = true; // no change to the tree: the start step must still come
    engine.RunFrame(0.02);
    EXPECT_EQ(g_log, (std::vector<std::string>{"c.Awake", "a.Fixed", "b.Fixed", "a.Update", "b.Update", "c.Start",
                                               "a.Fixed", "b.Fixed", "c.Fixed", "a.Update", "b.Update", "c.Update"}));
}

namespace {
// Runs what it is given in each physics step.
class Stepper final : public Component {
    VELOTRIX_COMPONENT(Stepper)
public:
    std::function<void(Stepper&)> onFixed;
    void FixedUpdate() override {
        if (onFixed) onFixed(*this);
    }
};
} // namespace

// The pose before each physics step is kept for drawing moving objects between two steps: an
// object the step moved is blended from where it was, one it did not move is not, and neither an
// object hidden through a step and shown again nor one made during a step is blended from a
// pose that was never its place a step ago.
TEST_F(LifecycleTest, StepPosesAreKeptForShownObjectsAndAreNeverStale) {
    GameObject* mover = engine.CreateObject("mover");
    GameObject* still = engine.CreateObject("still");
    GameObject* made = nullptr;
    mover->transform.SetLocalPosition({0, 0, 5});
    bool spawn = false;
    mover->AddComponent<Stepper>()->onFixed = [&](Stepper& s) {
        s.transform().SetLocalPosition(s.transform().LocalPosition() + glm::vec3(0, 0, 1));
        if (spawn && !made) {
            made = engine.CreateObject("made");
            made->transform.SetLocalPosition({3, 0, 40});
        }
    };
    still->AddComponent<Stepper>();
    engine.RunFrame(0.02); // one step
    EXPECT_TRUE(mover->transform.movedInLastStep);
    EXPECT_EQ(mover->transform.previousPosition, glm::vec3(0, 0, 5));
    EXPECT_EQ(mover->transform.LocalPosition(), glm::vec3(0, 0, 6));
    EXPECT_FALSE(still->transform.movedInLastStep);

    mover->SetActive(false);
    engine.RunFrame(0.02); // a step while it is hidden
    mover->SetActive(true);
    engine.RunFrame(0.001); // shown again in a frame without a step
    EXPECT_FALSE(mover->transform.movedInLastStep) << "drawn blended from a pose two steps old";

    spawn = true;
    engine.RunFrame(0.02);
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->transform.movedInLastStep) << "a new object was drawn sliding in from the origin";
    EXPECT_TRUE(mover->transform.movedInLastStep);
    engine.RunFrame(0.02);
    EXPECT_FALSE(made->transform.movedInLastStep);
    EXPECT_EQ(made->transform.previousPosition, glm::vec3(3, 0, 40));
}

// Only the poses written since a step began are compared after it: a mover that stops is no longer
// blended, a pose written between steps is no move of the next one, a turn written once a frame
// after a step blends from that step's start, and an object destroyed while its pose is kept (or
// destroyed with the engine) leaves nothing behind.
TEST_F(LifecycleTest, OnlyPosesWrittenSinceAStepBeganAreItsMoves) {
    GameObject* mover = engine.CreateObject("mover");
    GameObject* placed = engine.CreateObject("placed");
    GameObject* doomed = engine.CreateObject("doomed");
    bool moving = true;
    mover->AddComponent<Stepper>()->onFixed = [&](Stepper& s) {
        if (moving) s.transform().SetLocalPosition(s.transform().LocalPosition() + glm::vec3(0, 0, 1));
    };
    engine.RunFrame(0.02);
    ASSERT_TRUE(mover->transform.movedInLastStep);
    moving = false;
    placed->transform.SetLocalPosition({7, 0, 0}); // between steps
    doomed->transform.SetLocalPosition({1, 2, 3});
    engine.Destroy(doomed);
    engine.RunFrame(0.02);
    EXPECT_FALSE(mover->transform.movedInLastStep) << "a stopped object is still drawn sliding";
    EXPECT_FALSE(placed->transform.movedInLastStep) << "a pose set between steps was taken for a move";
    EXPECT_EQ(placed->transform.previousPosition, glm::vec3(7, 0, 0));

    moving = true;
    engine.RunFrame(0.02);
    const glm::quat turned = Transform::Euler({0, 40, 0});
    mover->transform.SetStepRotations(glm::quat(1, 0, 0, 0), turned); // once a frame, after the step
    EXPECT_EQ(mover->transform.previousPosition, glm::vec3(0, 0, 1)) << "not the pose at the step's start";
    EXPECT_TRUE(mover->transform.movedInLastStep);
    moving = false;
    engine.RunFrame(0.02);
    EXPECT_FALSE(mover->transform.movedInLastStep);
    EXPECT_EQ(mover->transform.previousRotation, turned);
}
