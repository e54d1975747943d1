// GameManager: the results screen after the player's finish: winner, the two lines, the pictures,
// the reward breakdown and total, opponent progression, level-up and the one save of the race.
#include "race/GameManager.h"

#include "data/GameAssets.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "race/RaceText.h"
#include "ui/UIHelper.h"
#include "ui/UIManager.h"
#include "vehicle/VehicleController.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

namespace Korvane::Velotrix {

using Platform::Engine;

namespace {
// Between the points and the money of every breakdown line.
const std::string kMid = " points</color><color=#FFFFFFFF> | </color><color=#00FF21FF>$";
// Opens a colour tag that the text after it has to close. In a breakdown line kMid closes this one
// and opens a second for the money, which is why those lines end with one more "</color>".
const std::string kGreen = "<color=#00FF21FF>";

// A label absent from the panel is skipped, so one missing row does not stop the rest of the
// results or the save after them.
void SetText(const Platform::Ref<Platform::Text>& label, const std::string& text) {
    if (label) label->text = text;
}

// A bonus truncated toward zero; beyond 32 bits (or not a number) it stops at the range's ends, as the
// total it goes into does.
int32_t TruncateWide(float value) {
    // Only NaN differs from itself. It has to leave here, because clamp would pass it through and
    // converting it to an integer is undefined.
    if (!(value == value)) return 0;
    // Clamped as a double because a float cannot hold 2147483647: it rounds up to 2147483648,
    // which would overflow the cast below.
    const double clamped =
        std::clamp<double>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    // The cast drops the fraction toward zero: 37.9 gives 37 and -0.5 gives 0.
    return static_cast<int32_t>(clamped);
}
} // namespace

Platform::Routine GameManager::ShowGameOverMenu() {
    if (replaying_) co_return; // a replay goes back to the results it replays when its journal ends
    currentUIManager->HideAllInGameUI();
    if (practice_) {
        PracticeResults();
        co_return;
    }
    // Against a multiplayer car the two times decide, and equal times count as a defeat because
    // the comparison is strict. Against any other opponent the player wins if the opponent has not
    // finished when this runs.
    const bool won =
        opponentController && opponentController->multiplayerCar ? opponentTime > playerTime : !hasOpponentFinished;
    ShowMenu(won);
    co_return;
}

// The order of the steps matters. WriteResultLines may move on to the next opponent and PayRewards
// adds the score and money, so both come before LevelUpAndSave, which judges the level by the new
// score and writes the save. RecordRun needs the raceMoney_ that PayRewards sets, and WriteSlip
// shows the bestLine_ that RecordRun composes.
void GameManager::ShowMenu(bool isLocalPlayerWinner) {
    GameOver& panel = currentUIManager->inGameUI.gameOver;
    // Comes before the other steps because some of them switch objects off again, such as the
    // level popup when no level was gained.
    panel.ActivateAll();                                               // 1
    SetText(panel.result, isLocalPlayerWinner ? "Victory" : "Defeat"); // 2
    if (isLocalPlayerWinner) {
        victoryEvent.Invoke();
    } else {
        lossEvent.Invoke();
    }
    if (VehicleController* opponent = opponentController.Get()) { // 3
        if (opponent->avatarPlaceholder) opponent->avatarPlaceholder->gameObject().SetActive(false);
        if (opponent->nicknamePlaceholder) opponent->nicknamePlaceholder->gameObject().SetActive(false);
    }
    WriteResultLines(isLocalPlayerWinner); // 4
    PayRewards(isLocalPlayerWinner);       // 5-11
    LevelUpAndSave();                      // 12-13
    RecordRun(isLocalPlayerWinner);        // the records file, never the save file
    WriteSlip();
    // Replay and SetUpJournal accept only a journal marked complete. The mark does not end the
    // recording: RecordFrame goes on adding frames until its time after the finish is used up.
    if (recording_) gameAssets->lastRace.complete = true;
}

// A practice run's results: "Practice", the player's time on the first row, and no rewards, no
// level and no save (nothing of the player's progress changes).
void GameManager::PracticeResults() {
    GameOver& panel = currentUIManager->inGameUI.gameOver;
    panel.ActivateAll();
    SetText(panel.result, "Practice");
    if (panel.firstPlayerBackground) panel.firstPlayerBackground->color = panel.currentPlayerHighlight;
    SetText(panel.firstPlayerStats, gameAssets->valuesToSave.nickname + " |  Time - " + RaceText::General(playerTime));
    const int32_t mine = gameAssets->selectedAvatar;
    if (panel.firstPlayerAvatarPlaceholder && mine >= 0 && static_cast<size_t>(mine) < gameAssets->avatarsList.size())
        panel.firstPlayerAvatarPlaceholder->texture = gameAssets->avatarsList[static_cast<size_t>(mine)];
    // ActivateAll has just switched the whole panel on, so the reward labels, the level popup and
    // the second row's background are hidden one by one.
    for (const Platform::Ref<Platform::Text>* line :
         {&panel.raceProfit, &panel.perfectStart, &panel.perfectShifts, &panel.distanceBonus, &panel.generalRaceProfit,
          &panel.newLevelPopup})
        if (*line) (*line)->gameObject().SetActive(false);
    if (panel.secondPlayerBackground) panel.secondPlayerBackground->gameObject().SetActive(false);
    // RecordRun is not called for practice, so nothing else here would replace an earlier text
    // before WriteSlip prints it.
    bestLine_.clear();
    WriteSlip(); // the player's lane; the other one is empty
    if (recording_) gameAssets->lastRace.complete = true;
    char line[64];
    std::snprintf(line, sizeof line, "Practice run: finished in %.4f s", double(playerTime));
    Platform::Log::Line(line);
}

// The winner goes on the first row and the loser on the second, with the highlight on the player's
// row. If either row's label is missing the method leaves at once, and then the step to the next
// opponent and the avatars are skipped too.
void GameManager::WriteResultLines(bool won) {
    GameOver& panel = currentUIManager->inGameUI.gameOver;
    if (!panel.firstPlayerStats || !panel.secondPlayerStats) return;
    ValuesToSave& values = gameAssets->valuesToSave;
    const std::string& nickname = values.nickname;
    if (won) {
        if (panel.firstPlayerBackground) panel.firstPlayerBackground->color = panel.currentPlayerHighlight;
        const bool multiplayer = opponentController && opponentController->multiplayerCar;
        // The size is cast to a signed number before 1 is taken off, so an empty list gives -1 and
        // not a huge value. With 5 cars the index can go from 4 to 5, one past the last car, and
        // then stays there.
        if (!gameAssets->randomOpponents && !multiplayer &&
            values.currentOpponent <= static_cast<int32_t>(gameAssets->opponentCarsList.size()) - 1)
            values.currentOpponent += 1;
        GameHelper::SetAvatars(*currentUIManager, *gameAssets, opponentAvatar, gameAssets->avatarsList, true);
        panel.firstPlayerStats->text = nickname + " |  Time - " + RaceText::General(playerTime);
        // A multiplayer opponent counts as finished once its time is no longer -1; any other
        // opponent has a flag for it.
        const bool opponentDone = multiplayer ? opponentTime != -1.0f : hasOpponentFinished;
        panel.secondPlayerStats->text =
            opponentName + "  |  Time - " + (opponentDone ? RaceText::General(opponentTime) : "not finished");
    } else {
        if (panel.secondPlayerBackground) panel.secondPlayerBackground->color = panel.currentPlayerHighlight;
        GameHelper::SetAvatars(*currentUIManager, *gameAssets, opponentAvatar, gameAssets->avatarsList, false);
        panel.secondPlayerStats->text = nickname + " |  Time - " + RaceText::General(playerTime);
        panel.firstPlayerStats->text = opponentName + " |  Time - " + RaceText::General(opponentTime);
    }
}

void GameManager::PayRewards(bool won) {
    GameOver& panel = currentUIManager->inGameUI.gameOver;
    const GameHelper::ScoreAndMoneyValues& s = *gameAssets->scoreValues;
    const GameHelper::ScoreAndMoneyValues& m = *gameAssets->moneyValues;
    const int32_t n = perfectShifts;
    // Straight-line distance between the cars as they stand when the results open, not at the
    // moment of the finish. It stays 0, and so does the bonus, if either car is missing.
    float d = 0.0f;
    if (playerCar && opponentCar) d = glm::distance(playerCar->transform.Position(), opponentCar->transform.Position());
    const float dScore = d * static_cast<float>(s.distanceBonus);
    const float dMoney = d * static_cast<float>(m.distanceBonus);

    // A pointer to member, so that one choice of win or lose reads the same field from both the
    // score table and the money table.
    const auto& race = won ? &GameHelper::ScoreAndMoneyValues::winRace : &GameHelper::ScoreAndMoneyValues::loseRace;
    SetText(panel.raceProfit,
            "Race Profit: " + kGreen + std::to_string(s.*race) + kMid + std::to_string(m.*race) + "</color>"); // 5
    if (playerPerfectStart) {                                                                                  // 6
        SetText(panel.perfectStart, "Perfect Start: " + kGreen + std::to_string(s.perfectStart) + kMid +
                                        std::to_string(m.perfectStart) + "</color>");
    } else if (playerGoodStart) {
        SetText(panel.perfectStart, "Good Start: " + kGreen + std::to_string(s.goodStart) + kMid +
                                        std::to_string(m.goodStart) + "</color>");
    } else {
        SetText(panel.perfectStart, "Perfect Start: 0 points | $0");
    }
    if (n < 1) { // 7
        SetText(panel.perfectShifts, "Perfect Shifts: 0 points | $0");
    } else {
        // The product is taken in 64 bits, as in the total below, so the label and the total
        // agree: 3 shifts at 50 points read "x3 - 150".
        SetText(panel.perfectShifts, "Perfect Shifts: " + kGreen + "x" + std::to_string(n) +
                                         "</color><color=#FFFFFFFF> - </color>" + kGreen +
                                         std::to_string(int64_t(n) * s.perfectShift) + kMid +
                                         std::to_string(int64_t(n) * m.perfectShift) + "</color>");
    }
    if (won) { // 8
        SetText(panel.distanceBonus, "Distance Bonus: " + kGreen + RaceText::TwoDigits(dScore) + kMid +
                                         RaceText::TwoDigits(dMoney) + "</color>");
    } else {
        SetText(panel.distanceBonus, "Distance Bonus: 0 points | $0");
    }

    // Summed wide: authored rewards at the 32-bit limit, or many shifts, do not wrap round.
    int64_t S = 0, M = 0; // 9
    // These conditions must match those that chose the labels above, or the lines would not add up
    // to the total. A perfect start takes precedence over a good one, and the two are never paid
    // together.
    if (playerPerfectStart) {
        S += s.perfectStart;
        M += m.perfectStart;
    } else if (playerGoodStart) {
        S += s.goodStart;
        M += m.goodStart;
    }
    if (n > 0) {
        S += int64_t(n) * s.perfectShift;
        M += int64_t(n) * m.perfectShift;
    }
    if (won) {
        // A distance bonus of 37.5 adds 37 here. Widening it to 64 bits makes the whole sum
        // 64-bit, so adding winRace cannot overflow.
        S += s.winRace + int64_t(TruncateWide(dScore)); // the label rounds, the total truncates
        M += m.winRace + int64_t(TruncateWide(dMoney));
    } else {
        S += s.loseRace;
        M += m.loseRace;
    }
    ValuesToSave& values = gameAssets->valuesToSave; // 10
    values.currentScore = GameHelper::AddSaturated(values.currentScore, S);
    values.currentMoney = GameHelper::AddSaturated(values.currentMoney, M);
    // Kept for RecordRun, which stores it with the run: the money this race earned, not the
    // player's balance.
    raceMoney_ = M;
    SetText(panel.generalRaceProfit, kGreen + "+ " + std::to_string(S) + kMid + std::to_string(M) + "</color>"); // 11
}

void GameManager::LevelUpAndSave() {
    GameOver& panel = currentUIManager->inGameUI.gameOver;
    ValuesToSave& values = gameAssets->valuesToSave;
    const auto& levels = gameAssets->levels;
    const int32_t level = values.currentLevel;
    // Guards the indexing below; a saved level outside the list skips the level-up but is still
    // saved.
    const bool known = level >= 0 && static_cast<size_t>(level) < levels.size();
    // The score must pass the limit, not just reach it: with a limit of 1000, 1000 stays and 1001
    // moves up. The last level has no next one, so with 3 levels index 2 never enters this branch.
    if (known && levels[static_cast<size_t>(level)].limits.y < static_cast<float>(values.currentScore) &&
        level + 1 <= static_cast<int32_t>(levels.size()) - 1) { // 12
        GameHelper::CalculateLevel(*gameAssets);
        if (panel.newLevelPopup) {
            UIHelper::EnableAllParents(&panel.newLevelPopup->gameObject());
            // Levels count from 0 and the player sees them from 1, so index 1 reads "New Level -
            // 2!". The value is read after CalculateLevel has run.
            panel.newLevelPopup->text = "New Level - " + std::to_string(values.currentLevel + 1) + "!";
        }
        gameAssets->SaveProgress();
    } else { // 13
        if (panel.newLevelPopup) panel.newLevelPopup->gameObject().SetActive(false);
        gameAssets->SaveProgress();
    }
}

void GameHelper::SetAvatars(UIManager& currentUIManager, const GameAssets& gameData,
                            const Platform::AssetRef<Platform::Picture>& opponentAvatar,
                            const std::vector<Platform::AssetRef<Platform::Picture>>& avatarsList, bool isPlayerWon) {
    GameOver& panel = currentUIManager.inGameUI.gameOver;
    Platform::RawImage* opponentSlot =
        isPlayerWon ? panel.secondPlayerAvatarPlaceholder.Get() : panel.firstPlayerAvatarPlaceholder.Get();
    Platform::RawImage* playerSlot =
        isPlayerWon ? panel.firstPlayerAvatarPlaceholder.Get() : panel.secondPlayerAvatarPlaceholder.Get();
    // An opponent without a picture of its own gets a random one from the list, which may be the
    // same as the player's. SnapshotResults keeps the texture, so the results shown after a replay
    // have the same face. With an empty list the slot is left as it was.
    if (opponentSlot) {
        if (opponentAvatar) {
            opponentSlot->texture = opponentAvatar;
        } else if (!avatarsList.empty()) {
            opponentSlot->texture =
                avatarsList[static_cast<size_t>(Engine::Get().random().Range(0, int(avatarsList.size())))];
        }
    }
    // An avatar index outside the list leaves the authored picture (the garage keeps it in range).
    const int32_t mine = gameData.selectedAvatar;
    if (playerSlot && mine >= 0 && static_cast<size_t>(mine) < avatarsList.size())
        playerSlot->texture = avatarsList[static_cast<size_t>(mine)];
}

} // namespace Korvane::Velotrix
