// GameManager: the time slip on the results ("Game Over/Slip") and the run's place in the personal
// bests. The slip is measured from each car's RunTrace: elapsed times at the feet marks, trap speeds
// over the 20 m before the eighth mile and the finish, the reaction, shifts, nitro and the margin.
// It reads the race and writes labels and the records file; the save file and the rewards are
// untouched.
//
// Rows of the slip, each an object under "Slip" with the labels "Player" and "Opponent" (a row the
// strip is too short for is hidden): "Header" ("You" and the opponent's name), "Reaction" (the player's "-" without a
// gas press after the signal), "Launch" (the start's judgement), "60 ft", "330 ft", "Eighth Mile",
// "Eighth Speed", "1000 ft", "Finish" (its "Label" names the finish's distance), "Trap Speed",
// "Perfect Shifts", "Nitro"; and the single lines "Margin" and "Best".
#include "race/GameManager.h"

#include "data/GameAssets.h"
#include "data/PersonalBests.h"
#include "data/SpeedUnits.h"
#include "platform/Calendar.h"
#include "platform/Engine.h"
#include "ui/UIManager.h"
#include "vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Korvane::Velotrix {

using Platform::Engine;

namespace {

std::string Fixed(float value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
    return text;
}

std::string Seconds(const std::optional<float>& t) { return t ? Fixed(*t, 3) : "-"; }

void SetLabel(Platform::GameObject* row, const char* child, const std::string& text) {
    Platform::GameObject* o = row ? row->Find(child) : nullptr;
    if (Platform::Text* label = o ? o->GetComponent<Platform::Text>() : nullptr) label->text = text;
}

void SetLine(Platform::GameObject* row, const std::string& text) {
    if (Platform::Text* label = row ? row->GetComponent<Platform::Text>() : nullptr) label->text = text;
}

// The race's finish along a lane: the race calls a car finished 1 unit before its finish point.
float FinishMark(float startDistance) { return startDistance - 1.0f; }

} // namespace

void GameManager::BeginSlip() {
    Engine& engine = Engine::Get();
    const Platform::Time& time = engine.time();
    signalTime_ = time.time;
    reaction_.reset();
    if (pressGas) reaction_ = 0.0f; // held through the signal
    const float since = time.blend * time.fixedDeltaTime;
    for (VehicleController* car : {playerController.Get(), opponentController.Get()})
        if (car) car->runTrace.Begin(since, time.fixedDeltaTime, car->distance, car->currentSpeed);
}

void GameManager::NoteGas(bool pressed) {
    if (!pressed || !gameStarted || reaction_) return;
    // Input arrives at the start of a frame; the press counts at the end of the frame that takes it.
    const Platform::Time& time = Engine::Get().time();
    const double now = time.time + static_cast<double>(time.unscaledDeltaTime * time.timeScale);
    reaction_ = static_cast<float>(now - signalTime_);
}

void GameManager::WriteSlip() {
    GameOver& panel = currentUIManager->inGameUI.gameOver;
    Platform::GameObject* slip = panel.mainObject ? panel.mainObject->Find("Slip") : nullptr;
    const VehicleController* player = playerController.Get();
    const VehicleController* opponent = opponentController.Get();
    if (!slip || !player || (!opponent && !practice_)) return;
    static const RunTrace kNoOne; // a practice run's other lane: every figure "-"
    const RunTrace& mine = player->runTrace;
    const RunTrace& theirs = opponent ? opponent->runTrace : kNoOne;
    const float myFinish = FinishMark(startPlayerDistance);
    const float theirFinish = opponent ? FinishMark(startOpponentDistance) : 0.0f;
    const bool mph = SpeedUnits::Mph();
    auto speed = [mph](const std::optional<float>& v) { return v ? SpeedUnits::Tenths(*v, mph) : "-"; };
    auto row = [slip](const char* name) { return slip->Find(name); };

    SetLabel(row("Header"), "Player", "You"); // a nickname fills the row beside it; the column is narrow
    SetLabel(row("Header"), "Opponent", opponent ? opponentName : "");
    SetLabel(row("Reaction"), "Player", Seconds(reaction_));
    SetLabel(row("Reaction"), "Opponent", opponent ? "0.000" : "-"); // the computer moves at the signal
    SetLabel(row("Launch"), "Player", playerPerfectStart ? "Perfect Start" : playerGoodStart ? "Good Start" : "-");
    SetLabel(row("Launch"), "Opponent", opponentPerfectStart ? "Perfect Start" : "-");

    struct Mark {
        const char* row;
        float metres;
    };
    for (const Mark& m : {Mark{"60 ft", SlipMarks::kSixtyFeet}, Mark{"330 ft", SlipMarks::kThreeThirty},
                          Mark{"Eighth Mile", SlipMarks::kEighthMile}, Mark{"1000 ft", SlipMarks::kThousandFeet}}) {
        Platform::GameObject* r = row(m.row);
        if (!r) continue;
        r->SetActive(m.metres <= myFinish); // only where the strip is long enough
        SetLabel(r, "Player", Seconds(mine.TimeAt(m.metres)));
        SetLabel(r, "Opponent", Seconds(theirs.TimeAt(m.metres)));
    }
    if (Platform::GameObject* r = row("Eighth Speed")) {
        r->SetActive(SlipMarks::kEighthMile <= myFinish);
        SetLabel(r, "Player", speed(mine.TrapSpeed(SlipMarks::kEighthMile)));
        SetLabel(r, "Opponent", speed(theirs.TrapSpeed(SlipMarks::kEighthMile)));
    }
    const std::optional<float> myTime = mine.TimeAt(myFinish);
    const std::optional<float> theirTime = theirs.TimeAt(theirFinish);
    SetLabel(row("Finish"), "Label", "Finish (" + std::to_string(std::lround(myFinish)) + " m)");
    SetLabel(row("Finish"), "Player", Seconds(myTime));
    SetLabel(row("Finish"), "Opponent", Seconds(theirTime));
    SetLabel(row("Trap Speed"), "Player", speed(mine.TrapSpeed(myFinish)));
    SetLabel(row("Trap Speed"), "Opponent", speed(theirs.TrapSpeed(theirFinish)));
    SetLabel(row("Perfect Shifts"), "Player", std::to_string(mine.perfectShifts));
    SetLabel(row("Perfect Shifts"), "Opponent", opponent ? std::to_string(theirs.perfectShifts) : "-");
    SetLabel(row("Nitro"), "Player", Fixed(mine.NitroSeconds(), 2) + " s");
    SetLabel(row("Nitro"), "Opponent", opponent ? Fixed(theirs.NitroSeconds(), 2) + " s" : "-");

    // The margin: the winner's lead at its finish, in seconds once both are in, and in metres.
    const bool playerFirst =
        hasPlayerFinished && (!hasOpponentFinished || (myTime && theirTime && *myTime <= *theirTime));
    std::string margin;
    if (!opponent) {
        // alone on the strip: no margin
    } else if (playerFirst && myTime) {
        const std::optional<float> behind = theirs.DistanceAt(*myTime);
        margin = "Won by ";
        if (theirTime) margin += Fixed(*theirTime - *myTime, 3) + " s, ";
        margin += behind ? Fixed(std::max(0.0f, theirFinish - *behind), 1) + " m" : "-";
    } else if (theirTime && myTime) {
        const std::optional<float> behind = mine.DistanceAt(*theirTime);
        margin = "Lost by " + Fixed(*myTime - *theirTime, 3) + " s, " +
                 (behind ? Fixed(std::max(0.0f, myFinish - *behind), 1) + " m" : "-");
    }
    SetLine(row("Margin"), margin);
    SetLine(row("Best"), bestLine_);
}

void GameManager::RecordRun(bool won) {
    const VehicleController* player = playerController.Get();
    if (!player || !gameAssets) return;
    const RunTrace& trace = player->runTrace;
    const float finish = FinishMark(startPlayerDistance);
    FinishedRun run;
    run.car = player->carId;
    const int32_t selected = gameAssets->valuesToSave.selectedCar;
    if (selected >= 0 && static_cast<size_t>(selected) < gameAssets->carsList.size())
        if (const VehicleController* shown =
                gameAssets->carsList[static_cast<size_t>(selected)].vehicleController.Get())
            run.carName = shown->gameObject().name; // the shop's name of the car
    if (run.carName.empty()) run.carName = run.car;
    run.track = Engine::Get().ActiveScene().Name();
    run.date = Platform::Calendar::Today();
    run.time = trace.TimeAt(finish).value_or(playerTime);
    run.sixtyFeet = trace.TimeAt(SlipMarks::kSixtyFeet);
    run.trap = trace.TrapSpeed(finish);
    run.won = won;
    run.perfectStart = playerPerfectStart;
    run.perfectShifts = perfectShifts;
    run.money = raceMoney_;
    run.ghostStep = trace.step;
    run.ghostStartOffset = trace.startOffset;
    run.ghost = &trace.distance;

    PersonalBests records = PersonalBests::Load(Engine::Get().DataDir());
    const PersonalBests::Outcome outcome = records.Add(run);
    records.Save();
    const std::string time = Fixed(run.time, 3) + " s";
    if (outcome.newBest && outcome.previous)
        bestLine_ = "New best: " + time + " (-" + Fixed(*outcome.previous - run.time, 3) + " s)";
    else if (outcome.newBest)
        bestLine_ = "New best: " + time;
    else if (outcome.previous)
        bestLine_ = "Best: " + Fixed(*outcome.previous, 3) + " s (+" + Fixed(run.time - *outcome.previous, 3) + " s)";
}

} // namespace Korvane::Velotrix
