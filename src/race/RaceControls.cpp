// GameManager: the in-race controls (gear, nitro, gas), pause and the settings page over it, leaving
// and restarting, and the desktop's bound input actions and focus loss, which reach the same
// operations as the on-screen buttons; and UIHelper::setButtonEvent, which binds the gas button.
#include "race/GameManager.h"

#include "data/GameActions.h"

#include "platform/Audio.h"
#include "platform/Engine.h"
#include "ui/GameUI.h"
#include "ui/UIHelper.h"
#include "ui/UIManager.h"
#include "vehicle/VehicleController.h"

namespace Korvane::Velotrix {

using Platform::Action;
using Platform::Engine;

// The controls below take the player's presses, or in a replay only the journal's; a race records
// each press (where it came from is the same frame's input either way).
void GameManager::SwitchGear(const std::string& type) {
    if (replaying_ && !applyingJournal_) return;
    RecordAct(type == "+" ? Act::ShiftUp : Act::ShiftDown);
    if (!gameStarted || !playerController) return;
    if (type == "+") {
        playerController->NextTransmission();
    } else {
        playerController->PreviousTransmission();
    }
}

void GameManager::EnableNitro() {
    if (replaying_ && !applyingJournal_) return;
    RecordAct(Act::Nitro);
    if (!gameStarted || !playerController) return;
    playerController->EnableNitro();
}

void GameManager::PressGasUIButton(const std::string& type) {
    if (replaying_ && !applyingJournal_) return;
    RecordAct(type == "+" ? Act::GasDown : Act::GasUp);
    pressGas = type == "+";
    pressGasUI = pressGas;
    NoteGas(pressGas);
}

void GameManager::PressGas(const std::string& type) {
    if (replaying_ && !applyingJournal_) return;
    RecordAct(type == "+" ? Act::GasDown : Act::GasUp);
    pressGas = type == "+";
    NoteGas(pressGas);
}

void GameManager::Pause() {
    if (replaying_) { // a replay's pause holds its journal, not the game
        if (ReplayBarShown()) ToggleReplayPause();
        return;
    }
    if (hasPlayerFinished) return;
    if (pause) {
        if (UIManager* ui = currentUIManager.Get()) ShowWhatThePauseHid(*ui);
        pause = false;
        isOptionsMenuOpened = false;
        Engine::Get().time().timeScale = 1;
        Platform::AudioListener::pause = false;
        return;
    }
    pause = true;
    SwitchMenu("pause");
    if (opponentController && opponentController->multiplayerCar) return;
    Engine::Get().time().timeScale = 0;
    Platform::AudioListener::pause = true;
}

// A resume: back to the race screen, or to the pre-game panel when the search was paused.
void GameManager::ShowWhatThePauseHid(UIManager& ui) {
    ui.inGameUI.pauseMenu.DisableAll();
    // A resume from the settings page (the pause key) must not leave the page over the race.
    if (isOptionsMenuOpened) ui.menuUI.settingsMenu.DisableAll();
    if (!raceScreenShown_) {
        ui.inGameUI.preGameTimer.ActivateAll();
        return;
    }
    GameUI& screen = ui.inGameUI.gameUI;
    screen.ActivateAll(ui.currentDashboard);
    if (gameStarted) {
        if (screen.countdownText) screen.countdownText->gameObject().SetActive(false);
        Dashboard* dashboard = CurrentDashboard();
        if (dashboard && dashboard->gasButton) dashboard->gasButton->gameObject().SetActive(false);
    }
    if (screen.gamePopUp) screen.gamePopUp->gameObject().SetActive(false);
}

void GameManager::SwitchMenu(const std::string& type) {
    UIManager* ui = currentUIManager.Get();
    if (!ui) return;
    ui->HideAllInGameUI();
    ui->HideAllMenuUI();
    if (type == "pause") {
        isOptionsMenuOpened = false;
        ui->inGameUI.pauseMenu.ActivateAll();
    } else if (type == "options") {
        SettingsMenu& settings = ui->menuUI.settingsMenu;
        settings.ActivateAll();
        // Progress is reset from the garage; in a race the page offers no button that does nothing.
        if (settings.resetButton) settings.resetButton->gameObject().SetActive(false);
        // Keys are rebound in the garage, away from a race whose keys are held.
        if (settings.controls.openButton) settings.controls.openButton->gameObject().SetActive(false);
    }
}

void GameManager::OptionsMenu() {
    const bool wasOpen = isOptionsMenuOpened;
    isOptionsMenuOpened = !isOptionsMenuOpened;
    SwitchMenu(wasOpen ? "pause" : "options");
}

void GameManager::Exit() {
    StopAllRoutines();
    Engine& engine = Engine::Get();
    engine.time().timeScale = 1;
    Platform::AudioListener::pause = false; // the garage must not start silent
    engine.LoadScene(0);
}

void GameManager::Restart() {
    Engine& engine = Engine::Get();
    engine.LoadScene(engine.ActiveScene().Name());
}

// ---------------------------------------------------------------- desktop input

// The keys pause while the race screen with its pause button is up (from the end of the search,
// cars or none, until the player finishes); a resume is possible whenever the race is paused.
bool GameManager::CanPause() const {
    if (pause) return true;
    return playable_ && raceScreenShown_ && !hasPlayerFinished;
}

void GameManager::OnAction(int action, bool down) {
    if (ReplayBarShown()) { // a replay: the keys work its bar, never the car
        if (!down) return;
        const auto a = static_cast<Platform::Action>(action);
        if (a == GameAction::Pause || a == GameAction::Back) ReturnToResults();
        if (a == GameAction::Nitro) ToggleReplayPause();
        if (a == GameAction::Camera) ToggleReplayCamera();
        return;
    }
    switch (static_cast<Platform::Action>(action)) {
    case GameAction::Gas:
        PressGas(down ? "+" : "-");
        break;
    case GameAction::ShiftUp: // the dashboard's buttons are hidden while paused, so are these keys
        if (down && !pause) SwitchGear("+");
        break;
    case GameAction::ShiftDown:
        if (down && !pause) SwitchGear("-");
        break;
    case GameAction::Nitro:
        if (down && !pause) EnableNitro();
        break;
    case GameAction::Pause: // Escape: pause, and resume from the pause menu; leave the results
        if (down && ResultsShown())
            Exit();
        else if (down && CanPause())
            Pause();
        break;
    case GameAction::Back: // Backspace, pad B: what the open page's back button does (settings: to the
                           // pause page; pause: resume; results: Exit)
        if (!down) break;
        if (ResultsShown())
            Exit();
        else if (isOptionsMenuOpened)
            OptionsMenu();
        else if (pause)
            Pause();
        break;
    default:
        break;
    }
}

// A desktop window that loses focus pauses the race, as a phone app does in the background, from
// the opponent search on (a paused search holds, as game time stands still); coming back leaves it
// paused until the player resumes.
void GameManager::OnFocusLost() {
    if (ReplayBarShown()) {
        if (!replayPaused_) ToggleReplayPause();
        return;
    }
    if (!pause && playable_ && !hasPlayerFinished && !replaying_) Pause();
}

bool GameManager::ResultsShown() const {
    const UIManager* ui = currentUIManager.Get();
    const Platform::GameObject* page = ui ? ui->inGameUI.gameOver.mainObject.Get() : nullptr;
    return page && page->ActiveInHierarchy();
}

// The focus ring starts on Resume in the pause menu, on Back in its settings page and on Restart on
// the results; with none of them up the keys drive the car.
Platform::GameObject* GameManager::DefaultFocus() const {
    const UIManager* ui = currentUIManager.Get();
    if (!ui) return nullptr;
    const Platform::Button* b = nullptr;
    if (ReplayBarShown())
        b = ui->inGameUI.replayBar.pauseButton.Get();
    else if (ResultsShown())
        b = ui->inGameUI.gameOver.restart.Get();
    else if (pause && isOptionsMenuOpened)
        b = ui->menuUI.settingsMenu.backButton.Get();
    else if (pause)
        b = ui->inGameUI.pauseMenu.resumeButton.Get();
    return b ? &b->gameObject() : nullptr;
}

void GameManager::BindNavigation() {
    Platform::UiNavigation& nav = Engine::Get().ui().navigation;
    const Platform::Ref<GameManager> self(this);
    nav.menuShown = [self] {
        const GameManager* gm = self.Get();
        return gm && gm->MenuShown();
    };
    nav.defaultFocus = [self] {
        const GameManager* gm = self.Get();
        return gm ? gm->DefaultFocus() : nullptr;
    };
    nav.onSideways = nullptr;
}

void GameManager::BindInputActions() {
    BindNavigation();
    Platform::Input& input = Engine::Get().input();
    const Platform::Ref<GameManager> self(this);
    actionListener_ = input.AddActionListener([self](Action a, bool down) {
        if (GameManager* gm = self.Get(); gm && gm->gameObject().ActiveInHierarchy()) gm->OnAction(int(a), down);
    });
    // Reuse a slot a finished race left empty, so a thousand races do not grow the list.
    auto& listeners = input.focusLostListeners;
    auto handler = [self] {
        if (GameManager* gm = self.Get(); gm && gm->gameObject().ActiveInHierarchy()) gm->OnFocusLost();
    };
    for (size_t i = 0; i < listeners.size(); ++i) {
        if (listeners[i]) continue;
        listeners[i] = handler;
        focusListenerSlot_ = int(i);
        return;
    }
    listeners.push_back(handler);
    focusListenerSlot_ = int(listeners.size()) - 1;
}

void GameManager::UnbindInputActions() {
    Engine* engine = Engine::TryGet();
    if (!engine) return;
    Platform::Input& input = engine->input();
    if (actionListener_ != 0) input.RemoveActionListener(actionListener_);
    actionListener_ = 0;
    if (focusListenerSlot_ >= 0 && size_t(focusListenerSlot_) < input.focusLostListeners.size())
        input.focusLostListeners[size_t(focusListenerSlot_)] = nullptr;
    focusListenerSlot_ = -1;
}

void UIHelper::setButtonEvent(Platform::GameObject* buttonObject, GameManager& gameManager) {
    Platform::Button* button = buttonObject ? buttonObject->GetComponent<Platform::Button>() : nullptr;
    if (!button) return;
    const Platform::Ref<GameManager> race(&gameManager);
    button->onPointerDown.AddListener([race] {
        if (GameManager* gm = race.Get()) gm->PressGasUIButton("+");
    });
    button->onPointerUp.AddListener([race] {
        if (GameManager* gm = race.Get()) gm->PressGasUIButton("-");
    });
}

} // namespace Korvane::Velotrix
