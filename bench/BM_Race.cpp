// A whole headless race through the real race scene: opponent search, countdown, race, results and
// the save to a temporary data folder. realtime_multiple = game seconds played per wall second.
#include "RaceHarness.h"

#include <benchmark/benchmark.h>

static void BM_HeadlessRace(benchmark::State& state) {
    RaceTest::RaceSession session("bench", 23, 5, {}, true);
    const Korvane::Velotrix::ValuesToSave start = session.catalogue->valuesToSave;
    double gameSeconds = 0;
    for (auto _ : state) {
        session.catalogue->valuesToSave = start;
        session.Start("Race City");
        const double before = session.engine.time().time;
        if (!RaceTest::PlayToResults(session)) state.SkipWithError("the race did not reach the results");
        gameSeconds += session.engine.time().time - before;
    }
    state.counters["realtime_multiple"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
    state.counters["game_seconds_per_race"] = gameSeconds / double(state.iterations());
    // Where a frame's time goes grows with the object tree the engine walks each phase and step.
    size_t objects = 0;
    session.engine.ActiveScene().ForEachObject([&objects](Platform::GameObject&) { ++objects; });
    state.counters["objects_in_scene"] = double(objects);
}
BENCHMARK(BM_HeadlessRace)->Unit(benchmark::kMillisecond);
