#include "race/Dyno.h"

#include "platform/Audio.h"
#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/InputReplay.h"
#include "race/GameManager.h"
#include "ui/Dashboard.h"
#include "vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Korvane::Velotrix::Dyno {

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kMaxFrames = 60 * 90;

struct Driver {
    Platform::Engine& engine;
    bool gas = false, nitro = false;
    int settle = 0;

    void Key(Platform::InputEvent::Kind kind, const char* key) {
        Platform::InputEvent e;
        e.kind = kind;
        e.path = key;
        engine.input().Push(e);
    }
    void Tap(const char* key) {
        Key(Platform::InputEvent::Kind::KeyDown, key);
        Key(Platform::InputEvent::Kind::KeyUp, key);
    }

    // One frame's presses, from what the race shows now.
    void Act(GameManager& race, VehicleController& me, const Dashboard& d) {
        const float share = d.NeedleShare(me.currentTacho);
        const float startMid = 0.5f * (d.NeedleShare(d.perfectStartRange.x) + d.NeedleShare(d.perfectStartRange.y));
        if (!race.gameStarted) { // rev for the last two seconds, holding the needle in the start window
            const bool want = race.countdownValue - race.currentTimerValue < 2.0f && share < startMid;
            if (want != gas) Key(want ? Platform::InputEvent::Kind::KeyDown : Platform::InputEvent::Kind::KeyUp, "W");
            gas = want;
            return;
        }
        if (gas) Key(Platform::InputEvent::Kind::KeyUp, "W");
        gas = false;
        if (!nitro && race.perfectShifts > 0) {
            Tap("Space");
            nitro = true;
        }
        // A press lands a frame later, when the needle has moved on: aim a little before the middle.
        const float low = std::min(d.NeedleShare(d.perfectShiftRange.x), d.NeedleShare(d.perfectShiftRange.y));
        const float high = std::max(d.NeedleShare(d.perfectShiftRange.x), d.NeedleShare(d.perfectShiftRange.y));
        const size_t gear = size_t(std::max(me.currentTransmission, 0));
        if (settle > 0) --settle;
        if (me.startDriving && settle == 0 && gear + 1 < me.gears.size() && share >= low + 0.35f * (high - low)) {
            Tap("E");
            settle = 3;
        }
    }
};

} // namespace

Run PracticeRun(const std::filesystem::path& content, const ValuesToSave& values, int32_t track, uint64_t seed,
                const std::map<std::string, int>* settings) {
    Run run;
    Platform::EngineConfig config{content, {}, seed};
    config.nested = Platform::Engine::TryGet() != nullptr;
    Platform::Engine engine(config);
    if (settings)
        for (const auto& [key, value] : *settings) engine.prefs().SetInt(key, value);
    engine.SetAudio(std::make_unique<Platform::SilentAudio>());
    engine.SetSceneNames(Platform::LoadSceneList(engine.resources()));
    auto catalogue = engine.resources().Load<GameAssets>(GameAssets::kTypeName);
    if (!catalogue || engine.SceneNames().size() < 2) return run;
    catalogue->valuesToSave = values; // the garage finds no file and keeps this record
    Platform::InputRecorder recorder(engine);
    if (!engine.LoadFirstScene(0)) return run;
    Driver driver{engine};
    Platform::Ref<GameManager> found;
    for (int f = 0; f < kMaxFrames; ++f) {
        if (f == 1)
            for (int32_t i = 0; i < track; ++i)
                driver.Key(Platform::InputEvent::Kind::WidgetClick, "Main Menu/Buttons/Track");
        if (f == 2) driver.Key(Platform::InputEvent::Kind::WidgetClick, "Main Menu/Buttons/Practice");
        if (!found) found = engine.FindComponent<GameManager>();
        GameManager* race = found.Get();
        VehicleController* me = race ? race->playerController.Get() : nullptr;
        const Dashboard* d = race ? race->CurrentDashboard() : nullptr;
        if (me && d) {
            if (race->hasPlayerFinished) {
                run.finished = true;
                run.time = race->playerTime;
                // The slip's trap: the race calls the car home 1 m before its finish point.
                run.trap = me->runTrace.TrapSpeed(race->startPlayerDistance - 1.0f).value_or(0.0f);
                break;
            }
            if (race->gameStarted) run.speeds.push_back({race->playerTime, me->currentSpeed});
            driver.Act(*race, *me, *d);
        }
        engine.RunFrame(kFrame);
    }
    run.journal = recorder.Text();
    return run;
}

} // namespace Korvane::Velotrix::Dyno
