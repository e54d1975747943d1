// Save-file costs for a player with 50 cars' keys (10 keys each): writing the file (text plus the
// atomic replace with its flush to disk), reading it back, and the text conversion alone.
#include "data/GameAssets.h"
#include "data/GameHelper.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace Korvane::Velotrix;

namespace {

ValuesToSave FiftyCars() {
    ValuesToSave v;
    v.ResetAllData();
    v.nickname = "Benchmark Rider";
    for (int car = 0; car < 50; ++car) {
        const std::string id = "car" + std::to_string(car);
        v.purchasedCars.push_back(id);
        // Slots 0 to 4 hold 2 and slots 5 to 9 hold 1000 plus the car's index, so car 7 gets five
        // 2s and five 1007s; over 50 cars that makes 500 Set calls.
        for (int k = 0; k < 10; ++k)
            v.installedUpgrades.Set(GameHelper::KeyOf(id, GameHelper::SaveKey(k)), k < 5 ? 2 : 1000 + car);
    }
    return v;
}

struct Folder {
    // The process id keeps two runs at once apart, but within one process the path is the same, so
    // one Folder must be destroyed before the next is made.
    fs::path path = fs::temp_directory_path() / ("velotrix-bench-save-" + std::to_string(::getpid()));
    Folder() { fs::create_directories(path); }
    ~Folder() {
        std::error_code ec;
        // The error_code overload reports a failed removal instead of throwing, which would end
        // the program from a destructor.
        fs::remove_all(path, ec);
    }
};

void BM_SaveFile(benchmark::State& state) {
    Folder folder;
    ValuesToSave v = FiftyCars();
    for (auto _ : state) benchmark::DoNotOptimize(GameAssets::SaveDataToFile(v, folder.path));
}
BENCHMARK(BM_SaveFile)->Unit(benchmark::kMicrosecond);

void BM_LoadFile(benchmark::State& state) {
    Folder folder;
    ValuesToSave v = FiftyCars();
    // Written once before the timed loop, so the loop measures reading only.
    GameAssets::SaveDataToFile(v, folder.path);
    for (auto _ : state) {
        // A new record each pass keeps earlier loads out of the result; building and destroying it
        // is timed too.
        ValuesToSave slot;
        benchmark::DoNotOptimize(GameAssets::LoadDataFromFile(slot, folder.path));
    }
}
BENCHMARK(BM_LoadFile)->Unit(benchmark::kMicrosecond);

void BM_SaveRecordToText(benchmark::State& state) {
    ValuesToSave v = FiftyCars();
    for (auto _ : state) benchmark::DoNotOptimize(GameAssets::ToJson(v));
}
BENCHMARK(BM_SaveRecordToText)->Unit(benchmark::kMicrosecond);

void BM_LoadRecordFromText(benchmark::State& state) {
    ValuesToSave v = FiftyCars();
    const std::string text = GameAssets::ToJson(v);
    for (auto _ : state) {
        ValuesToSave slot;
        benchmark::DoNotOptimize(GameAssets::FromJson(text, slot, "bench", nullptr));
    }
}
BENCHMARK(BM_LoadRecordFromText)->Unit(benchmark::kMicrosecond);

} // namespace
