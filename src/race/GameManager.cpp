// GameManager: fields, the scene set-up (creation and start steps), the opponent search and the
// spawning of the cars, the road and the finish flag. The race loop, the results and the controls
// are in RaceLoop.cpp, RaceResults.cpp and RaceControls.cpp.
#include "race/GameManager.h"

#include "data/GameAssets.h"
#include "data/InputSettings.h"
#include "data/PreferenceKeys.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "race/EventsManager.h"
#include "race/RaceEffects.h"
#include "race/RaceText.h"
#include "race/StartLights.h"
#include "ui/GameUI.h"
#include "ui/UIHelper.h"
#include "ui/UIManager.h"
#include "vehicle/VehicleController.h"

#include <glm/gtc/quaternion.hpp>

namespace Korvane::Velotrix {

using Platform::Engine;
using Platform::Field;
using Platform::GameObject;

GameManager::GameManager() = default;

void GameManager::Fields(Platform::FieldVisitor& v) {
    Field(v, "eventsManager", eventsManager);
    Field(v, "playerController", playerController);
    Field(v, "opponentController", opponentController);
    Field(v, "networkCarIndex", networkCarIndex);
    Field(v, "playerSpawnPoint", playerSpawnPoint);
    Field(v, "opponentSpawnPoint", opponentSpawnPoint);
    Field(v, "mainCamera", mainCamera);
    Field(v, "roadType", roadType);
    Field(v, "currentUIManager", currentUIManager);
    Field(v, "roadPrefabs", roadPrefabs);
    Field(v, "lastRoadPart", lastRoadPart);
    Field(v, "finishFlag", finishFlag);
    Field(v, "playerCar", playerCar);
    Field(v, "opponentCar", opponentCar);
    Field(v, "perfectShifts", perfectShifts);
    Field(v, "currentEventsMenu", currentEventsMenu);
    Field(v, "inspectorTab", inspectorTab);
    Field(v, "finishFlagDistance", finishFlagDistance);
    Field(v, "startPlayerDistance", startPlayerDistance);
    Field(v, "startOpponentDistance", startOpponentDistance);
    Field(v, "distanceBetweenSpawnPoints", distanceBetweenSpawnPoints);
    Field(v, "distanceBetweenOpponentAndStart", distanceBetweenOpponentAndStart);
    Field(v, "roadLength", roadLength);
    Field(v, "networkSpeed", networkSpeed);
    Field(v, "raceTrackLenght", raceTrackLenght);
    Field(v, "intermediatePositions", intermediatePositions);
    Field(v, "intermediateOpponentTimes", intermediateOpponentTimes);
    Field(v, "intermediatePlayerTimes", intermediatePlayerTimes);
    Field(v, "countdownValue", countdownValue);
    Field(v, "hasOpponentFinished", hasOpponentFinished);
    Field(v, "hasPlayerFinished", hasPlayerFinished);
    Field(v, "gameStarted", gameStarted);
    Field(v, "pause", pause);
    Field(v, "pressGas", pressGas);
    Field(v, "pressGasUI", pressGasUI);
    Field(v, "opponentPressGas", opponentPressGas);
    Field(v, "playerPerfectStart", playerPerfectStart);
    Field(v, "opponentPerfectStart", opponentPerfectStart);
    Field(v, "playerGoodStart", playerGoodStart);
    Field(v, "getEventFromAnotherPlayer", getEventFromAnotherPlayer);
    Field(v, "correctPosition", correctPosition);
    Field(v, "isOptionsMenuOpened", isOptionsMenuOpened);
    Field(v, "roadImage", roadImage);
    Field(v, "countdownAudioSource", countdownAudioSource);
    Field(v, "countdownAudioClip", countdownAudioClip);
    Field(v, "goAudioClip", goAudioClip);
    Field(v, "raceStartedEvent", raceStartedEvent);
    Field(v, "playerFinishedEvent", playerFinishedEvent);
    Field(v, "opponentFinishedEvent", opponentFinishedEvent);
    Field(v, "victoryEvent", victoryEvent);
    Field(v, "lossEvent", lossEvent);
    Field(v, "gearUpEvent", gearUpEvent);
    Field(v, "gearDownEvent", gearDownEvent);
    Field(v, "startUsingNitroEvent", startUsingNitroEvent);
    Field(v, "endUsingNitroEvent", endUsingNitroEvent);
    Field(v, "perfectShiftEvent", perfectShiftEvent);
    Field(v, "perfectStartEvent", perfectStartEvent);
    Field(v, "findPlayersTimer", findPlayersTimer);
    Field(v, "playerTime", playerTime);
    Field(v, "opponentTime", opponentTime);
    Field(v, "independentOpponentTime", independentOpponentTime);
    Field(v, "currentTimerValue", currentTimerValue);
    Field(v, "findOpponentsTimerValue", findOpponentsTimerValue);
    Field(v, "currentSector", currentSector);
    Field(v, "startTime", startTime);
    Field(v, "firstTake", firstTake);
    Field(v, "isFlagSpawned", isFlagSpawned);
    Field(v, "opponentFound", opponentFound);
    Field(v, "networkOpponentWasReplaced", networkOpponentWasReplaced);
    Field(v, "hasStartTime", hasStartTime);
    Field(v, "opponentName", opponentName);
    Field(v, "tempCarTransform", tempCarTransform);
    Field(v, "roadController", roadController);
    Field(v, "opponentAvatar", opponentAvatar);
    Field(v, "_firstVehicle", _firstVehicle);
}

// ---------------------------------------------------------------- set-up, on creation (steps 1-7)

void GameManager::Awake() {
    actionListener_ = 0;
    focusListenerSlot_ = -1;
    LinkEventsManager(); // 1
    FindUserInterface(); // 2
    LoadAssets();        // 3
    ReadStoredTimers();  // 4
    SetUpJournal();      //    a practice run, a replay, or a race recorded for one
    BindButtons();       // 5
    ShowRoadImage();     // 6
    ShowPreGamePanel();  // 7
    WithRaceValues([this] { playable_ = CheckPlayable(); });
    if (roadType == GameHelper::RoadType::SetManually && !finishFlag)
        Platform::Log::Warning("Race scene \"" + Engine::Get().ActiveScene().Name() +
                               "\": SetManually without a finishFlag object; each lane finishes " +
                               std::to_string(finishFlagDistance) + " ahead of its spawn point");
    BindInputActions();
}

void GameManager::LinkEventsManager() {
    eventsManager = gameObject().GetComponent<EventsManager>();
    if (eventsManager) eventsManager->gameManager = this;
}

void GameManager::FindUserInterface() {
    Engine& engine = Engine::Get();
    UIManager* ui = engine.FindComponent<UIManager>(true);
    if (!ui) {
        if (GameObject* uiTemplate = engine.resources().LoadTemplate("UI Manager"))
            ui = engine.Instantiate(*uiTemplate)->GetComponent<UIManager>();
    }
    currentUIManager = ui;
}

void GameManager::LoadAssets() {
    Platform::Resources& resources = Engine::Get().resources();
    gameAssets = resources.Load<GameAssets>(GameAssets::kTypeName);
    inputSettings = resources.Load<InputSettings>(InputSettings::kAssetName);
}

void GameManager::ReadStoredTimers() {
    Platform::Preferences& prefs = Engine::Get().prefs();
    countdownValue = static_cast<float>(prefs.GetInt(PreferenceKeys::kStartGameTimer, 0));
    findOpponentsTimerValue = prefs.GetInt(PreferenceKeys::kFindingOpponentsTimer, 0);
}

namespace {
void OnClick(const Platform::Ref<Platform::Button>& button, std::function<void()> action) {
    if (button) button->onClick.AddListener(std::move(action));
}
} // namespace

void GameManager::BindButtons() {
    UIManager* ui = currentUIManager.Get();
    if (!ui) return;
    // Handlers hold a handle, so a press that arrives after the controller is gone does nothing.
    const Platform::Ref<GameManager> self(this);
    auto call = [self](void (GameManager::*op)()) {
        return [self, op] {
            if (GameManager* gm = self.Get()) (gm->*op)();
        };
    };
    InGameUI& race = ui->inGameUI;
    OnClick(race.gameUI.pauseButton, call(&GameManager::Pause));
    OnClick(race.pauseMenu.resumeButton, call(&GameManager::Pause));
    OnClick(race.pauseMenu.exitButton, call(&GameManager::Exit));
    OnClick(race.gameOver.restart, call(&GameManager::Restart));
    OnClick(race.gameOver.exit, call(&GameManager::Exit));
    OnClick(race.preGameTimer.exitButton, call(&GameManager::Exit));
    OnClick(race.pauseMenu.optionsButton, call(&GameManager::OptionsMenu));
    OnClick(race.gameOver.replay, call(&GameManager::Replay));
    OnClick(race.replayBar.pauseButton, call(&GameManager::ToggleReplayPause));
    OnClick(race.replayBar.speedButton, call(&GameManager::ToggleReplaySpeed));
    OnClick(race.replayBar.cameraButton, call(&GameManager::ToggleReplayCamera));
    OnClick(race.replayBar.resultsButton, call(&GameManager::ReturnToResults));
    OnClick(ui->menuUI.settingsMenu.backButton, [self] {
        if (GameManager* gm = self.Get()) gm->SwitchMenu("pause");
    });
}

void GameManager::ShowRoadImage() {
    GameUI* screen = RaceScreen();
    if (screen && screen->roadPlaceholder && roadImage) screen->roadPlaceholder->texture = roadImage;
}

void GameManager::ShowPreGamePanel() {
    UIManager* ui = currentUIManager.Get();
    if (!ui) return;
    ui->HideAllMenuUI();
    ui->HideAllInGameUI();
    ui->inGameUI.preGameTimer.ActivateAll();
    ui->currentMenuPage = MenuPages::LoadingGameMenu;
    ui->previousMenuPage = MenuPages::Lobby;
}

// A scene without its catalogue, UI root, companion or a car to race cannot be played: say what is
// missing in one line and go back to the garage rather than hang on the pre-game panel.
bool GameManager::CheckPlayable() {
    std::string missing;
    if (!gameAssets) {
        missing = "the catalogue \"GameAssets\"";
    } else if (!currentUIManager) {
        missing = "a UI root (\"UI Manager\")";
    } else if (!eventsManager) {
        missing = "an EventsManager beside the GameManager";
    } else {
        const int32_t selected = gameAssets->valuesToSave.selectedCar;
        if (selected < 0 || static_cast<size_t>(selected) >= gameAssets->carsList.size() ||
            !gameAssets->carsList[static_cast<size_t>(selected)].vehicleController) {
            missing = "a selected car (selectedCar " + std::to_string(selected) + " of " +
                      std::to_string(gameAssets->carsList.size()) + " cars)";
        } else if (gameAssets->opponentCarsList.empty()) {
            missing = "an opponent car (opponentCarsList is empty)";
        } else {
            for (const GameHelper::Car& car : gameAssets->opponentCarsList)
                if (!car.vehicleController) missing = "an opponent car template (an opponentCarsList entry has none)";
        }
    }
    if (missing.empty()) return true;
    Engine& engine = Engine::Get();
    const int scene = engine.ActiveScene().BuildIndex();
    Platform::Log::Warning("Race scene \"" + engine.ActiveScene().Name() + "\" cannot start without " + missing +
                           (scene > 0 ? "; returning to scene 0" : ""));
    if (scene > 0) engine.LoadScene(0); // a race scene (1..N); never from scene 0 itself
    return false;
}

// ---------------------------------------------------------------- after creation (steps 8-10)

void GameManager::Start() {
    if (!playable_) return;
    Engine& engine = Engine::Get();
    tempCarTransform = engine.CreateHelperObject("temp");    // 8
    roadController = engine.CreateObject("Road Controller"); // 9
    if (practice_) {                                         // 10. no one to search for
        LoadGame();
    } else {
        StartRoutine(FindOpponentTimer());
    }
}

Platform::Routine GameManager::FindOpponentTimer() {
    for (;;) {
        findPlayersTimer += Engine::Get().time().deltaTime;
        if (findPlayersTimer > 2.0f) {
            LoadGame();
            co_return;
        }
        PreGameTimer& panel = currentUIManager->inGameUI.preGameTimer;
        if (panel.status) panel.status->text = "Starting a game with AI...";
        if (panel.timer) panel.timer->text = RaceText::TwoDigits(findPlayersTimer);
        co_await Platform::NextFrame{};
    }
}

void GameManager::OnDestroy() {
    UnbindInputActions();
    if (replaying_) {
        Engine& engine = Engine::Get();
        engine.frameSource = nullptr;
        engine.onFrameInput = nullptr;
    }
    // The race ends (back to the garage, or quit): a save that failed is tried once more.
    if (gameAssets) gameAssets->RetryFailedSave();
}

// ---------------------------------------------------------------- loading the race

void GameManager::LoadGame() {
    GameUI* screen = RaceScreen();
    if (screen && screen->gamePopUp) screen->gamePopUp->gameObject().SetActive(false); // 1
    if (playerSpawnPoint && opponentSpawnPoint) { // 2 (a practice run is alone on the road)
        WithRaceValues([this] {
            LoadPlayer();
            if (!practice_) LoadOpponent();
        });
    } else {
        Platform::Log::Warning("There are not spawn points in the scene. Set them in the [GameManager] script.");
    }
    UIManager& ui = *currentUIManager; // 3
    ui.inGameUI.preGameTimer.DisableAll();
    ui.inGameUI.gameUI.ActivateAll(ui.currentDashboard);
    raceScreenShown_ = true;
    if (practice_ && ui.inGameUI.gameUI.opponentCarPlaceholder)
        ui.inGameUI.gameUI.opponentCarPlaceholder->gameObject().SetActive(false);
    if (replaying_) ShowReplayBar();
    BindDashboardControls();                                // 4
    if (roadType == GameHelper::RoadType::AutoGeneration) { // 5
        SpawnRoad(2);
        SpawnFlag();
    }
}

void GameManager::BindDashboardControls() {
    Dashboard* dashboard = CurrentDashboard();
    if (!dashboard) return;
    const Platform::Ref<GameManager> self(this);
    OnClick(dashboard->nextGearButton, [self] {
        if (GameManager* gm = self.Get()) gm->SwitchGear("+");
    });
    OnClick(dashboard->previousGearButton, [self] {
        if (GameManager* gm = self.Get()) gm->SwitchGear("-");
    });
    OnClick(dashboard->useNitroButton, [self] {
        if (GameManager* gm = self.Get()) gm->EnableNitro();
    });
    if (dashboard->gasButton) UIHelper::setButtonEvent(&dashboard->gasButton->gameObject(), *this);
}

VehicleController* GameManager::PlaceCar(const SpawnPoint& spawn, const VehicleController& carTemplate) {
    Engine& engine = Engine::Get();
    const Platform::Transform& s = spawn.transform();
    glm::vec3 position = s.Position();
    if (const auto hit = Platform::Physics::RaycastDown(engine.ActiveScene(), position))
        position = hit->point + glm::vec3(0.0f, 0.01f, 0.0f);
    const glm::quat yaw = glm::angleAxis(glm::radians(-carTemplate.rotationOffset), glm::vec3(0.0f, 1.0f, 0.0f));
    GameObject* copy = engine.Instantiate(carTemplate.gameObject());
    if (!copy) return nullptr;
    copy->transform.SetPosition(position);
    copy->transform.SetRotation(s.Rotation() * yaw);
    return copy->GetComponent<VehicleController>();
}

void GameManager::LoadPlayer() {
    const GameHelper::Car& entry = gameAssets->carsList[static_cast<size_t>(gameAssets->valuesToSave.selectedCar)];
    VehicleController* car = PlaceCar(*playerSpawnPoint, *entry.vehicleController); // 1
    if (!car) return;
    car->gameManager = this; // 2
    car->drivingDirection = opponentSpawnPoint->transform().Forward();
    if (car->avatarPlaceholder) car->avatarPlaceholder->gameObject().SetActive(false);
    if (car->nicknamePlaceholder) car->nicknamePlaceholder->gameObject().SetActive(false);
    SpawnGhost(*car);
    GameHelper::LoadCarParameters(*car, *gameAssets); // 3
    UIManager& ui = *currentUIManager;                // 4
    if (car->selectedDashboard > static_cast<int32_t>(ui.inGameUI.gameUI.dashboards.size()) - 1)
        car->selectedDashboard = 0;
    ui.currentDashboard = car->selectedDashboard;
    GameUI& screen = ui.inGameUI.gameUI; // 5
    if (screen.playerCarPlaceholder && car->carImage) screen.playerCarPlaceholder->texture = car->carImage;
    playerController = car;                                                                  // 6
    startPlayerDistance = CarHelper::Distance(GetCorrectTransform(*car), FinishPoint(true)); // 7
    raceTrackLenght = startPlayerDistance;
    intermediatePositions.clear();
    if (mainCamera) mainCamera->gameObject().SetParent(&car->gameObject()); // 8
    playerCar = &car->gameObject();                                         // 9
    distanceBetweenSpawnPoints =
        glm::distance(playerSpawnPoint->transform().Position(), opponentSpawnPoint->transform().Position());
}

void GameManager::LoadOpponent() {
    const ValuesToSave& values = gameAssets->valuesToSave;
    const int32_t count = static_cast<int32_t>(gameAssets->opponentCarsList.size());
    int32_t index = values.currentOpponent; // 1
    if (gameAssets->randomOpponents || values.currentOpponent > count - 1 || values.currentOpponent < 0)
        index = Engine::Get().random().Range(0, count);
    const GameHelper::Car& entry = gameAssets->opponentCarsList[static_cast<size_t>(index)];
    VehicleController* car = PlaceCar(*opponentSpawnPoint, *entry.vehicleController); // 2
    if (!car) return;
    car->ai = true; // 3
    car->gameManager = this;
    car->drivingDirection = opponentSpawnPoint->transform().Forward();
    if (!gameAssets->randomOpponents && playerController) // 4
        GameHelper::LoadOpponentCarParameters(*car, *playerController, *gameAssets);
    GameUI& screen = currentUIManager->inGameUI.gameUI; // 5
    if (screen.opponentCarPlaceholder && car->carImage) screen.opponentCarPlaceholder->texture = car->carImage;
    opponentTime = 0; // 6
    opponentCar = &car->gameObject();
    opponentController = car;
    startOpponentDistance = CarHelper::Distance(GetCorrectTransform(*car), FinishPoint(false)); // 7
    if (car->avatarPlaceholder) {                                                               // 8
        if (gameAssets->randomOpponents) {
            const auto& avatars = gameAssets->avatarsList;
            if (!avatars.empty()) {
                opponentAvatar = avatars[static_cast<size_t>(Engine::Get().random().Range(0, int(avatars.size())))];
                car->avatarPlaceholder->texture = opponentAvatar;
            }
        } else {
            car->avatarPlaceholder->texture = entry.avatar;
            opponentAvatar = entry.avatar;
        }
    }
    if (car->nicknamePlaceholder) { // 9
        car->nicknamePlaceholder->text = gameAssets->randomOpponents ? "AI" : entry.name;
        opponentName = car->nicknamePlaceholder->text;
    }
}

// ---------------------------------------------------------------- geometry

Platform::Transform& GameManager::GetCorrectTransform(const VehicleController& controller) {
    GameObject* temp = tempCarTransform.Get();
    if (!temp) { // a call before the start step: make the helper now
        temp = Engine::Get().CreateHelperObject("temp");
        tempCarTransform = temp;
    }
    const Platform::Transform& car = controller.transform();
    const glm::quat yaw = glm::angleAxis(controller.rotationOffset * 0.017453292f, glm::vec3(0.0f, 1.0f, 0.0f));
    temp->transform.SetPosition(car.Position());
    temp->transform.SetRotation(car.Rotation() * yaw);
    return temp->transform;
}

glm::vec3 GameManager::FinishPoint(bool playerLane) const {
    if (roadType == GameHelper::RoadType::SetManually && finishFlag) return finishFlag->transform.Position();
    const SpawnPoint* spawn = playerLane ? playerSpawnPoint.Get() : opponentSpawnPoint.Get();
    if (!spawn) return glm::vec3(0.0f);
    const glm::vec3 start = spawn->transform().Position();
    const glm::vec3 forward = spawn->transform().Forward();
    const float length = glm::length(forward);
    if (length <= 1e-5f) return start;
    return start + forward / length * finishFlagDistance;
}

void GameManager::SpawnRoad(int count) {
    if (roadPrefabs.empty() || !lastRoadPart) return;
    Engine& engine = Engine::Get();
    const glm::vec3 ahead = playerSpawnPoint ? playerSpawnPoint->transform().Forward() : glm::vec3(0, 0, 1);
    for (int i = 0; i < count; ++i) {
        const auto& prefab = roadPrefabs[static_cast<size_t>(engine.random().Range(0, int(roadPrefabs.size())))];
        if (!prefab) continue;
        GameObject* piece = engine.Instantiate(*prefab, roadController.Get());
        piece->transform.SetPosition(lastRoadPart->transform.Position() + ahead * roadLength);
        piece->transform.SetRotation(lastRoadPart->transform.Rotation());
        lastRoadPart = piece;
    }
}

void GameManager::SpawnFlag() {
    Engine& engine = Engine::Get();
    GameObject* flag = finishFlag ? engine.Instantiate(*finishFlag) : engine.CreateObject("Finish Line");
    const glm::vec3 start = playerSpawnPoint ? playerSpawnPoint->transform().Position() : glm::vec3(0.0f);
    const glm::vec3 ahead = playerSpawnPoint ? playerSpawnPoint->transform().Forward() : glm::vec3(0, 0, 1);
    flag->transform.SetPosition(start + ahead * finishFlagDistance);
    flag->transform.SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

// ---------------------------------------------------------------- views of the race screen

GameUI* GameManager::RaceScreen() const {
    UIManager* ui = currentUIManager.Get();
    return ui ? &ui->inGameUI.gameUI : nullptr;
}

Dashboard* GameManager::CurrentDashboard() const {
    UIManager* ui = currentUIManager.Get();
    return ui ? ui->inGameUI.gameUI.DashboardAt(ui->currentDashboard) : nullptr;
}

// ---------------------------------------------------------------- the race as the cars see it

CarRace::State GameManager::RaceState() const {
    return {gameStarted, pause, pressGas, playerPerfectStart, playerGoodStart, opponentPerfectStart};
}

CarRace::Dial GameManager::CurrentDial() const {
    const Dashboard* d = CurrentDashboard();
    if (!d) return {};
    return {d, bool(d->tachometerArrow), bool(d->speedometerArrow), bool(d->nitrometerArrow), bool(d->currentGearText)};
}

void GameManager::Reported(Report report) {
    switch (report) {
    case Report::GearUp:
        gearUpEvent.Invoke();
        break;
    case Report::GearDown:
        gearDownEvent.Invoke();
        break;
    case Report::PerfectShift:
        perfectShifts += 1;
        perfectShiftEvent.Invoke();
        break;
    case Report::StartUsingNitro:
        startUsingNitroEvent.Invoke();
        break;
    case Report::EndUsingNitro:
        endUsingNitroEvent.Invoke();
        break;
    }
}

void GameManager::ShowGear(int32_t gear) {
    Dashboard* d = CurrentDashboard();
    if (d && d->currentGearText) d->currentGearText->text = std::to_string(gear + 1);
}

void GameManager::PopUp(Platform::Component& owner, const char* text) {
    GameUI* screen = RaceScreen();
    if (!screen || !screen->gamePopUp) return;
    Platform::Text& label = *screen->gamePopUp;
    if (!label.gameObject().ActiveInHierarchy()) UIHelper::EnableAllParents(&label.gameObject());
    label.text = text;
    owner.StartRoutine(DisableGamePopup());
}

Platform::Routine GameManager::DisableGamePopup() {
    // The routine may belong to a car; the controller could be gone by the time the wait ends.
    const Platform::Ref<GameManager> self(this);
    co_await Platform::WaitSeconds{2.0f};
    if (!self) co_return;
    GameUI* screen = self->RaceScreen();
    if (screen && screen->gamePopUp) screen->gamePopUp->gameObject().SetActive(false);
}

void RegisterRaceTypes() {
    auto& registry = Platform::TypeRegistry::Get();
    registry.RegisterComponent<GameManager>();
    registry.RegisterComponent<EventsManager>();
    registry.RegisterComponent<SpawnPoint>();
    registry.RegisterComponent<StartLights>();
    registry.RegisterComponent<RaceEffects>();
}

} // namespace Korvane::Velotrix
