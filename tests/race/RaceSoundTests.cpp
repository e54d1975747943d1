// What a player hears in a race, as the headless sound recorder keeps it: a beep on every number of
// the countdown and the go beep at "GO!", a click on every button press (in the race and again after
// a restart), and in a driven race the engine rising with the revs, dipping at each up-shift, with the
// gear-change and nitro sounds. Absent clips keep the race silent, never broken.
#include "RaceHarness.h"

#include "platform/Input.h"
#include "platform/headless/RecordingAudio.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace RaceTest;
using Korvane::Velotrix::GameManager;
using Korvane::Velotrix::VehicleController;
using Platform::RecordingAudioBackend;

const RecordingAudioBackend& Recorder(RaceSession& s) {
    return dynamic_cast<const RecordingAudioBackend&>(s.engine.audio());
}

// The clips started by the source at path, in order.
std::vector<std::string> Starts(RaceSession& s, const std::string& path) {
    std::vector<std::string> clips;
    for (const auto& e : Recorder(s).Events())
        if (e.started && e.name == path) clips.push_back(e.clip);
    return clips;
}

void Push(RaceSession& s, Platform::InputEvent::Kind kind, const std::string& path) {
    Platform::InputEvent e;
    e.kind = kind;
    e.path = path;
    s.engine.input().Push(e);
}

// Frames until the race has spawned the cars (after the opponent search); null when it never does.
GameManager* RunToCars(RaceSession& s) {
    for (int f = 0; f < 600; ++f) {
        s.Frame();
        if (GameManager* race = s.Race(); race && race->playerController) return race;
    }
    return nullptr;
}

// Runs frames until the race has started (the start signal), at most a minute of game time.
bool RunToStart(RaceSession& s) {
    for (int f = 0; f < 3600; ++f) {
        s.Frame();
        if (GameManager* race = s.Race(); race && race->gameStarted) return true;
    }
    return false;
}

TEST(RaceSound, TheCountdownBeepsOnEveryNumberAndAgainAtGo) {
    struct Case {
        int countdown;
        size_t beeps; // "05" .. "01": one beep each
    };
    for (const Case c : {Case{5, 5}, Case{3, 3}, Case{1, 1}, Case{0, 0}}) {
        const std::string what = "countdown " + std::to_string(c.countdown);
        RaceSession s("beeps-" + std::to_string(c.countdown), 7, c.countdown);
        ASSERT_TRUE(s.Start("Race City")) << what;
        ASSERT_TRUE(RunToStart(s)) << what;
        std::vector<std::string> want(c.beeps, "countdown_beep");
        want.push_back("go_beep");
        EXPECT_EQ(Starts(s, "Game Manager"), want) << what;
        // Nothing more once the race runs.
        for (int f = 0; f < 120; ++f) s.Frame();
        EXPECT_EQ(Starts(s, "Game Manager").size(), want.size()) << what;
    }
}

TEST(RaceSound, APausedCountdownDoesNotBeepAgain) {
    RaceSession s("beeps-pause", 7, 3);
    ASSERT_TRUE(s.Start("Race City"));
    GameManager* race = RunToCars(s);
    ASSERT_TRUE(race);
    s.Frame();
    const size_t before = Starts(s, "Game Manager").size();
    race->Pause();
    for (int f = 0; f < 300; ++f) s.Frame();
    EXPECT_EQ(Starts(s, "Game Manager").size(), before);
    race->Pause();
    ASSERT_TRUE(RunToStart(s));
    EXPECT_EQ(Starts(s, "Game Manager"),
              (std::vector<std::string>{"countdown_beep", "countdown_beep", "countdown_beep", "go_beep"}));
}

TEST(RaceSound, ButtonPressesClickInTheRaceAndAfterARestart) {
    RaceSession s("clicks", 7, 3);
    ASSERT_TRUE(s.Start("Race City"));
    auto* ui = s.engine.FindComponent<Korvane::Velotrix::UIManager>();
    ASSERT_NE(ui, nullptr);
    const std::string root = ui->gameObject().Path();
    GameManager* race = RunToCars(s);
    ASSERT_TRUE(race);
    // The gas button answers a press (it has no click handler of its own), the pause button a click.
    Push(s, Platform::InputEvent::Kind::WidgetPress, "Race Screen/Dashboard 1/Gas");
    s.Frame();
    EXPECT_EQ(Starts(s, root).size(), 1u);
    Push(s, Platform::InputEvent::Kind::WidgetRelease, "Race Screen/Dashboard 1/Gas");
    Push(s, Platform::InputEvent::Kind::WidgetClick, "Race Screen/Pause");
    s.Frame();
    EXPECT_EQ(Starts(s, root), (std::vector<std::string>{"button_click", "button_click"}));
    // A press beside every button makes no sound.
    Push(s, Platform::InputEvent::Kind::WidgetClick, "Race Screen/Countdown");
    s.Frame();
    EXPECT_EQ(Starts(s, root).size(), 2u);

    // After a restart the new scene's UI root clicks (the new race may sit at the old one's address).
    const Platform::Ref<GameManager> old(race);
    race->Restart();
    s.Frame();
    s.Frame();
    ASSERT_FALSE(old.Get());
    ASSERT_TRUE(s.Race());
    const auto before = Recorder(s).Events().size();
    Push(s, Platform::InputEvent::Kind::WidgetClick, "Pre Game Timer/Exit");
    s.Frame();
    bool clicked = false;
    for (size_t i = before; i < Recorder(s).Events().size(); ++i)
        clicked |= Recorder(s).Events()[i].started && Recorder(s).Events()[i].clip == "button_click";
    EXPECT_TRUE(clicked);
}

// The pause menu's buttons click while the race's sounds stand still.
TEST(RaceSound, ClicksSoundThroughThePause) {
    RaceSession s("click-pause", 7, 3);
    ASSERT_TRUE(s.Start("Race City"));
    GameManager* race = RunToCars(s);
    ASSERT_TRUE(race);
    auto* ui = s.engine.FindComponent<Korvane::Velotrix::UIManager>();
    ASSERT_TRUE(ui && ui->buttonClickAudioSource);
    Push(s, Platform::InputEvent::Kind::WidgetClick, "Race Screen/Pause");
    s.Frame();
    ASSERT_TRUE(race->pause);
    Platform::AudioSource* engine = race->playerController->engineAudioSource.Get();
    const float engineAt = engine->PlaybackTime();
    ASSERT_TRUE(ui->buttonClickAudioSource->IsPlaying());
    // The click plays to its end during the pause; the engine's loop stands where it was.
    for (int f = 0; f < 60 && ui->buttonClickAudioSource->IsPlaying(); ++f) s.Frame();
    EXPECT_FALSE(ui->buttonClickAudioSource->IsPlaying());
    EXPECT_EQ(engine->PlaybackTime(), engineAt);
    EXPECT_TRUE(Recorder(s).LastPaused());
    bool ignores = false;
    for (const auto& v : Recorder(s).LastVoices()) ignores |= v.name == ui->gameObject().Path() && v.ignorePause;
    EXPECT_TRUE(ignores);
}

TEST(RaceSound, WithoutClipsTheRaceIsSilentAndStillRuns) {
    const auto drop = [](RaceFolders& f) {
        for (const char* scene : {"Race City"}) {
            const fs::path file = f.content / "scenes" / (std::string(scene) + ".json");
            auto j = nlohmann::ordered_json::parse(ReadFile(file));
            for (auto& o : j["objects"])
                for (auto& c : o["components"])
                    if (c["type"] == "GameManager") {
                        c.erase("countdownAudioClip");
                        c.erase("goAudioClip");
                    }
            std::ofstream(file) << j.dump(1);
        }
        const fs::path ui = f.content / "templates" / "UI Manager.json";
        auto j = nlohmann::ordered_json::parse(ReadFile(ui));
        for (auto& c : j["components"])
            if (c["type"] == "UIManager") c.erase("buttonClickAudioClip");
        std::ofstream(ui) << j.dump(1);
    };
    RaceSession s("silent", 7, 2, drop);
    ASSERT_TRUE(s.Start("Race City"));
    ASSERT_TRUE(RunToStart(s));
    Push(s, Platform::InputEvent::Kind::WidgetClick, "Race Screen/Pause");
    s.Frame();
    for (const auto& e : Recorder(s).Events()) {
        EXPECT_NE(e.clip, "countdown_beep");
        EXPECT_NE(e.clip, "go_beep");
        EXPECT_NE(e.clip, "button_click");
    }
}

// A race played with keys: the engine's pitch, sampled every frame, climbs within each gear and falls
// after each up-shift; every up-shift restarts the gear-change sound and the nitro hiss starts.
TEST(RaceSound, TheEngineRisesWithTheRevsAndDipsAtEveryUpShift) {
    RaceSession s("engine", 11, 3);
    ASSERT_TRUE(s.Start("Race City"));
    ASSERT_TRUE(RunToStart(s));
    GameManager* race = s.Race();
    VehicleController* car = race->playerController.Get();
    ASSERT_TRUE(car && car->engineAudioSource && car->switchGearAudioSource && car->nitroAudioSource);
    const std::string gearPath = car->switchGearAudioSource->gameObject().Path();
    const std::string nitroPath = car->nitroAudioSource->gameObject().Path();
    struct Shift {
        float before, lowest, peak;
    };
    std::vector<Shift> shifts;
    float lastPitch = car->engineAudioSource->pitch, peak = lastPitch;
    int gear = car->currentTransmission;
    bool nitroLit = false;
    for (int f = 0; f < 6000 && !race->hasPlayerFinished; ++f) {
        // Up-shift on the limiter's doorstep, as a careful player does: near the gear's limit.
        const size_t g = static_cast<size_t>(car->currentTransmission);
        if (car->startDriving && g + 1 < car->gears.size() &&
            car->currentSpeed > 0.9f * static_cast<float>(car->gears[g].maxTransferSpeed)) {
            Push(s, Platform::InputEvent::Kind::KeyDown, "E");
            Push(s, Platform::InputEvent::Kind::KeyUp, "E");
            if (!nitroLit) {
                Push(s, Platform::InputEvent::Kind::KeyDown, "Space");
                Push(s, Platform::InputEvent::Kind::KeyUp, "Space");
                nitroLit = true;
            }
        }
        s.Frame();
        const float pitch = car->engineAudioSource->pitch;
        if (car->currentTransmission > gear) shifts.push_back({lastPitch, pitch, 0});
        if (!shifts.empty()) {
            shifts.back().lowest = std::min(shifts.back().lowest, pitch);
            shifts.back().peak = std::max(shifts.back().peak, pitch);
        }
        peak = std::max(peak, pitch);
        gear = car->currentTransmission;
        lastPitch = pitch;
    }
    ASSERT_TRUE(race->hasPlayerFinished);
    ASSERT_GE(shifts.size(), 2u) << "the bot did not shift";
    for (size_t i = 0; i < shifts.size(); ++i) {
        EXPECT_LT(shifts[i].lowest, shifts[i].before * 0.97f) << "no dip after shift " << i + 1;
        EXPECT_GT(shifts[i].peak, shifts[i].lowest * 1.05f) << "no rise in gear " << i + 2;
    }
    EXPECT_GT(peak, 1.2f);
    EXPECT_EQ(Starts(s, gearPath).size(), shifts.size());
    EXPECT_FALSE(Starts(s, nitroPath).empty());
    EXPECT_TRUE(Recorder(s).LastVoices().size() > 0);
}

} // namespace
