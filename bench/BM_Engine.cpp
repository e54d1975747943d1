// Engine costs: one headless frame of a busy scene, and resuming many waiting routines.
#include "platform/Engine.h"

#include <benchmark/benchmark.h>

using namespace Platform;

namespace {
class Spinner final : public Component {
    VELOTRIX_COMPONENT(Spinner)
public:
    float speed = 30;
    void Update() override { transform().Rotate({0, speed * Engine::Get().time().deltaTime, 0}); }
};

class Mover final : public Component {
    VELOTRIX_COMPONENT(Mover)
public:
    void FixedUpdate() override {
        glm::vec3 p = transform().LocalPosition();
        p.z += 0.25f * Engine::Get().time().fixedDeltaTime;
        transform().SetLocalPosition(p);
    }
};

class Idle final : public Component {
    VELOTRIX_COMPONENT(Idle)
};

Routine WaitForever() {
    for (;;) co_await NextFrame{};
}
} // namespace

// One headless frame of a flat scene of N objects, each with a per-frame, a physics-step and an idle
// component. items_per_second counts objects, so the time per object shows how the frame scales.
static void BM_HeadlessFrame(benchmark::State& state) {
    Engine engine({});
    const int count = int(state.range(0));
    for (int i = 0; i < count; ++i) {
        GameObject* o = engine.CreateObject("object " + std::to_string(i));
        o->AddComponent<Spinner>();
        o->AddComponent<Mover>();
        o->AddComponent<Idle>();
    }
    engine.RunFrame(1.0 / 60.0); // the start steps: once per object, not part of a frame's cost
    for (auto _ : state) engine.RunFrame(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["ns_per_object"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HeadlessFrame)->Arg(100)->Arg(1000)->Arg(10000);
// A fixed count of frames, for instruction counts under callgrind (README, benchmarks).
BENCHMARK(BM_HeadlessFrame)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(60);

static void BM_Resume1000Routines(benchmark::State& state) {
    Engine engine({});
    auto* owner = engine.CreateObject("owner")->AddComponent<Idle>();
    for (int i = 0; i < 1000; ++i) owner->StartRoutine(WaitForever());
    for (auto _ : state) engine.RunFrame(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Resume1000Routines);
