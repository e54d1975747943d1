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
    void FixedUpdate() override { transform().localPosition.z += 0.25f * Engine::Get().time().fixedDeltaTime; }
};

class Idle final : public Component {
    VELOTRIX_COMPONENT(Idle)
};

Routine WaitForever() {
    for (;;) co_await NextFrame{};
}
} // namespace

static void BM_HeadlessFrame1000Objects(benchmark::State& state) {
    Engine engine({});
    for (int i = 0; i < 1000; ++i) {
        GameObject* o = engine.CreateObject("object " + std::to_string(i));
        o->AddComponent<Spinner>();
        o->AddComponent<Mover>();
        o->AddComponent<Idle>();
    }
    for (auto _ : state) engine.RunFrame(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_HeadlessFrame1000Objects);

static void BM_Resume1000Routines(benchmark::State& state) {
    Engine engine({});
    auto* owner = engine.CreateObject("owner")->AddComponent<Idle>();
    for (int i = 0; i < 1000; ++i) owner->StartRoutine(WaitForever());
    for (auto _ : state) engine.RunFrame(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Resume1000Routines);
