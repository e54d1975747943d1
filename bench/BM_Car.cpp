// Car costs: one physics step of the player's car and of the opponent's in a running race, and a whole
// two-car race of 400 world units stepped on physics with the cars' once-a-frame writes at 60 frames
// a second (no drawing), reported as simulated race seconds per wall second.
#include "../tests/vehicle/CarRig.h"

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace Korvane::Velotrix;

namespace {

const std::vector<int32_t> kGears{60, 100, 140, 180, 220, 250};

void PutOnTheGrid(VehicleController& car, float x) {
    car.transform().SetPosition({x, 0, 0});
    car.currentSpeed = 0;
    car.currentTransmission = 0;
    car.maxTransferSpeed = float(car.gears[0].maxTransferSpeed);
    car.currentNitro = float(car.carInfo.nitroTime);
    car.isNitro = false;
    car.isFinished = false;
    car.startDriving = true;
}

// The player's shifting: up, late inside the shift window.
void Drive(VehicleController& car) {
    const glm::vec2 w = car.CurrentDashboard()->perfectShiftRange;
    const bool lastGear = car.currentTransmission >= int32_t(car.gears.size()) - 1;
    if (!lastGear && car.currentTacho >= std::min(w.x, w.y) && car.currentTacho <= std::min(w.x, w.y) + 5)
        car.NextTransmission();
}

} // namespace

static void BM_CarPhysicsStep(benchmark::State& state) {
    Testing::CarRig rig(5);
    VehicleController* car = rig.AddCar("Player", kGears);
    rig.Boot();
    rig.race->gameStarted = true;
    PutOnTheGrid(*car, 0);
    int steps = 0;
    for (auto _ : state) {
        car->FixedUpdate();
        Drive(*car);
        if (++steps == 3000) { // keep the car racing through its gears rather than cruising
            PutOnTheGrid(*car, 0);
            steps = 0;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CarPhysicsStep);
// Ten whole runs through the gears, for instruction counts under callgrind (README, benchmarks).
BENCHMARK(BM_CarPhysicsStep)->Iterations(30000);

// The opponent drives itself: its gear decisions, boosts and nitro rolls.
static void BM_OpponentCarPhysicsStep(benchmark::State& state) {
    Testing::CarRig rig(5);
    VehicleController* car = rig.AddCar("Opponent", kGears, true);
    rig.Boot();
    rig.race->gameStarted = true;
    rig.race->opponentPerfectStart = true;
    PutOnTheGrid(*car, 0);
    int steps = 0;
    for (auto _ : state) {
        car->FixedUpdate();
        if (++steps == 3000) {
            rig.engine.RunFrame(0.0); // lets the scheduler drop the boosts' routines
            PutOnTheGrid(*car, 0);
            steps = 0;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OpponentCarPhysicsStep);
BENCHMARK(BM_OpponentCarPhysicsStep)->Iterations(30000);

static void BM_TwoCarRace(benchmark::State& state) {
    Testing::CarRig rig(5);
    VehicleController* player = rig.AddCar("Player", kGears);
    VehicleController* opponent = rig.AddCar("Opponent", kGears, true);
    for (VehicleController* car : {player, opponent}) car->carInfo.Acceleration = 300;
    rig.Boot();
    rig.race->gameStarted = true;
    rig.race->opponentPerfectStart = true;
    const float step = rig.engine.time().fixedDeltaTime;
    double simulated = 0;
    for (auto _ : state) {
        rig.engine.RunFrame(0.0); // no time passes: only lets the scheduler drop the routines stopped last race
        PutOnTheGrid(*player, -2);
        PutOnTheGrid(*opponent, 2);
        int steps = 0;
        double sinceFrame = 0;
        while (steps < 100000) {
            player->FixedUpdate();
            opponent->FixedUpdate();
            Drive(*player);
            ++steps;
            // The frames that show the race, 60 a second: each car writes its looks once a frame.
            for (sinceFrame += double(step); sinceFrame >= 1.0 / 60.0; sinceFrame -= 1.0 / 60.0) {
                player->Update();
                opponent->Update();
            }
            bool stopped = true;
            for (VehicleController* car : {player, opponent}) {
                if (!car->isFinished && 400.0f - car->transform().Position().z <= 1.0f) car->Finish();
                stopped = stopped && car->isFinished && car->currentSpeed == 0.0f;
            }
            if (stopped) break;
        }
        simulated += steps * double(step);
        benchmark::DoNotOptimize(player->transform().Position());
    }
    state.counters["realtime_multiple"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["race_seconds"] = simulated / double(state.iterations());
}
BENCHMARK(BM_TwoCarRace);
