// GameManager: practice runs and the replay of the last race. A race records its journal as it runs
// (where it started, and the player's presses frame by frame with each frame's game time); the
// results' Replay button loads the same scene again in replay mode, which puts the random source, the
// loop's timer and the save record back as the race found them and runs every recorded frame with its
// own time and presses. So the replay is the race again, step for step; it pays, records and saves
// nothing, and its end (or Escape) brings the results back as they were shown.
#include "race/GameManager.h"

#include "platform/Engine.h"
#include "platform/Render.h"
#include "race/SpawnPoint.h"
#include "ui/GameUI.h"
#include "ui/UIManager.h"
#include "vehicle/VehicleController.h"

#include <functional>
#include <utility>

namespace Korvane::Velotrix {

using Platform::Engine;
using Platform::GameObject;

namespace {
// Seconds a race goes on being recorded after the player's finish: the replay shows the car cross
// the line and brake, and the opponent come in.
constexpr float kRecordAfterFinish = 3.0f;

void ForEachUnder(GameObject& object, const std::string& path,
                  const std::function<void(GameObject&, const std::string&)>& fn) {
    fn(object, path);
    for (const auto& child : object.Children())
        ForEachUnder(*child, path.empty() ? child->name : path + "/" + child->name, fn);
}
} // namespace

// Awake: which kind of race this is. A replay takes its start from the journal; any other race starts
// a new journal from what it finds.
void GameManager::SetUpJournal() {
    if (!gameAssets) return;
    Engine& engine = Engine::Get();
    Journal& journal = gameAssets->lastRace;
    using Mode = GameAssets::RaceMode;
    if (gameAssets->raceMode == Mode::Replay && journal.complete && journal.scene == engine.ActiveScene().Name()) {
        replaying_ = true;
        practice_ = journal.practice;
        gameAssets->raceMode = practice_ ? Mode::Practice : Mode::Race; // Restart from here races again
        engine.random() = journal.random;
        engine.frameTimer().SetAccumulator(journal.accumulator);
        engine.time().deltaTime = journal.deltaTime;
        countdownValue = journal.countdown;
        const Platform::Ref<GameManager> self(this);
        engine.onFrameInput = [self] {
            if (GameManager* gm = self.Get()) gm->FeedReplay();
        };
        engine.frameSource = [self](double realSeconds) {
            const GameManager* gm = self.Get();
            if (!gm) return realSeconds;
            return gm->replayHold_ ? 0.0 : gm->replaySeconds_;
        };
        return;
    }
    if (gameAssets->raceMode == Mode::Replay) gameAssets->raceMode = Mode::Race; // nothing to replay here
    practice_ = gameAssets->raceMode == Mode::Practice;
    recording_ = true;
    journal = Journal{};
    journal.scene = engine.ActiveScene().Name();
    journal.practice = practice_;
    journal.random = engine.random();
    journal.accumulator = engine.frameTimer().Accumulator();
    journal.deltaTime = engine.time().deltaTime;
    journal.countdown = countdownValue;
    journal.values = gameAssets->valuesToSave;
}

// A replay reads the save record as its race found it (the car's stages then, the opponent then);
// the record itself is put back before anything else can see or save it.
void GameManager::WithRaceValues(const std::function<void()>& fn) {
    if (!replaying_ || !gameAssets) {
        fn();
        return;
    }
    std::swap(gameAssets->valuesToSave, gameAssets->lastRace.values);
    fn();
    std::swap(gameAssets->valuesToSave, gameAssets->lastRace.values);
}

void GameManager::RecordAct(Act act) {
    if (recording_ && !applyingJournal_) pendingActs_.push_back(act);
}

// Update, first thing: a frame that advanced game time goes into the journal with the presses it
// took (a frame that held still changed nothing, and its presses count from the next one on).
void GameManager::RecordFrame() {
    if (!recording_ || !gameAssets) return;
    const double seconds = Engine::Get().time().frameSeconds;
    if (seconds <= 0) return;
    gameAssets->lastRace.frames.push_back({seconds, std::exchange(pendingActs_, {})});
    if (hasPlayerFinished && (recordAfterFinish_ += float(seconds)) >= kRecordAfterFinish) recording_ = false;
}

void GameManager::ApplyAct(Act act) {
    applyingJournal_ = true;
    switch (act) {
    case Act::GasDown:
        PressGas("+");
        break;
    case Act::GasUp:
        PressGas("-");
        break;
    case Act::ShiftUp:
        SwitchGear("+");
        break;
    case Act::ShiftDown:
        SwitchGear("-");
        break;
    case Act::Nitro:
        EnableNitro();
        break;
    }
    applyingJournal_ = false;
}

// Right after the frame's input: the next recorded frame, its presses and its time, unless the
// replay holds this frame (paused, or every other frame at half speed). Past the journal's end the
// game runs on its own clock again and the results come back.
void GameManager::FeedReplay() {
    Engine& engine = Engine::Get();
    const Journal& journal = gameAssets->lastRace;
    if (replayFrame_ >= journal.frames.size()) {
        if (!engine.frameSource) return; // run out already (the hooks go with the controller)
        engine.frameSource = nullptr;
        if (ReplayBarShown()) ReturnToResults();
        return;
    }
    replayOdd_ = !replayOdd_;
    replayHold_ = replayPaused_ || (replayHalfSpeed_ && replayOdd_);
    if (replayHold_) return;
    const Journal::Frame& frame = journal.frames[replayFrame_++];
    replaySeconds_ = frame.seconds;
    for (Act act : frame.acts) ApplyAct(act);
}

void GameManager::Replay() {
    if (!gameAssets || !gameAssets->lastRace.complete || !ResultsShown()) return;
    if (!replaying_) SnapshotResults(); // a replay's results are that snapshot already
    gameAssets->raceMode = GameAssets::RaceMode::Replay;
    Engine& engine = Engine::Get();
    engine.time().timeScale = 1;
    engine.LoadScene(gameAssets->lastRace.scene);
}

// The results page as the player sees it, every object under it by path: shown or not, its label,
// its colour and its picture.
void GameManager::SnapshotResults() {
    GameObject* page = currentUIManager ? currentUIManager->inGameUI.gameOver.mainObject.Get() : nullptr;
    if (!page) return;
    std::vector<Journal::Shown>& shown = gameAssets->lastRace.results;
    shown.clear();
    ForEachUnder(*page, "", [&shown](GameObject& o, const std::string& path) {
        Journal::Shown& s = shown.emplace_back();
        s.path = path;
        s.active = o.ActiveSelf();
        if (const auto* text = o.GetComponent<Platform::Text>()) {
            s.text = text->text;
            s.color = text->color;
        }
        if (const auto* raw = o.GetComponent<Platform::RawImage>()) {
            s.texture = raw->texture;
            s.color = raw->color;
        }
    });
}

void GameManager::ShowResultsSnapshot() {
    GameObject* page = currentUIManager ? currentUIManager->inGameUI.gameOver.mainObject.Get() : nullptr;
    if (!page) return;
    currentUIManager->inGameUI.gameOver.ActivateAll();
    for (const Journal::Shown& s : gameAssets->lastRace.results) {
        GameObject* o = s.path.empty() ? page : page->Find(s.path);
        if (!o) continue;
        o->SetActive(s.active);
        if (auto* text = o->GetComponent<Platform::Text>()) {
            text->text = s.text;
            text->color = s.color;
        }
        if (auto* raw = o->GetComponent<Platform::RawImage>()) {
            raw->texture = s.texture;
            raw->color = s.color;
        }
    }
    page->SetActive(true);
}

void GameManager::ShowReplayBar() {
    ReplayBar& bar = currentUIManager->inGameUI.replayBar;
    bar.ActivateAll();
    if (bar.caption) bar.caption->text = practice_ ? "Replay - Practice" : "Replay";
    if (bar.pauseText) bar.pauseText->text = replayPaused_ ? "Play" : "Pause";
    if (bar.speedText) bar.speedText->text = replayHalfSpeed_ ? "Full speed" : "Half speed";
    if (bar.cameraText) bar.cameraText->text = sideView_ ? "Race camera" : "Side view";
    // The replay is watched, not driven: the dashboard's controls stay off screen.
    if (Dashboard* d = CurrentDashboard())
        for (Platform::Button* b :
             {d->gasButton.Get(), d->nextGearButton.Get(), d->previousGearButton.Get(), d->useNitroButton.Get()})
            if (b) b->gameObject().SetActive(false);
    if (GameUI* screen = RaceScreen(); screen && screen->pauseButton)
        screen->pauseButton->gameObject().SetActive(false);
}

bool GameManager::ReplayBarShown() const {
    const UIManager* ui = currentUIManager.Get();
    const GameObject* bar = ui ? ui->inGameUI.replayBar.mainObject.Get() : nullptr;
    return replaying_ && bar && bar->ActiveInHierarchy();
}

void GameManager::ToggleReplayPause() {
    if (!ReplayBarShown()) return;
    replayPaused_ = !replayPaused_;
    Platform::AudioListener::pause = replayPaused_;
    ShowReplayBar();
}

void GameManager::ToggleReplaySpeed() {
    if (!ReplayBarShown()) return;
    replayHalfSpeed_ = !replayHalfSpeed_;
    ShowReplayBar();
}

// The race camera rides behind the player's car; the side view stands beside it, on the side away
// from the other lane, level with the car and looking at it, and rides along with it.
void GameManager::ToggleReplayCamera() {
    if (!ReplayBarShown() || !mainCamera || !playerController) return;
    Platform::Transform& camera = mainCamera->gameObject().transform;
    if (!sideView_) {
        raceCameraPosition_ = camera.LocalPosition();
        raceCameraRotation_ = camera.LocalRotation();
        const Platform::Transform& car = playerController->transform();
        glm::vec3 away = car.Right();
        if (opponentSpawnPoint && playerSpawnPoint) {
            const glm::vec3 across =
                playerSpawnPoint->transform().Position() - opponentSpawnPoint->transform().Position();
            if (glm::dot(across, away) < 0) away = -away;
        }
        const glm::vec3 target = car.Position() + glm::vec3(0.0f, 0.7f, 0.0f);
        camera.SetPosition(target + away * 7.0f + glm::vec3(0.0f, 0.8f, 0.0f));
        camera.LookAt(target);
    } else {
        camera.SetLocalPosition(raceCameraPosition_);
        camera.SetLocalRotation(raceCameraRotation_);
    }
    sideView_ = !sideView_;
    ShowReplayBar();
}

// Back to the results the replay was started from; the race under them goes on from its journal to
// its end, unseen.
void GameManager::ReturnToResults() {
    if (!replaying_ || !currentUIManager) return;
    if (sideView_) ToggleReplayCamera();
    replayPaused_ = false;
    replayHalfSpeed_ = false;
    Platform::AudioListener::pause = false;
    currentUIManager->HideAllInGameUI();
    ShowResultsSnapshot();
}

} // namespace Korvane::Velotrix
