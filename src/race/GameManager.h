// GameManager: the race controller of a race scene. Runs the whole race: set-up, opponent search,
// spawning the cars, the road and the finish flag, the countdown and the judged start, progress and
// finish, results and rewards, the in-race controls, pause and the race's eleven designer hooks.
// Owns the race state that the cars read (started, paused, gas held, start judgement), the objects
// it spawns (cars, road pieces, flag, helper frames) and the routines it starts.
// Includes the engine layer, the catalogue records and the hook type; refers to the cars, the UI root
// and the spawn points by handle. The engine calls its steps; the UI and the bound input actions
// call its control operations; the cars read its flags, count perfect shifts and fire its hooks.
// Below the class: the holder operations that need the race (UIHelper::setButtonEvent,
// GameHelper::SetAvatars).
//
// Flow, top to bottom: Awake (set-up steps 1-7) -> Start (steps 8-10) -> FindOpponentTimer (search)
// -> LoadGame -> Update (the per-frame step: countdown, StartRace, launch blend, finishes)
// -> ShowGameOverMenu / ShowMenu (results, one save) -> Restart or Exit.
#pragma once
#include "data/GameAssets.h"
#include "data/GameHelper.h"
#include "data/VelotrixEvent.h"
#include "platform/Audio.h"
#include "platform/GameObject.h"
#include "platform/Render.h"
#include "platform/Routine.h"
#include "platform/Widgets.h"
#include "vehicle/CarRace.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Korvane::Velotrix {

class EventsManager;
class InputSettings;
class SpawnPoint;
class UIManager;
class VehicleController;
struct GameUI;
struct Dashboard;

class GameManager final : public CarRace {
    VELOTRIX_COMPONENT(GameManager)
public:
    GameManager();

    // --- Fields, in declaration order (authored ones are set in the scene file) ---
    Platform::Ref<EventsManager> eventsManager;
    Platform::Ref<VehicleController> playerController;
    Platform::Ref<VehicleController> opponentController;
    int32_t networkCarIndex = -1;                                         // never read
    Platform::Ref<SpawnPoint> playerSpawnPoint;                           // authored
    Platform::Ref<SpawnPoint> opponentSpawnPoint;                         // authored
    Platform::Ref<Platform::Camera> mainCamera;                           // authored, optional race camera
    GameHelper::RoadType roadType = GameHelper::RoadType::AutoGeneration; // authored
    std::shared_ptr<GameAssets> gameAssets;                               // the shared catalogue
    Platform::Ref<UIManager> currentUIManager;                            // the scene's UI root
    std::shared_ptr<InputSettings> inputSettings;                         // loaded, not otherwise used
    std::vector<Platform::Ref<Platform::GameObject>> roadPrefabs;         // authored road-piece templates
    Platform::Ref<Platform::GameObject> lastRoadPart; // authored first piece, then the piece furthest ahead
    Platform::Ref<Platform::GameObject> finishFlag;   // authored: flag template, or the scene's finish object
    Platform::Ref<Platform::GameObject> playerCar;
    Platform::Ref<Platform::GameObject> opponentCar;
    int32_t perfectShifts = 0;      // the player's perfect shifts in this race
    int32_t currentEventsMenu = 0;  // authoring state, never read
    int32_t inspectorTab = 0;       // authoring state, never read
    float finishFlagDistance = 400; // authored: spawn point to finish, scene units
    float startPlayerDistance = 0;  // forward distance to the finish at spawn
    float startOpponentDistance = 0;
    float distanceBetweenSpawnPoints = 0;         // never read
    float distanceBetweenOpponentAndStart = 0;    // never read
    float roadLength = 27;                        // authored: length of one road piece
    float networkSpeed = -1;                      // never read
    float raceTrackLenght = 0;                    // never read
    std::vector<float> intermediatePositions;     // never read
    std::vector<float> intermediateOpponentTimes; // never read
    std::vector<float> intermediatePlayerTimes;   // never read
    float countdownValue = 5;                     // countdown seconds, from "startGameTimer"
    bool hasOpponentFinished = false;
    bool hasPlayerFinished = false;
    bool gameStarted = false; // from the start signal on
    bool pause = false;
    bool pressGas = false;         // the player holds the gas control
    bool pressGasUI = false;       // set with pressGas by the gas button; never read
    bool opponentPressGas = false; // authored: the opponent revs during the countdown
    bool playerPerfectStart = false;
    bool opponentPerfectStart = false;
    bool playerGoodStart = false;
    bool getEventFromAnotherPlayer = false;          // never read
    bool correctPosition = false;                    // never read
    bool isOptionsMenuOpened = false;                // the settings page is open over the pause menu
    Platform::AssetRef<Platform::Picture> roadImage; // authored, optional mini-map strip
    // Authored, each optional: a beep on every number the countdown shows and another at "GO!".
    Platform::Ref<Platform::AudioSource> countdownAudioSource;
    Platform::AssetRef<Platform::AudioClip> countdownAudioClip;
    Platform::AssetRef<Platform::AudioClip> goAudioClip;

    VelotrixEvent raceStartedEvent;
    VelotrixEvent playerFinishedEvent;
    VelotrixEvent opponentFinishedEvent;
    VelotrixEvent victoryEvent;
    VelotrixEvent lossEvent;
    VelotrixEvent gearUpEvent;
    VelotrixEvent gearDownEvent;
    VelotrixEvent startUsingNitroEvent;
    VelotrixEvent endUsingNitroEvent;
    VelotrixEvent perfectShiftEvent;
    VelotrixEvent perfectStartEvent;

    float findPlayersTimer = 0;              // elapsed opponent search, seconds
    float playerTime = 0;                    // race times, seconds
    float opponentTime = -1;                 // -1 until the opponent is spawned
    float independentOpponentTime = 0;       // never read
    float currentTimerValue = 0;             // elapsed countdown, seconds
    int32_t findOpponentsTimerValue = 5;     // from "findingOpponentsTimer"; nothing depends on it
    int32_t currentSector = 0;               // never read
    int32_t startTime = 0;                   // never read
    bool firstTake = false;                  // never read
    bool isFlagSpawned = false;              // never read
    bool opponentFound = false;              // never read
    bool networkOpponentWasReplaced = false; // never read
    bool hasStartTime = false;               // never read
    std::string opponentName = "AI";
    Platform::Ref<Platform::GameObject> tempCarTransform; // the hidden helper frame "temp"
    Platform::Ref<Platform::GameObject> roadController;   // parent "Road Controller" of spawned pieces
    Platform::AssetRef<Platform::Picture> opponentAvatar;
    Platform::Ref<VehicleController> _firstVehicle; // the car nearer to its finish point

    void Fields(Platform::FieldVisitor& v) override;

    // --- Engine steps ---
    // Set-up steps 1-7 (sibling, UI root, catalogue, preferences, buttons, road picture, pages),
    // then the check that the scene can be played at all.
    void Awake() override;
    // Steps 8-10: helper frame, road parent, opponent search.
    void Start() override;
    // The per-frame race step (numbered in GameManager.cpp's RaceLoop section).
    void Update() override;
    void OnDestroy() override;

    // --- Set-up and spawning ---
    // Routine: the 2-second opponent search (status line, seconds counter), then LoadGame.
    Platform::Routine FindOpponentTimer();
    // Spawns both cars (needs both spawn points), shows the race screen, binds the dashboard, builds the road.
    void LoadGame();
    // The selected car of the save record on the player's lane, with its stored parameters.
    void LoadPlayer();
    // The next opponent (in list order, random once all are beaten or with randomOpponents) on its lane.
    void LoadOpponent();
    // Appends count road pieces ahead of lastRoadPart, under "Road Controller".
    void SpawnRoad(int count);
    // AutoGeneration: the finish flag (or an empty "Finish Line") at the player lane's finish.
    void SpawnFlag();
    // The car's frame turned back by its rotationOffset (the single helper frame, overwritten each call).
    Platform::Transform& GetCorrectTransform(const VehicleController& controller);
    // The finish point of the player's (true) or the opponent's lane, world units.
    glm::vec3 FinishPoint(bool playerLane) const;

    // --- Race loop ---
    // The start signal: hides gas and countdown, fires raceStartedEvent, sets gameStarted, judges the launch.
    void StartRace();
    // Countdown engine sound: pitch and volume rise by the frame time while pressed, fall twice as fast.
    void ChangeEnginePitchAtStart(Platform::AudioSource* source, float defaultEngineVolume, bool isPressed);

    // --- Results ---
    // Routine started at the player's finish: decides the winner in that frame and calls ShowMenu.
    Platform::Routine ShowGameOverMenu();
    // Fills the results panel, pays score and money into the save record, levels up, saves the file.
    void ShowMenu(bool isLocalPlayerWinner);

    // --- Controls, pause and leaving ---
    // After the start only: "+" shifts the player's car up, anything else down.
    void SwitchGear(const std::string& type);
    // After the start only: lights the player's nitro.
    void EnableNitro();
    // pressGas = (type is "+"): the gas button held or released; the keyboard uses PressGas.
    void PressGasUIButton(const std::string& type);
    void PressGas(const std::string& type);
    // Toggles pause (time scale 0, audio paused, pause panel) until the player has finished.
    void Pause();
    // Toggles between the pause panel and the settings page.
    void OptionsMenu();
    // Hides every panel, then shows "pause" (the pause panel) or "options" (the settings page).
    void SwitchMenu(const std::string& type);
    // Stops the controller's routines, restores time scale 1 and loads scene 0.
    void Exit();
    // Loads the active race scene again by name: a fresh search, opponent and countdown.
    void Restart();

    // The race screen of the UI root, or nullptr without one.
    GameUI* RaceScreen() const;
    // The dashboard the race screen shows (entry currentDashboard of its list), or nullptr.
    Dashboard* CurrentDashboard() const;

    // --- The race as the cars see it (CarRace) ---
    State RaceState() const override;
    Dial CurrentDial() const override;
    const Platform::Camera* RaceCamera() const override { return mainCamera.Get(); }
    void Reported(Report report) override;
    void ShowGear(int32_t gear) override;
    void PopUp(Platform::Component& owner, const char* text) override;

    // Routine: waits 2 s of game time, then hides the race screen's popup (if any). It belongs to the
    // component that starts it, so a car stopping its routines drops a pending hide.
    Platform::Routine DisableGamePopup();

    // False when the scene lacks what a race needs (logged once at creation; the game returns to scene 0).
    bool Playable() const { return playable_; }

    // --- Practice and replay (RaceReplay.cpp) ---
    // A practice run: the player alone, no search, no rewards; the results say "Practice".
    bool Practice() const { return practice_; }
    // This race is the replay of the last one, driven from its journal; it pays and saves nothing.
    bool Replaying() const { return replaying_; }
    // The results' Replay button: plays the race just driven again (its scene, from its journal).
    void Replay();
    // The replay bar: pause or go on, half or full speed, the race camera or the side view, and back to
    // the results as they were shown.
    void ToggleReplayPause();
    void ToggleReplaySpeed();
    void ToggleReplayCamera();
    void ReturnToResults();
    bool ReplayPaused() const { return replayPaused_; }
    bool ReplayHalfSpeed() const { return replayHalfSpeed_; }
    bool SideView() const { return sideView_; }
    // The journal frame the replay runs next (the count of frames played).
    size_t ReplayFrame() const { return replayFrame_; }

private:
    // Set-up steps (Awake), each one short.
    void LinkEventsManager();
    void FindUserInterface();
    void LoadAssets();
    void ReadStoredTimers();
    void BindButtons();
    void ShowRoadImage();
    void ShowPreGamePanel();
    bool CheckPlayable();
    // Desktop input: bound actions and focus loss reach the same operations as the on-screen controls.
    void BindInputActions();
    void UnbindInputActions();
    void OnAction(int action, bool down);
    void OnFocusLost();
    bool CanPause() const;
    // Menus over the race: the pause menu (with the settings page) and the results. While one is up
    // the keys move the focus ring; otherwise they drive.
    bool ResultsShown() const;
    bool ReplayBarShown() const;
    bool MenuShown() const { return pause || ResultsShown() || ReplayBarShown(); }
    void BindNavigation();
    Platform::GameObject* DefaultFocus() const;
    void ShowWhatThePauseHid(UIManager& ui);

    // Placing a car: ray cast down from the spawn point, raised 0.01; spawn yaw turned by -rotationOffset.
    VehicleController* PlaceCar(const SpawnPoint& spawn, const VehicleController& carTemplate);
    void BindDashboardControls();

    // Per-frame steps.
    void AdvanceRaceClocks(float frameTime);
    void CheckPlayerFinish(float distanceToFinish);
    void CheckOpponentFinish(float distanceToFinish);
    void ExtendRoad();
    void RunCountdown(float frameTime);
    void BlendLaunch(float frameTime);
    void MoveMiniMapMarkers(float playerDistance, float opponentDistance);
    void PopUp(const char* text);
    // The countdown label changed to text: the countdown beep for a number, the go beep for "GO!".
    void BeepCountdown(const std::string& text);

    // The time slip and the personal bests (RaceSlip.cpp): the signal's moment, the player's
    // reaction, the slip's lines under the results' "Slip" and the run added to the records.
    void BeginSlip();
    void NoteGas(bool pressed);
    void WriteSlip();
    void RecordRun(bool won);

    // Results steps.
    void WriteResultLines(bool won);
    void PayRewards(bool won);
    void LevelUpAndSave();

    // Practice and replay (RaceReplay.cpp).
    using Journal = GameAssets::RaceJournal;
    using Act = GameAssets::RaceJournal::Act;
    void SetUpJournal();
    void RecordAct(Act act);
    void RecordFrame();
    void ApplyAct(Act act);
    void FeedReplay();
    void SnapshotResults();
    void ShowResultsSnapshot();
    void ShowReplayBar();
    void WithRaceValues(const std::function<void()>& fn);
    void PracticeResults();

    bool practice_ = false;
    bool replaying_ = false;
    bool recording_ = false;
    bool applyingJournal_ = false; // a journal's act is being applied: the controls take it
    std::vector<Act> pendingActs_; // acts of the frame being recorded
    float recordAfterFinish_ = 0;  // seconds recorded since the player's finish
    size_t replayFrame_ = 0;
    double replaySeconds_ = 0; // the frame being replayed advances game time by this
    bool replayHold_ = false;  // this frame holds still (paused, or half speed's in-between frame)
    bool replayPaused_ = false;
    bool replayHalfSpeed_ = false;
    bool replayOdd_ = false;
    bool sideView_ = false;
    glm::vec3 raceCameraPosition_{0.0f};
    glm::quat raceCameraRotation_{1.0f, 0.0f, 0.0f, 0.0f};

    bool playable_ = true;
    bool raceScreenShown_ = false;  // the search is over: the race screen with its pause button is up
    std::string lastCountdownText_; // what the countdown label showed last frame, for the beeps
    int actionListener_ = 0;
    int focusListenerSlot_ = -1;
    double signalTime_ = 0;         // game time of the start signal
    std::optional<float> reaction_; // seconds from the signal to the player's first gas after it
    int64_t raceMoney_ = 0;         // what the results paid
    std::string bestLine_;          // the slip's personal-best line
};

// The holders' operations that need the race controller or the results panel, declared with the race.
namespace UIHelper {
// The gas button: pointer down on the button's object presses gas ("+"), pointer up releases it.
void setButtonEvent(Platform::GameObject* buttonObject, GameManager& gameManager);
} // namespace UIHelper

namespace GameHelper {
// Results: the opponent's picture (or a random avatar) on the loser's or winner's row, the player's
// avatar on the other one. Each placeholder is optional.
void SetAvatars(UIManager& currentUIManager, const GameAssets& gameData,
                const Platform::AssetRef<Platform::Picture>& opponentAvatar,
                const std::vector<Platform::AssetRef<Platform::Picture>>& avatarsList, bool isPlayerWon);
} // namespace GameHelper

} // namespace Korvane::Velotrix
