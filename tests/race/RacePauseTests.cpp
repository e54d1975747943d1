// Pausing a race, as a player does it: by key, pad, the on-screen button or the window losing focus.
// A paused race ends exactly as the same race unpaused; the opponent search holds while the window
// is away; the settings page over the pause page offers nothing that does not work in a race; keys
// reach the pause page and back when the race has no cars.
#include "RaceHarness.h"

#include "platform/Log.h"
#include "ui/UIManager.h"
#include "vehicle/VehicleController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace Korvane::Velotrix;
using Kind = Platform::InputEvent::Kind;
namespace fs = std::filesystem;

namespace {

std::string TestName(const std::string& suffix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name() + "-" + suffix;
    for (char& c : name)
        if (c == '/' || c == ' ') c = '_';
    return name;
}

void Push(RaceTest::RaceSession& s, Kind kind, const std::string& path = "") {
    Platform::InputEvent e;
    e.kind = kind;
    e.path = path;
    s.engine.input().Push(e);
}

void Tap(RaceTest::RaceSession& s, const std::string& key) {
    Push(s, Kind::KeyDown, key);
    Push(s, Kind::KeyUp, key);
}

// A player who acts on what the race shows, never on the frame count: holds gas (W) for the last
// second of the countdown, shifts up every 2.5 s of race time and lights nitro at the first shift.
// A paused frame shows nothing new, so the same race gets the same presses, paused or not.
struct Driver {
    double nextShift = 0;
    bool nitro = false;
    void Act(RaceTest::RaceSession& s) {
        GameManager& race = *s.Race();
        if (!race.gameStarted) {
            // The gas is held again after a focus loss let it go.
            if (race.countdownValue - race.currentTimerValue < 0.95f && !race.pressGas) Push(s, Kind::KeyDown, "W");
            return;
        }
        if (race.pressGas) Push(s, Kind::KeyUp, "W");
        if (nextShift == 0) nextShift = race.playerTime + 2.5;
        if (race.playerTime < nextShift) return;
        Tap(s, "E");
        if (!nitro) Tap(s, "Space");
        nitro = true;
        nextShift += 2.5;
    }
};

struct Outcome {
    float playerTime = 0, opponentTime = 0;
    int32_t perfectShifts = 0;
    bool perfectStart = false, goodStart = false;
    std::string save;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << "player " << o.playerTime << " s, opponent " << o.opponentTime << " s, " << o.perfectShifts
               << " perfect shifts, start " << o.perfectStart << o.goodStart << ", save " << o.save;
}

// How a pause is asked for and taken back.
enum class Way { Escape, P, PadStart, OnScreen, FocusLoss };
struct PauseCase {
    const char* name;
    Way way;
    bool inCountdown; // pause during the countdown (with the gas held), else during the race
};

void AskPause(RaceTest::RaceSession& s, Way way) {
    switch (way) {
    case Way::Escape:
        Tap(s, "Escape");
        break;
    case Way::P:
        Tap(s, "P");
        break;
    case Way::PadStart:
        Tap(s, "Pad Start");
        break;
    case Way::OnScreen:
        Push(s, Kind::WidgetClick, "Race Screen/Pause");
        break;
    case Way::FocusLoss:
        Push(s, Kind::FocusLost);
        break;
    }
}

void AskResume(RaceTest::RaceSession& s, Way way) {
    if (way == Way::OnScreen || way == Way::FocusLoss) {
        Push(s, Kind::WidgetClick, "Pause Menu/Resume");
    } else {
        AskPause(s, way);
    }
}

// Plays one race on the city track to both finishes. With a case, pauses whenever the race reaches
// one of the case's moments, for 25 frames, then resumes in the frame that goes on with the race.
Outcome PlayRace(const std::string& name, const PauseCase* pauses) {
    RaceTest::RaceSession s(name, 11);
    EXPECT_TRUE(s.Start("Race City"));
    const float countdownMoments[] = {1.0f, 2.2f, 4.3f, 4.6f}; // the last two with the gas held
    const float raceMoments[] = {0.1f, 1.7f, 3.1f, 5.0f, 6.6f};
    size_t next = 0;
    int pausesTaken = 0;
    Driver driver;
    for (int frame = 0; frame < 6000; ++frame) {
        GameManager* race = s.Race();
        if (!race) break;
        if (race->hasPlayerFinished && race->hasOpponentFinished) break;
        if (race->playerController && !race->hasPlayerFinished) {
            const bool countdown = !race->gameStarted;
            const float now = countdown ? race->currentTimerValue : race->playerTime;
            const auto& moments = pauses && pauses->inCountdown
                                      ? std::vector<float>(std::begin(countdownMoments), std::end(countdownMoments))
                                      : std::vector<float>(std::begin(raceMoments), std::end(raceMoments));
            if (pauses && countdown == pauses->inCountdown && next < moments.size() && now >= moments[next]) {
                ++next;
                AskPause(s, pauses->way);
                s.Frame();
                EXPECT_TRUE(race->pause) << pauses->name;
                for (int i = 0; i < 25; ++i) s.Frame();
                AskResume(s, pauses->way);
                ++pausesTaken;
            }
            driver.Act(s);
        }
        s.Frame();
    }
    GameManager& race = *s.Race();
    EXPECT_TRUE(race.hasPlayerFinished && race.hasOpponentFinished) << name;
    if (pauses) {
        EXPECT_GE(pausesTaken, 4) << pauses->name;
    }
    return {race.playerTime,         race.opponentTime,    race.perfectShifts,
            race.playerPerfectStart, race.playerGoodStart, RaceTest::ReadFile(s.SaveFile())};
}

} // namespace

TEST(RacePause, APausedRaceEndsExactlyAsTheSameRaceUnpaused) {
    const Outcome unpaused = PlayRace(TestName("unpaused"), nullptr);
    ASSERT_GT(unpaused.perfectShifts + int(unpaused.perfectStart) + int(unpaused.goodStart), 0)
        << "the race pays more than the bare win or loss, so a changed payout shows";
    const PauseCase cases[] = {
        {"Escape in the countdown", Way::Escape, true},
        {"Escape in the race", Way::Escape, false},
        {"P in the countdown", Way::P, true},
        {"P in the race", Way::P, false},
        {"pad Start in the countdown", Way::PadStart, true},
        {"pad Start in the race", Way::PadStart, false},
        {"on-screen button in the countdown", Way::OnScreen, true},
        {"on-screen button in the race", Way::OnScreen, false},
        {"focus loss in the countdown", Way::FocusLoss, true},
        {"focus loss in the race", Way::FocusLoss, false},
    };
    for (const PauseCase& c : cases) EXPECT_EQ(PlayRace(TestName(c.name), &c), unpaused) << c.name;
}

namespace {
// A widget (or a page's own object) is on screen.
bool Shown(const Platform::RefBase& widget) {
    const Platform::Object* o = widget.GetObject();
    if (const auto* object = dynamic_cast<const Platform::GameObject*>(o)) return object->ActiveInHierarchy();
    const auto* c = dynamic_cast<const Platform::Component*>(o);
    return c && c->gameObject().ActiveInHierarchy();
}
} // namespace

TEST(RacePause, AFocusLossDuringTheSearchPausesItUntilThePlayerResumes) {
    RaceTest::RaceSession s(TestName("search"), 3);
    ASSERT_TRUE(s.Start("Race City"));
    for (int i = 0; i < 30; ++i) s.Frame();
    GameManager& race = *s.Race();
    InGameUI& panels = race.currentUIManager->inGameUI;
    ASSERT_TRUE(Shown(panels.preGameTimer.status));
    const float searched = race.findPlayersTimer;
    Push(s, Kind::FocusLost);
    for (int i = 0; i < 600; ++i) s.Frame(); // ten seconds away
    EXPECT_TRUE(race.pause);
    EXPECT_TRUE(Shown(panels.pauseMenu.mainObject));
    EXPECT_FALSE(race.playerController) << "no race started while the window was away";
    EXPECT_EQ(race.findPlayersTimer, searched);
    Push(s, Kind::WidgetClick, "Pause Menu/Resume");
    s.Frame();
    EXPECT_FALSE(race.pause);
    EXPECT_TRUE(Shown(panels.preGameTimer.status)) << "the search goes on where it stood";
    EXPECT_FALSE(Shown(panels.gameUI.mainObject));
    for (int i = 0; i < 200 && !race.opponentController; ++i) s.Frame();
    EXPECT_TRUE(race.opponentController);
    EXPECT_GT(race.findPlayersTimer, 2.0f);
    EXPECT_LT(race.findPlayersTimer, 2.0f + 1.5f / 60.0f);
}

// The settings page opened from the pause page: no reset of progress in a race, and Backspace or
// pad B go back to the pause page as the page's back button does.
TEST(RacePause, TheSettingsPageOverThePausePageHasNoResetAndGoesBackByKey) {
    for (const char* back : {"Backspace", "Pad B"}) {
        RaceTest::RaceSession s(TestName(back), 3);
        ASSERT_TRUE(s.Start("Race City"));
        for (int i = 0; i < 200 && !(s.Race() && s.Race()->opponentController); ++i) s.Frame();
        GameManager& race = *s.Race();
        UIManager& ui = *race.currentUIManager;
        Tap(s, "Escape");
        s.Frame();
        Push(s, Kind::WidgetClick, "Pause Menu/Options");
        s.Frame();
        ASSERT_TRUE(race.isOptionsMenuOpened);
        EXPECT_TRUE(Shown(ui.menuUI.settingsMenu.backButton));
        EXPECT_FALSE(Shown(ui.menuUI.settingsMenu.resetButton)) << "progress is reset from the garage";
        Tap(s, back);
        s.Frame();
        EXPECT_FALSE(race.isOptionsMenuOpened) << back;
        EXPECT_TRUE(race.pause) << back;
        EXPECT_TRUE(Shown(ui.inGameUI.pauseMenu.mainObject)) << back;
        EXPECT_FALSE(Shown(ui.menuUI.settingsMenu.backButton)) << back;
        Tap(s, back); // on the pause page itself Back does nothing
        s.Frame();
        EXPECT_TRUE(Shown(ui.inGameUI.pauseMenu.mainObject)) << back;
    }
}

// A race scene without its spawn points shows the race screen with no cars; the keys and the pad
// pause and resume it as the on-screen pause button does.
TEST(RacePause, ARaceWithoutCarsPausesByKeyAndPad) {
    for (const char* key : {"Escape", "P", "Pad Start"}) {
        RaceTest::RaceSession s(TestName(key), 3, 5, [](RaceTest::RaceFolders& f) {
            const fs::path file = f.content / "scenes/Race City.json";
            auto scene = nlohmann::ordered_json::parse(RaceTest::ReadFile(file));
            for (auto& o : scene["objects"])
                if (o.value("name", "") == "Game Manager") o["components"][0].erase("playerSpawnPoint");
            std::ofstream(file) << scene.dump(1);
        });
        Platform::LogCapture log;
        ASSERT_TRUE(s.Start("Race City"));
        for (int i = 0; i < 200; ++i) s.Frame();
        GameManager& race = *s.Race();
        ASSERT_TRUE(log.Contains("There are not spawn points in the scene."));
        ASSERT_TRUE(Shown(race.currentUIManager->inGameUI.gameUI.pauseButton));
        Tap(s, key);
        s.Frame();
        EXPECT_TRUE(race.pause) << key;
        EXPECT_TRUE(Shown(race.currentUIManager->inGameUI.pauseMenu.exitButton)) << key;
        Tap(s, key);
        s.Frame();
        EXPECT_FALSE(race.pause) << key;
        EXPECT_TRUE(Shown(race.currentUIManager->inGameUI.gameUI.pauseButton)) << key;
    }
}
