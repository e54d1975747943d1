// Garage costs: one headless frame of the shipped garage (main menu, and the shop with a car on
// show), and building the scene from its set-up to the end of its first frame.
#include "garage/MenuManager.h"
#include "platform/Content.h"
#include "platform/Engine.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

namespace Korvane::Velotrix {
void RegisterGameTypes();
}

namespace {
std::filesystem::path BenchDataFolder() {
    const auto dir = std::filesystem::temp_directory_path() / ("velotrix-bench-garage-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

std::unique_ptr<Platform::Engine> GarageEngine() {
    auto engine =
        std::make_unique<Platform::Engine>(Platform::EngineConfig{VELOTRIX_CONTENT_DIR, BenchDataFolder(), 1});
    Korvane::Velotrix::RegisterGameTypes();
    engine->SetSceneNames(Platform::LoadSceneList(engine->resources()));
    if (!engine->LoadFirstScene(0)) return nullptr;
    return engine;
}
} // namespace

// Arg 0: the main menu; arg 1: the car shop with the first car on show.
static void BM_GarageFrame(benchmark::State& state) {
    auto engine = GarageEngine();
    if (!engine) return state.SkipWithError("the garage scene did not load");
    engine->RunFrame(1.0 / 60.0);
    if (state.range(0) == 1) engine->FindComponent<Korvane::Velotrix::MenuManager>()->OpenMenu("cars");
    for (int i = 0; i < 600; ++i) engine->RunFrame(1.0 / 60.0); // the camera has arrived, the boards are gone
    for (auto _ : state) engine->RunFrame(1.0 / 60.0);
    size_t objects = 0;
    engine->ActiveScene().ForEachObject([&](Platform::GameObject&) { ++objects; });
    state.counters["objects"] = double(objects);
}
BENCHMARK(BM_GarageFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The scene's set-up (catalogue, save file, pages, buttons, avatar buttons) up to its first frame;
// content files are already loaded, as on every return from a race.
static void BM_GarageSceneBuild(benchmark::State& state) {
    auto engine = GarageEngine();
    if (!engine) return state.SkipWithError("the garage scene did not load");
    engine->RunFrame(1.0 / 60.0);
    for (auto _ : state) {
        engine->LoadFirstScene(0);
        engine->RunFrame(1.0 / 60.0);
    }
}
BENCHMARK(BM_GarageSceneBuild)->Unit(benchmark::kMicrosecond);
