// The race controller's rules at their edges, on the real race scene with the shipped UI template:
// search length, countdown labels, start judgement, finishes, rewards, progression, levels, pause.
#include "RaceHarness.h"

#include "data/GameAssets.h"
#include "platform/Log.h"
#include "race/RaceText.h"
#include "ui/GameUI.h"
#include "ui/UIManager.h"
#include "vehicle/VehicleController.h"

#include <gtest/gtest.h>

#include <limits>

#include <cmath>

using namespace Korvane::Velotrix;

namespace {

// Works only inside a running test, as there is no current test info elsewhere. Slashes, which
// parameterised tests have in their names, become underscores.
std::string TestName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    return name;
}

// A race on the city track, run until both cars stand on the grid.
struct LoadedRace {
    RaceTest::RaceSession session;
    GameManager* race = nullptr;
    // The constructor returns with the countdown still ahead. The search takes just over two
    // seconds, about 121 frames, so 200 leave some room. It uses EXPECT because the ASSERT macros
    // return from the function, which a constructor does not allow.
    explicit LoadedRace(uint64_t seed = 7, int countdown = 5) : session(TestName(), seed, countdown) {
        EXPECT_TRUE(session.Start("Race City"));
        race = session.Race();
        for (int i = 0; i < 200 && race && !race->playerController; ++i) session.Frame();
        EXPECT_TRUE(race && race->playerController && race->opponentController);
    }
    // These helpers follow the references unchecked. They hold while the race scene is loaded and
    // both cars stand in it.
    UIManager& ui() { return *race->currentUIManager; }
    GameUI& screen() { return ui().inGameUI.gameUI; }
    GameOver& results() { return ui().inGameUI.gameOver; }
    VehicleController& player() { return *race->playerController; }
    VehicleController& opponent() { return *race->opponentController; }
    ValuesToSave& values() { return session.catalogue->valuesToSave; }
    void Frames(int n, double seconds = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) session.Frame(seconds);
    }
    // Gives up quietly after ten seconds, so a test that depends on the start has to notice
    // through its own checks.
    void RunUntilStarted() {
        for (int i = 0; i < 600 && !race->gameStarted; ++i) session.Frame();
    }
    // Puts a car on its lane, `ahead` world units short of its finish point (negative: past it).
    void PlaceShortOfFinish(VehicleController& car, bool playerLane, float ahead) {
        // The offset runs against the driving direction: 0.5 puts the car half a unit before its
        // finish point, -6 puts it six units beyond. Only the position changes; the car keeps its
        // speed.
        const glm::vec3 finish = race->FinishPoint(playerLane);
        car.transform().SetPosition(finish - car.drivingDirection * ahead);
    }
    // An empty reference fails the cast and reads as hidden, so a false result does not tell a
    // missing widget from a switched-off one.
    bool Shown(const Platform::RefBase& widget) {
        const Platform::Object* o = widget.GetObject();
        const auto* c = dynamic_cast<const Platform::Component*>(o);
        return c && c->gameObject().ActiveInHierarchy();
    }
};

// Counts how often an event fires from the moment this object is made. The listener owns a share
// of the counter, so an event that outlives this object still has a valid number to raise.
struct EventCount {
    std::shared_ptr<int> n = std::make_shared<int>(0);
    explicit EventCount(VelotrixEvent& e) {
        auto counter = n;
        e.AddListener([counter] { ++*counter; });
    }
    int operator()() const { return *n; }
};

} // namespace

// ---------------------------------------------------------------- formats

TEST(RaceText, RoundedTwoDigitsAndGeneralTimes) {
    struct Case {
        float value;
        const char* twoDigits;
    };
    // Halves round away from zero: 4.5 gives 05 and 2.5 gives 03, where rounding to even would
    // give 04 and 02. Two digits are a minimum, so 123.4 keeps all three, and a minus sign stands
    // before the padding.
    for (const Case& c : {Case{4.5f, "05"}, Case{0.5f, "01"}, Case{0.45f, "00"}, Case{0.0f, "00"}, Case{2.5f, "03"},
                          Case{25.2f, "25"}, Case{25.5f, "26"}, Case{123.4f, "123"}, Case{-3.4f, "-03"}})
        EXPECT_EQ(RaceText::TwoDigits(c.value), c.twoDigits) << c.value;
    struct Time {
        float value;
        const char* general;
    };
    // Seven significant digits at most, with trailing zeros and a bare decimal point dropped. A
    // seven-digit whole number still appears without an exponent.
    for (const Time& t : {Time{12.3456789f, "12.34568"}, Time{3.0f, "3"}, Time{17.25f, "17.25"}, Time{0.1f, "0.1"},
                          Time{0.0f, "0"}, Time{1234567.0f, "1234567"}, Time{-1.0f, "-1"}})
        EXPECT_EQ(RaceText::General(t.value), t.general) << t.value;
}

// ---------------------------------------------------------------- search and countdown

TEST(RaceSearch, TwoSecondsExactlyKeepsSearchingOneMoreFrame) {
    RaceTest::RaceSession session(TestName(), 1);
    ASSERT_TRUE(session.Start("Race City"));
    GameManager* race = session.Race();
    ASSERT_NE(race, nullptr);
    // A frame of 1/16 s adds exactly; 32 of them make exactly 2.0.
    for (int i = 0; i < 200 && race->findPlayersTimer < 2.0f; ++i) session.Frame(1.0 / 16.0);
    // The case only means something at exactly 2.0, so the test stops here if the sum is off by
    // the smallest bit.
    ASSERT_EQ(race->findPlayersTimer, 2.0f);
    EXPECT_FALSE(race->playerController) << "at exactly 2.0 the search goes on";
    EXPECT_EQ(race->currentUIManager->inGameUI.preGameTimer.timer->text, "02");
    // The timer passes 2.0 to 2.0625, and both cars appear within this same frame.
    session.Frame(1.0 / 16.0);
    EXPECT_TRUE(race->playerController);
    EXPECT_TRUE(race->opponentController);
}

TEST(RaceCountdown, LabelsAtTheirEdges) {
    LoadedRace r;
    struct Case {
        float remaining;
        const char* label;
    };
    // One frame of 1/16 s runs; the elapsed time before it is chosen so that `remaining` is left.
    for (const Case& c : {Case{4.5f, "05"}, Case{0.5f, "01"}, Case{0.45f, "GO!"}, Case{0.0f, "GO!"}}) {
        r.race->countdownValue = 5;
        // For 4.5 the timer is set to 0.4375; the frame adds 0.0625 to make 0.5, which leaves 4.5
        // of the five seconds. The label is drawn from the time after the step, not before it.
        r.race->currentTimerValue = 5.0f - c.remaining - 0.0625f;
        r.session.Frame(1.0 / 16.0);
        EXPECT_EQ(r.screen().countdownText->text, c.label) << c.remaining;
        // Even with nothing left the race has not begun, as "GO!" stays up for 0.3 s before the
        // start.
        EXPECT_FALSE(r.race->gameStarted);
    }
}

TEST(RaceCountdown, ZeroShowsGoAtOnceAndStartsAfterThreeTenths) {
    LoadedRace r(7, 0);
    // A countdown of zero is a valid setting and is not replaced by a default.
    EXPECT_FLOAT_EQ(r.race->countdownValue, 0.0f);
    r.Frames(1, 1.0 / 16.0);
    EXPECT_EQ(r.screen().countdownText->text, "GO!");
    r.Frames(3, 1.0 / 16.0); // 0.25 s
    EXPECT_FALSE(r.race->gameStarted);
    r.Frames(1, 1.0 / 16.0); // 0.3125 s
    EXPECT_TRUE(r.race->gameStarted);
}

// ---------------------------------------------------------------- start judgement

TEST(RaceStart, JudgementOnTheBoundsAndBeyond) {
    struct Case {
        glm::vec2 range;
        float tacho;
        bool perfect, good;
    };
    // Both bounds belong to the perfect range. Around -50 to 50 the good band reaches 20 further
    // on each side, its ends included: 70 is good, 71 is not. With the bounds reversed, a value on
    // a bound is still perfect, but 60 and 20 earn no good start.
    const Case cases[] = {
        {{-50, 50}, -50, true, false}, {{-50, 50}, 50, true, false},  {{-50, 50}, 0, true, false},
        {{-50, 50}, -70, false, true}, {{-50, 50}, 70, false, true},  {{-50, 50}, -70.5f, false, false},
        {{-50, 50}, 71, false, false}, {{50, -50}, 50, true, false},  {{50, -50}, 60, false, false},
        {{10, -10}, 20, false, false}, {{10, -10}, -10, true, false},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh race, because a start sets flags, fires events and hides widgets
        // that would carry over.
        LoadedRace r;
        EventCount perfectEvents(r.race->perfectStartEvent);
        EventCount startEvents(r.race->raceStartedEvent);
        r.race->CurrentDashboard()->perfectStartRange = c.range;
        // Tacho and speed are set right before the direct call to StartRace, with no frame between
        // in which the car could change them.
        r.player().currentTacho = c.tacho;
        r.player().currentSpeed = 30;
        r.race->StartRace();
        const std::string what = "range " + std::to_string(c.range.x) + ".." + std::to_string(c.range.y) + " tacho " +
                                 std::to_string(c.tacho);
        EXPECT_EQ(r.race->playerPerfectStart, c.perfect) << what;
        EXPECT_EQ(r.race->playerGoodStart, c.good) << what;
        EXPECT_EQ(perfectEvents(), c.perfect ? 1 : 0) << what;
        EXPECT_EQ(startEvents(), 1);
        EXPECT_TRUE(r.race->gameStarted);
        // A perfect or good start drops the revved speed to zero at once. A bad one leaves it at
        // 30 here, to be pulled down over the following frames.
        EXPECT_EQ(r.player().currentSpeed, c.perfect || c.good ? 0.0f : 30.0f) << what;
        const char* popup = c.perfect ? "Perfect Start!" : c.good ? "Good Start" : "";
        // An empty text stands for no message, in which case the popup must stay hidden.
        if (*popup) {
            EXPECT_TRUE(r.Shown(r.screen().gamePopUp)) << what;
            EXPECT_EQ(r.screen().gamePopUp->text, popup) << what;
        } else {
            EXPECT_FALSE(r.Shown(r.screen().gamePopUp)) << what;
        }
        EXPECT_FALSE(r.Shown(r.screen().countdownText));
        EXPECT_FALSE(r.Shown(r.race->CurrentDashboard()->gasButton));
    }
}

TEST(RaceStart, BadStartPullsTheRevvedSpeedDownBeforeDriving) {
    LoadedRace r;
    r.player().currentTacho = -100;
    r.player().currentSpeed = 30;
    r.race->StartRace();
    // The car's own dashboard range is in use here, so this confirms that -100 really is a bad
    // start.
    ASSERT_FALSE(r.race->playerPerfectStart || r.race->playerGoodStart);
    int frames = 0;
    // The car begins to drive only when the pull-down is over. The limit of 120 frames keeps a car
    // that never gets there from hanging the test.
    while (!r.player().startDriving && frames < 120) {
        r.Frames(1);
        ++frames;
    }
    EXPECT_TRUE(r.player().startDriving);
    EXPECT_LT(r.player().currentSpeed, 1.0f);
    // If 10/60 of the speed goes in each frame, 30 falls below 1 after 19 frames. More than 5 is
    // therefore a loose bound that still rules out an instant drop.
    EXPECT_GT(frames, 5) << "the blend takes several frames at 10 x frame time";
}

// ---------------------------------------------------------------- finishes

TEST(RaceFinish, SameFrameCrossingGoesToThePlayer) {
    LoadedRace r;
    r.RunUntilStarted();
    EventCount playerDone(r.race->playerFinishedEvent);
    EventCount opponentDone(r.race->opponentFinishedEvent);
    EventCount victory(r.race->victoryEvent);
    // Both cars stand equally close, so neither has an advantage in distance and the result
    // depends on how a tie is settled.
    r.PlaceShortOfFinish(r.player(), true, 0.5f);
    r.PlaceShortOfFinish(r.opponent(), false, 0.5f);
    r.Frames(1);
    EXPECT_TRUE(r.race->hasPlayerFinished);
    EXPECT_TRUE(r.race->hasOpponentFinished);
    EXPECT_EQ(victory(), 1);
    EXPECT_EQ(r.results().result->text, "Victory");
    // The opponent's finish in the same frame replaced "not finished" with its time.
    EXPECT_EQ(r.results().secondPlayerStats->text,
              r.race->opponentName + " |  Time - " + RaceText::General(r.race->opponentTime));
    // The cars are at or past their finish points for another half second, which would fire the
    // events again if a finish were not remembered.
    r.Frames(30);
    EXPECT_EQ(playerDone(), 1) << "each finish is latched once";
    EXPECT_EQ(opponentDone(), 1);
}

TEST(RaceFinish, OvershootWithinOneFrameStillFinishes) {
    LoadedRace r;
    r.RunUntilStarted();
    // Already six units past the point, as after one long step. The finish must be judged by
    // having passed the point, not by being near it.
    r.PlaceShortOfFinish(r.player(), true, -6.0f);
    r.Frames(1);
    EXPECT_TRUE(r.race->hasPlayerFinished);
    EXPECT_TRUE(r.player().isFinished);
    EXPECT_FALSE(r.race->hasOpponentFinished);
    // The line without a time has two spaces before the bar, the one with a time has a single
    // space.
    EXPECT_EQ(r.results().secondPlayerStats->text, r.race->opponentName + "  |  Time - not finished");
}

// ---------------------------------------------------------------- rewards and progression

namespace {
// The results of a race that ends now, with the cars `gap` apart and the given start and shifts.
void Finish(LoadedRace& r, bool won, float gap, bool perfect, bool good, int shifts) {
    // These values are written over whatever the race had judged so far, and ShowMenu is then
    // called directly, without a finish being detected.
    r.race->playerPerfectStart = perfect;
    r.race->playerGoodStart = good;
    r.race->perfectShifts = shifts;
    // The cars differ only along z, so their distance is exactly `gap`, with the player in front.
    r.player().transform().SetPosition({-2.1f, 0, 100});
    r.opponent().transform().SetPosition({-2.1f, 0, 100 - gap});
    r.race->ShowMenu(won);
}
// The piece shared by the reward labels: it closes the points, draws the bar and opens the money.
// The points go before it and the amount after it.
const std::string kMid = " points</color><color=#FFFFFFFF> | </color><color=#00FF21FF>$";
} // namespace

TEST(RaceRewards, WinWithPerfectStartShiftsAndDistance) {
    // For 12.6 the score is 100 + 30 + 3 × 5 + 25.2, cut to 170, and the money is 500 + 150 + 3 ×
    // 25 + 37.8, cut to 762 although the label shows $38. For 12.75 the distance gives 25.5
    // points, shown as 26 but paid as 25, and $38.25, which makes 763.
    struct Case {
        float gap;
        const char* distanceLabel;
        int score, money;
    };
    // s = (100, 20, 30, 10, 5, 2), m = (500, 100, 150, 50, 25, 3): the label rounds, the total truncates.
    for (const Case& c :
         {Case{12.6f, "25 points</color><color=#FFFFFFFF> | </color><color=#00FF21FF>$38", 170, 762},
          Case{12.75f, "26 points</color><color=#FFFFFFFF> | </color><color=#00FF21FF>$38", 170, 763}}) {
        LoadedRace r;
        r.values().currentScore = 0;
        r.values().currentMoney = 0;
        r.values().currentLevel = 2; // the last level: no level-up in the way
        Finish(r, true, c.gap, true, false, 3);
        GameOver& g = r.results();
        EXPECT_EQ(g.result->text, "Victory");
        EXPECT_EQ(g.raceProfit->text, "Race Profit: <color=#00FF21FF>100" + kMid + "500</color>");
        EXPECT_EQ(g.perfectStart->text, "Perfect Start: <color=#00FF21FF>30" + kMid + "150</color>");
        EXPECT_EQ(g.perfectShifts->text, "Perfect Shifts: <color=#00FF21FF>x3</color><color=#FFFFFFFF> - "
                                         "</color><color=#00FF21FF>15" +
                                             kMid + "75</color>");
        EXPECT_EQ(g.distanceBonus->text,
                  std::string("Distance Bonus: <color=#00FF21FF>") + c.distanceLabel + "</color>")
            << c.gap;
        EXPECT_EQ(g.generalRaceProfit->text,
                  "<color=#00FF21FF>+ " + std::to_string(c.score) + kMid + std::to_string(c.money) + "</color>");
        EXPECT_EQ(r.values().currentScore, c.score);
        EXPECT_EQ(r.values().currentMoney, c.money);
        // The file is read with no frame in between, so the results must be saved within ShowMenu
        // itself.
        const std::string saved = RaceTest::ReadFile(r.session.SaveFile());
        EXPECT_NE(saved.find("\"currentScore\":" + std::to_string(c.score)), std::string::npos) << saved;
    }
}

TEST(RaceRewards, LossWithGoodStartAndNoShifts) {
    LoadedRace r;
    r.values().currentScore = 0;
    r.values().currentMoney = 0;
    // With the opponent marked as finished, its line shows the time set here instead of "not
    // finished".
    r.race->hasOpponentFinished = true;
    r.race->opponentTime = 15.5f;
    r.race->playerTime = 16.25f;
    Finish(r, false, 8.0f, false, true, 0);
    GameOver& g = r.results();
    EXPECT_EQ(g.result->text, "Defeat");
    EXPECT_EQ(g.firstPlayerStats->text, r.race->opponentName + " |  Time - 15.5");
    EXPECT_EQ(g.secondPlayerStats->text, "Tester |  Time - 16.25");
    EXPECT_EQ(g.perfectStart->text, "Good Start: <color=#00FF21FF>10" + kMid + "50</color>");
    EXPECT_EQ(g.perfectShifts->text, "Perfect Shifts: 0 points | $0");
    // The cars are 8 apart, yet a loss pays nothing for distance.
    EXPECT_EQ(g.distanceBonus->text, "Distance Bonus: 0 points | $0");
    // 20 for the loss and 10 for the good start; the money is 100 + 50 in the same way.
    EXPECT_EQ(r.values().currentScore, 30);
    EXPECT_EQ(r.values().currentMoney, 150);
}

// Score and money stop at the save file's 32-bit limits instead of wrapping round.
TEST(RaceRewards, TotalsSaturateAtThe32BitLimits) {
    // In the first row 2147483640 + 170 would pass the maximum of 2147483647, so the score stops
    // there while the money rises normally. The last row starts at the minimum and must simply go
    // up, not be taken for an overflow.
    struct Case {
        int32_t scoreBefore, moneyBefore;
        int32_t scoreAfter, moneyAfter;
    };
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    // A win with a perfect start and three shifts pays 170 points and $762 (see above).
    for (const Case& c :
         {Case{2147483640, 0, kMax, 762}, Case{kMax, kMax, kMax, kMax}, Case{kMin, kMin, kMin + 170, kMin + 762}}) {
        SCOPED_TRACE(std::to_string(c.scoreBefore) + " / " + std::to_string(c.moneyBefore));
        LoadedRace r;
        r.values().currentScore = c.scoreBefore;
        r.values().currentMoney = c.moneyBefore;
        r.values().currentLevel = 2;
        Finish(r, true, 12.6f, true, false, 3);
        EXPECT_EQ(r.values().currentScore, c.scoreAfter);
        EXPECT_EQ(r.values().currentMoney, c.moneyAfter);
        const std::string saved = RaceTest::ReadFile(r.session.SaveFile());
        EXPECT_NE(saved.find("\"currentScore\":" + std::to_string(c.scoreAfter)), std::string::npos) << saved;
    }
}

TEST(RaceProgression, OpponentsInOrderUntilAllAreBeaten) {
    struct Case {
        bool random;
        int before, after;
    };
    // A win moves on to the next opponent until 3, one past the last index of the list, and stays
    // there. With random opponents the position does not move at all.
    for (const Case& c : {Case{false, 0, 1}, Case{false, 2, 3}, Case{false, 3, 3}, Case{true, 1, 1}}) {
        LoadedRace r;
        r.session.catalogue->randomOpponents = c.random;
        r.values().currentOpponent = c.before;
        Finish(r, true, 1.0f, false, false, 0);
        EXPECT_EQ(r.values().currentOpponent, c.after) << c.before << (c.random ? " random" : "");
        r.session.catalogue->randomOpponents = false;
    }
}

TEST(RaceProgression, ThirdOpponentTakesThePlayersParametersAndAFourthIsRandom) {
    for (int current : {2, 3}) {
        // The session is built by hand because the catalogue has to be changed before the scene
        // starts, and LoadedRace starts it in its constructor.
        RaceTest::RaceSession session(TestName() + std::to_string(current), 11);
        session.catalogue->valuesToSave.currentOpponent = current;
        // Index 2 is the third entry; the distinct name shows that this very entry was used. A
        // position of 3 lies beyond the list and leads to the random pick.
        session.catalogue->opponentCarsList[2].name = "Third";
        ASSERT_TRUE(session.Start("Race City"));
        for (int i = 0; i < 200 && !session.Race()->opponentController; ++i) session.Frame();
        GameManager* race = session.Race();
        ASSERT_TRUE(race->opponentController);
        if (current == 2) {
            EXPECT_EQ(race->opponentName, "Third");
            EXPECT_EQ(race->opponentController->carInfo.MaxSpeed, race->playerController->carInfo.MaxSpeed);
        } else {
            EXPECT_NE(race->opponentName, "AI") << "a random pick of the list still shows its name";
        }
    }
}

TEST(RaceLevels, LevelUpOnlyAboveTheBandAndNotPastTheLast) {
    // Starting from 50, a win makes 150, above 100, so the level becomes 1. From 250 it makes 350,
    // above 300 as well, and two levels are gained in one go. From 70 a loss makes exactly 100,
    // which is not enough. The popup counts from 1, so level 1 is announced as 2.
    struct Case {
        const char* what;
        int level, scoreBefore;
        bool won;
        int levelAfter;
        const char* popup; // nullptr: hidden
    };
    // Levels: [0,100], [100,300], [300,700]; a win here pays 100 + 0, a loss 20 + 10 (good start).
    const Case cases[] = {
        {"one mark", 0, 50, true, 1, "New Level - 2!"},
        {"two marks at once", 0, 250, true, 2, "New Level - 3!"},
        {"exactly on limits.y", 0, 70, false, 0, nullptr},
        {"last level", 2, 5000, true, 2, nullptr},
    };
    for (const Case& c : cases) {
        LoadedRace r;
        r.values().currentLevel = c.level;
        r.values().currentScore = c.scoreBefore;
        // A loss is given a good start and a win none, and a gap of zero keeps the distance bonus
        // out of the sums.
        Finish(r, c.won, 0.0f, false, !c.won, 0);
        EXPECT_EQ(r.values().currentLevel, c.levelAfter) << c.what;
        GameOver& g = r.results();
        if (c.popup) {
            EXPECT_TRUE(r.Shown(g.newLevelPopup)) << c.what;
            EXPECT_EQ(g.newLevelPopup->text, c.popup) << c.what;
        } else {
            EXPECT_FALSE(r.Shown(g.newLevelPopup)) << c.what;
        }
        // The level must reach the file together with the results, whether or not it changed.
        const std::string saved = RaceTest::ReadFile(r.session.SaveFile());
        EXPECT_NE(saved.find("\"currentLevel\":" + std::to_string(c.levelAfter)), std::string::npos) << c.what;
    }
}

// ---------------------------------------------------------------- pause, options, exit, popup, nitro

TEST(RacePause, DuringTheCountdownFreezesItAndResumeShowsCountdownAndGas) {
    LoadedRace r;
    r.Frames(30);
    const float elapsed = r.race->currentTimerValue;
    // The same method pauses and resumes, so the second call below takes the first one back.
    r.race->Pause();
    EXPECT_TRUE(r.race->pause);
    EXPECT_EQ(r.session.engine.time().timeScale, 0.0f);
    EXPECT_TRUE(r.Shown(r.ui().inGameUI.pauseMenu.resumeButton));
    r.Frames(60);
    // Compared without tolerance, as a time scale of zero must add nothing at all over sixty
    // frames.
    EXPECT_EQ(r.race->currentTimerValue, elapsed);
    r.race->Pause();
    EXPECT_FALSE(r.race->pause);
    EXPECT_EQ(r.session.engine.time().timeScale, 1.0f);
    EXPECT_TRUE(r.Shown(r.screen().countdownText));
    EXPECT_TRUE(r.Shown(r.race->CurrentDashboard()->gasButton));
    EXPECT_FALSE(r.Shown(r.ui().inGameUI.pauseMenu.resumeButton));
}

TEST(RacePause, AfterTheStartResumeKeepsCountdownAndGasHidden) {
    LoadedRace r;
    r.RunUntilStarted();
    r.Frames(10);
    const float time = r.race->playerTime;
    r.race->Pause();
    r.Frames(30);
    EXPECT_EQ(r.race->playerTime, time);
    r.race->Pause();
    // Resuming must look at whether the race has started: bringing back the widgets of the
    // countdown would put a gas button on a moving race.
    EXPECT_FALSE(r.Shown(r.screen().countdownText));
    EXPECT_FALSE(r.Shown(r.race->CurrentDashboard()->gasButton));
    EXPECT_TRUE(r.Shown(r.race->CurrentDashboard()->nextGearButton));
}

TEST(RacePause, OptionsToggledBackAndResumedFromThere) {
    LoadedRace r;
    r.race->Pause();
    r.race->OptionsMenu();
    EXPECT_TRUE(r.race->isOptionsMenuOpened);
    EXPECT_TRUE(r.Shown(r.ui().menuUI.settingsMenu.backButton));
    EXPECT_FALSE(r.Shown(r.ui().inGameUI.pauseMenu.resumeButton));
    // The options call toggles as well. Closing the settings returns to the pause page, and the
    // race stays paused.
    r.race->OptionsMenu();
    EXPECT_FALSE(r.race->isOptionsMenuOpened);
    EXPECT_TRUE(r.Shown(r.ui().inGameUI.pauseMenu.resumeButton));
    r.race->OptionsMenu();
    // Called with the settings open, this resumes the race directly and has to close the settings
    // page too, or it would stay over the running race.
    r.race->Pause();
    EXPECT_FALSE(r.race->pause);
    EXPECT_FALSE(r.race->isOptionsMenuOpened);
    EXPECT_FALSE(r.Shown(r.ui().menuUI.settingsMenu.backButton));
}

TEST(RacePause, ExitRestoresTimeScaleAndLoadsSceneZero) {
    LoadedRace r;
    r.race->Pause();
    r.race->Exit();
    // The time scale and the listener's pause do not belong to the race scene. Left as they were,
    // they would keep the next scene frozen and silent.
    EXPECT_EQ(r.session.engine.time().timeScale, 1.0f);
    EXPECT_FALSE(Platform::AudioListener::pause);
    // The new scene is in place after the next frame. From then on the race and its widgets must
    // no longer be used through `r`.
    r.Frames(1);
    EXPECT_EQ(r.session.engine.ActiveScene().BuildIndex(), 0);
}

TEST(RacePopup, HiddenTwoSecondsAfterTheStartUnlessAResumeHidesIt) {
    for (bool resume : {false, true}) {
        LoadedRace r;
        // Zero has to lie where a message is earned, which the assertion after the start confirms.
        r.player().currentTacho = 0;
        r.race->StartRace();
        ASSERT_TRUE(r.Shown(r.screen().gamePopUp));
        r.Frames(30);
        if (resume) {
            // Pause and resume follow each other without a frame, so it is the resume that hides
            // the message and not the passing of time.
            r.race->Pause();
            r.race->Pause();
            EXPECT_FALSE(r.Shown(r.screen().gamePopUp)) << "a resume cuts the message short";
            continue;
        }
        r.Frames(84); // 1.9 s in all
        EXPECT_TRUE(r.Shown(r.screen().gamePopUp));
        // This makes 122 frames, a little over two seconds.
        r.Frames(8);
        EXPECT_FALSE(r.Shown(r.screen().gamePopUp));
    }
}

TEST(RaceNitro, EmptyTankStillFiresStartThenEnd) {
    LoadedRace r;
    r.RunUntilStarted();
    EventCount started(r.race->startUsingNitroEvent);
    EventCount ended(r.race->endUsingNitroEvent);
    // Set by hand so that the car counts as driving without waiting for its launch to finish.
    r.player().startDriving = true;
    r.player().currentNitro = 0;
    r.race->EnableNitro();
    // The start event fires inside the call, before any frame, even though there is nothing to
    // burn. The end follows once the car has been updated, so listeners that switch something on
    // are also told to switch it off.
    EXPECT_EQ(started(), 1);
    r.Frames(3);
    EXPECT_GE(ended(), 1);
    EXPECT_FALSE(r.player().isNitro);
}

TEST(RaceControls, GearAndNitroBeforeTheStartAreIgnored) {
    LoadedRace r;
    EventCount nitro(r.race->startUsingNitroEvent);
    EventCount up(r.race->gearUpEvent);
    // The cars are on the grid with the countdown running. Both calls must leave the gearbox alone
    // and fire no event, so that no sound or effect answers a press that did nothing.
    r.race->SwitchGear("+");
    r.race->EnableNitro();
    EXPECT_EQ(r.player().currentTransmission, 0);
    EXPECT_EQ(nitro(), 0);
    EXPECT_EQ(up(), 0);
}

TEST(RaceEvents, StartSignalFiresAfterHidingAndBeforeTheFlagLossOnDefeat) {
    LoadedRace r;
    // Each flag begins with the value that would be wrong, so the checks also fail if the event
    // never fires.
    bool startedBefore = true, gasShownAtEvent = true, countdownShownAtEvent = true;
    r.race->raceStartedEvent.AddListener([&] {
        // The state is copied at the moment of the event, since after the frame it would be too
        // late to tell the order. Listeners still see the race as not started, with the countdown
        // and the gas button already hidden.
        startedBefore = r.race->gameStarted;
        gasShownAtEvent = r.Shown(r.race->CurrentDashboard()->gasButton);
        countdownShownAtEvent = r.Shown(r.screen().countdownText);
    });
    r.RunUntilStarted();
    EXPECT_FALSE(startedBefore);
    EXPECT_FALSE(gasShownAtEvent);
    EXPECT_FALSE(countdownShownAtEvent);

    EventCount loss(r.race->lossEvent);
    EventCount victory(r.race->victoryEvent);
    r.PlaceShortOfFinish(r.opponent(), false, 0.5f);
    r.Frames(1);
    // The opponent has to be in before the player is moved; otherwise both might finish in one
    // frame, which counts as a victory.
    ASSERT_TRUE(r.race->hasOpponentFinished);
    r.PlaceShortOfFinish(r.player(), true, 0.5f);
    r.Frames(1);
    // The defeat is announced when the player comes in, and the winner's line then stands first in
    // the results.
    EXPECT_EQ(loss(), 1);
    EXPECT_EQ(victory(), 0);
    EXPECT_EQ(r.results().result->text, "Defeat");
    EXPECT_EQ(r.results().firstPlayerStats->text,
              r.race->opponentName + " |  Time - " + RaceText::General(r.race->opponentTime));
}

TEST(RaceCountdown, AScreenWithoutItsCountdownLabelStillStarts) {
    LoadedRace r;
    // An empty reference stands for a screen built without this label. The start must follow from
    // the timer alone, with writing to the label and hiding it skipped.
    r.screen().countdownText = nullptr;
    r.RunUntilStarted();
    EXPECT_TRUE(r.race->gameStarted);
}
