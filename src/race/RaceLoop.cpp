// GameManager: the per-frame race step (countdown, start signal, launch blend, clocks, finishes,
// road extension, mini-map).
#include "race/GameManager.h"

#include "platform/Engine.h"
#include "race/RaceText.h"
#include "ui/GameUI.h"
#include "ui/UIHelper.h"
#include "ui/UIManager.h"
#include "vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>

namespace Korvane::Velotrix {

using Platform::Engine;

// The per-frame step, in its order. Frame time is game time: 0 while paused, so the clocks and the
// countdown stand still, but finishes, the road and the mini-map are still evaluated.
void GameManager::Update() {
    // Comes before the early return, so a frame without cars is journalled too.
    RecordFrame(); // 0. the journal keeps what this frame was
    VehicleController* player = playerController.Get();
    VehicleController* opponent = opponentController.Get();
    if (!player || (!opponent && !practice_)) return; // 1. both cars (a practice run has one)
    const float frameTime = Engine::Get().time().deltaTime;
    // The clocks run before the finish checks, so the frame in which a car arrives counts in full.
    // The signal is given later in this order, at step 8, so counting starts with the frame after
    // it.
    AdvanceRaceClocks(frameTime);                                                         // 2. race clocks
    const float b = CarHelper::Distance(GetCorrectTransform(*player), FinishPoint(true)); // 3. distances
    const float c = opponent ? CarHelper::Distance(GetCorrectTransform(*opponent), FinishPoint(false)) : b;
    _firstVehicle = opponent && b > c ? opponent : player; // 4. leader (tie: player)
    // If both cars arrive in one frame, the results routine is started while hasOpponentFinished
    // is still false; swapping the two checks would change what it finds.
    CheckPlayerFinish(b);                                  // 5. player first
    if (opponent) CheckOpponentFinish(c);                  // 6.
    ExtendRoad();                                          // 7. road ahead
    if (gameStarted) {                                     // 8.
        BlendLaunch(frameTime);
    } else {
        RunCountdown(frameTime);
    }
    MoveMiniMapMarkers(b, c); // 9. mini-map
    // 10. the dashboard's needles, as the frame's physics steps left the player's car
    if (Dashboard* dashboard = CurrentDashboard()) dashboard->ShowGauges(player->Gauges());
}

void GameManager::AdvanceRaceClocks(float frameTime) {
    if (!gameStarted) return;
    if (!hasPlayerFinished) playerTime += frameTime;
    // This clock runs on after the player has finished, because CheckOpponentFinish still puts the
    // opponent's time into the results. A multiplayer car's time is not counted here.
    if (opponentController && !hasOpponentFinished && !opponentController->multiplayerCar) {
        opponentTime += frameTime;
        independentOpponentTime += frameTime;
    }
}

void GameManager::CheckPlayerFinish(float distanceToFinish) {
    if (distanceToFinish > 1.0f || hasPlayerFinished) return;
    // Set before the event and the routine, so both find the player finished, and later frames
    // stop at the test above.
    hasPlayerFinished = true;
    playerController->Finish();
    playerFinishedEvent.Invoke();
    StartRoutine(ShowGameOverMenu()); // its first step decides the winner in this frame
}

void GameManager::CheckOpponentFinish(float distanceToFinish) {
    if (distanceToFinish > 1.0f || opponentController->multiplayerCar || hasOpponentFinished) return;
    hasOpponentFinished = true;
    opponentController->Finish();
    opponentFinishedEvent.Invoke();
    // An opponent that arrives first has no results page to correct yet: the player's own finish
    // starts it.
    if (!hasPlayerFinished) return;
    // The player won and the results already show "not finished": put the opponent's time in.
    Platform::Text* line = currentUIManager->inGameUI.gameOver.secondPlayerStats.Get();
    if (line) line->text = opponentName + " |  Time - " + RaceText::General(opponentTime);
    WriteSlip(); // the opponent's column and the margin are complete now
}

void GameManager::ExtendRoad() {
    if (roadType != GameHelper::RoadType::AutoGeneration || !lastRoadPart || !_firstVehicle) return;
    // Measured from the leader, so the road reaches far enough for whichever car is ahead. With a
    // roadLength of 100, four more parts are asked for once the leader is within 300 of the last
    // one. The test relies on SpawnRoad moving lastRoadPart on; otherwise it would hold again in
    // the next frame.
    const float ahead = CarHelper::Distance(GetCorrectTransform(*_firstVehicle), lastRoadPart->transform.Position());
    if (ahead < 3.0f * roadLength) SpawnRoad(4);
}

void GameManager::RunCountdown(float frameTime) {
    currentTimerValue += frameTime;
    // A fraction in countdownValue is dropped. With 3, remaining reaches 0 after 3 s and the race
    // starts at 3.3 s, so "GO!" stands for at least the last 0.3 s.
    const float remaining = static_cast<float>(static_cast<int32_t>(countdownValue)) - currentTimerValue;
    // The countdown label is the race screen's one required widget; a UI without it still races.
    Platform::Text* label = currentUIManager->inGameUI.gameUI.countdownText.Get();
    std::string text = "GO!";
    if (remaining > 0.0f) {
        text = RaceText::TwoDigits(remaining);
        if (text == "00") text = "GO!";
    }
    if (label) label->text = text;
    // Comparing with the last text gives one beep for each new label instead of one per frame.
    if (text != lastCountdownText_) BeepCountdown(text);
    lastCountdownText_ = text;
    if (remaining <= -0.3f) StartRace();
    VehicleController& player = *playerController;
    ChangeEnginePitchAtStart(player.engineAudioSource.Get(), player.defaultEngineVolume, pressGas);
    VehicleController* opponent = opponentController.Get();
    if (opponent && !opponent->multiplayerCar)
        ChangeEnginePitchAtStart(opponent->engineAudioSource.Get(), opponent->defaultEngineVolume, opponentPressGas);
}

// Revs the waiting engine up while the gas is held and lets it fall twice as fast: pitch 1.0 to
// 1.7 takes 0.7 s, the way back 0.35 s. Each limit is tested before the step, so a value may pass
// it by up to one frame's change.
void GameManager::ChangeEnginePitchAtStart(Platform::AudioSource* source, float defaultEngineVolume, bool isPressed) {
    if (!source) return;
    const float frameTime = Engine::Get().time().deltaTime;
    if (isPressed) {
        if (source->pitch < 1.7f) source->pitch += frameTime;
        if (source->volume < 1.1f * defaultEngineVolume) source->volume += frameTime;
    } else {
        if (source->pitch > 1.0f) source->pitch -= 2.0f * frameTime;
        if (source->volume > 0.5f * defaultEngineVolume) source->volume -= 2.0f * frameTime;
    }
}

void GameManager::StartRace() {
    Dashboard* dashboard = CurrentDashboard();
    GameUI* screen = RaceScreen();
    if (dashboard && dashboard->gasButton) dashboard->gasButton->gameObject().SetActive(false); // 1
    if (screen && screen->countdownText) screen->countdownText->gameObject().SetActive(false);
    // Listeners run before gameStarted is set, so they still see a race that has not started.
    raceStartedEvent.Invoke(); // 2
    gameStarted = true;
    BeginSlip();
    VehicleController& player = *playerController; // 3
    if (player.engineAudioSource && player.engineAudioClip) {
        player.targetEngineVolume = player.defaultEngineVolume;
        player.engineAudioSource->Stop();
        player.engineAudioSource->Play();
    }
    if (VehicleController* opponent = opponentController.Get()) { // 4 (none in a practice run)
        if (opponent->engineAudioSource && opponent->engineAudioClip && !opponent->multiplayerCar)
            opponent->targetEngineVolume = opponent->defaultEngineVolume;
        // The draw comes last in the condition, so no random number is used up for a multiplayer
        // car. Testing it first would shift the draws that follow.
        if (!opponent->multiplayerCar && Engine::Get().random().Range(0, 2) == 1) { // 5
            opponent->startNitroTimeout = 8;
            opponentPerfectStart = true;
        }
    }
    // Without a dashboard there is no range to judge by: both start flags stay as they are, and
    // the opponent's start is already settled above.
    if (!dashboard) return; // 6
    const float t = player.currentTacho;
    const glm::vec2 range = dashboard->perfectStartRange;
    // The perfect range is tested first because the good one contains it. With a range of 60 to
    // 70, a needle at 65 is perfect, one at 50 is good (40 to 90), and one at 30 gets neither.
    if (GameHelper::IsBetween(t, range.x, range.y)) {
        playerPerfectStart = true;
        player.currentSpeed = 0;
        perfectStartEvent.Invoke();
        PopUp("Perfect Start!");
    } else if (GameHelper::IsBetween(t, range.x - 20.0f, range.y + 20.0f)) {
        playerGoodStart = true;
        player.currentSpeed = 0;
        PopUp("Good Start");
    }
}

void GameManager::BeepCountdown(const std::string& text) {
    Platform::AudioSource* source = countdownAudioSource.Get();
    const Platform::AssetRef<Platform::AudioClip>& clip = text == "GO!" ? goAudioClip : countdownAudioClip;
    if (!source || !clip) return;
    source->clip = clip;
    source->Play();
}

void GameManager::PopUp(const char* text) {
    GameUI* screen = RaceScreen();
    if (!screen || !screen->gamePopUp) return;
    // The text would stay invisible under an inactive parent, so the whole chain above it is
    // switched on first.
    UIHelper::EnableAllParents(&screen->gamePopUp->gameObject());
    screen->gamePopUp->text = text;
    StartRoutine(DisableGamePopup());
}

namespace {
// One car's launch: blend toward the target speed; driving starts once within 1 of it.
void BlendToward(VehicleController& car, float target, float frameTime) {
    DriveModel::BlendLaunch(car, target, frameTime);
}
} // namespace

void GameManager::BlendLaunch(float frameTime) {
    VehicleController& player = *playerController;
    if (!player.startDriving) {
        // A perfect start blends toward 10, a good one toward 6 and any other toward 0. This
        // repeats every frame until startDriving is set, which ends the launch for that car; the
        // opponent below has no middle step.
        const float target = playerPerfectStart ? 10.0f : playerGoodStart ? 6.0f : 0.0f;
        BlendToward(player, target, frameTime);
    }
    VehicleController* opponent = opponentController.Get();
    if (opponent && !opponent->startDriving) {
        if (opponent->multiplayerCar) {
            opponent->startDriving = true;
        } else {
            BlendToward(*opponent, opponentPerfectStart ? 10.0f : 0.0f, frameTime);
        }
    }
}

// Takes the distances still to go, and each marker is placed against its own car's distance at the
// start. Only x is written, so the height set in the layout stays. In a practice run Update passes
// the player's distance for both.
void GameManager::MoveMiniMapMarkers(float playerDistance, float opponentDistance) {
    GameUI& screen = currentUIManager->inGameUI.gameUI;
    if (!screen.roadPlaceholder) return;
    auto place = [&](Platform::RawImage* marker, float distance, float start) {
        if (!marker || !marker->texture) return;
        auto* rect = marker->gameObject().GetComponent<Platform::RectTransform>();
        if (!rect) return;
        rect->anchoredPosition.x = CarHelper::CarUIPosition(*screen.roadPlaceholder, *marker, distance, start);
    };
    place(screen.playerCarPlaceholder.Get(), playerDistance, startPlayerDistance);
    place(screen.opponentCarPlaceholder.Get(), opponentDistance, startOpponentDistance);
}

} // namespace Korvane::Velotrix
