// MenuManager: the garage scene's controller (scene 0). Owns the car on show, the camera poses and the
// avatar buttons it builds; refers to the shared catalogue (GameAssets), the UI root and the authored
// lists it hands over to the race (cars, opponents, avatars, levels, reward tables).
// Includes the engine layer, the game records and the UI root. The engine calls its steps; the UI root's
// buttons call its handlers (bound in UIHelper::AddListeners, declared below the class); DemoInfo
// reads openAnyMenu.
//
// Order of work: Awake runs the set-up (catalogue, save file, first-run reset, pages, bindings), Start
// shows the selected car and places the camera, Update glides the camera towards its target pose.
// Every change of the player's progress is written to "GameData.json" at once.
#pragma once
#include "data/GameAssets.h"
#include "data/GameHelper.h"
#include "data/VelotrixEvent.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Widgets.h"
#include "race/Dyno.h"
#include "ui/UIManager.h"
#include "vehicle/Showroom.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::Velotrix {

class RecordsBoard;

class MenuManager final : public Platform::Component, public Showroom {
    VELOTRIX_COMPONENT(MenuManager)
public:
    // The stored preference that keeps the chosen avatar between launches.
    static constexpr const char* kSelectedAvatarKey = "selectedAvatar";

    std::shared_ptr<GameAssets> gameAssets;    // the shared catalogue; set during set-up
    Platform::Ref<UIManager> currentUIManager; // the UI root; set during set-up
    std::vector<GameHelper::Car> opponentCars;
    std::vector<GameHelper::Car> cars; // shop order; selectedCar indexes this list
    std::vector<GameHelper::LevelParameters> levels;
    std::vector<std::string> levelsNames; // race scene names; only their count is used
    GameHelper::AllUpgradeParameters upgradeParameters;
    Platform::Shared<GameHelper::ScoreAndMoneyValues> scoreValues;
    Platform::Shared<GameHelper::ScoreAndMoneyValues> moneyValues;
    GameHelper::UpgradesType upgradesType = GameHelper::UpgradesType::AddPercent;
    Platform::Ref<Platform::GameObject> carSpawnPoint;
    Platform::Ref<Platform::GameObject> defaultCamera;
    Platform::Ref<Platform::GameObject> carsShopCamera;
    Platform::Ref<Platform::GameObject> carsUpgradesCamera;
    Platform::Ref<Platform::GameObject> currentCarInMenu;
    GameHelper::CameraPosition currentCameraPositions;
    GameHelper::CameraPosition mainMenuCameraPositions;
    bool randomOpponents = true;
    bool openAnyMenu = false;
    bool checkInternetConnection = true;
    bool switchCamerasImmediately = false;
    int32_t findingOpponentsTimer = 5;  // seconds, handed to the race
    int32_t startGameTimer = 5;         // countdown seconds, handed to the race
    float cameraTransitionSpeed = 5.0f; // fraction of the remaining way per second
    int32_t currentInspectorTab = 0;
    int32_t lastInspectorTab = 0;
    int32_t inspectorTabTop = 0;
    int32_t inspectorTabBottom = 0;
    std::vector<Platform::AssetRef<Platform::Picture>> defaultAvatars;
    std::vector<Platform::Ref<Platform::Button>> allDefaultAvatars;
    std::string checkConnectionServer = "https://www.example.com";
    VelotrixEvent carPurchaseEvent;
    VelotrixEvent carSelectEvent;
    VelotrixEvent upgradeInstallEvent;
    VelotrixEvent startRaceEvent;
    VelotrixEvent resetAllDataEvent;

    void Fields(Platform::FieldVisitor& v) override;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Navigation (MenuManager.cpp). type: "menu", "cars", "profile", "avatars", "upgrade", "settings".
    void OpenMenu(const std::string& type);
    // Hands the content and the shown car's parameters to the race and loads a race scene (1..N).
    void StartRace();
    // A practice run: the same hand-over, then the chosen track alone (no search, no rewards).
    void StartPractice();
    // The next race scene for practice runs, shown on the track button.
    void NextPracticeTrack();
    void CloseApp();

    // Car shop (MenuCarShop.cpp).
    void LoadCar(int index);
    void ChangeCar(const std::string& type); // "+" next, anything else previous, with wrap-around

    // Upgrade shop (MenuUpgrades.cpp).
    void ChooseUpgrade(const std::string& type, bool showMenu);
    void BuyUpgrade();
    // Chooses the next (+1) or previous (-1) upgrade kind, with wrap-around.
    void StepUpgradeKind(int direction);

    // Profile (MenuProfile.cpp).
    void SetName(const std::string& name);
    void ResetAllData();

    // Settings page's progress (MenuSettings.cpp): the reset asks first, with Cancel focused; the
    // restore list offers the kept copies of the save file, newest first.
    void AskReset();
    void AnswerReset(bool confirmed);
    void OpenRestoreList();
    void CloseRestoreList();
    // Puts the listed copy back over the save file and loads the garage again with it.
    void RestoreCopy(int index);
    // True when the first-run reset of this launch kept a copy of an older file (the welcome board says so).
    bool KeptCopyAtStart() const { return keptCopyAtStart_; }

    // Read-only views for the first-run boards, tests and the keyboard.
    int CurrentCarInMenuIndex() const { return _currentCarInMenuIndex; }
    int CurrentUpgradeSlot() const { return _currentUpgradeSlot; }
    // The dyno's practice run of the selected car with the save record values (MenuDyno.cpp); each
    // record is run once while the garage is up.
    const Dyno::Run& DynoRun(const ValuesToSave& values);
    const std::string& OpenPage() const { return openPage_; }
    VehicleController* CarOnShow() const;

private:
    void ManageCars();
    void ManageAvatars();
    void ManageValues();

    void BuyCar();
    void SelectCar();
    void UpdateCarMenu();

    void UpdateUpgradeMenu();
    void SetStage(const std::string& name, const std::string& key,
                  const std::vector<GameHelper::UpgradeParameter>* parameters);
    void AddValues(const std::string& key, const std::vector<GameHelper::UpgradeParameter>& parameters);

    void SetAvatar(int index);
    void UpdateProfileMenu();
    // The profile page's records board, or null.
    RecordsBoard* Records() const;
    // The main menu's line with the player's name, money and level.
    void UpdateStanding();
    int PracticeTrackCount() const;
    void ShowPracticeTrack();
    void BuildAvatarButtons();

    // Writes the save record (the whole file).
    void Save();
    // Shows the restore button while a kept copy exists (garage only: a race shows neither).
    void UpdateRestoreButton();
    // Keyboard: Back (and Escape) leaves a sub-page as its back button does, Confirm presses a button.
    void OnAction(Platform::Action action, bool down);
    Platform::Button* DefaultButton() const;
    // Hands the focus ring the page's main button and the pages' Left/Right.
    void BindNavigation();
    // Left (-1) or Right (+1) on the open page: the next car or upgrade kind; false elsewhere.
    bool Browse(int direction);

    int _currentCarInMenuIndex = -1;
    int _currentUpgradeSlot = 0;
    // The dyno (MenuDyno.cpp): the previewed stage (key, index) against the car as it is, or hidden.
    void ShowDyno(const std::string& key, int stage);
    void HideDyno();
    void PlotDyno(const Dyno::Run& now, const Dyno::Run& with);
    std::map<std::string, Dyno::Run> dynoRuns_;
    bool _isConnected = false;
    bool _firstTake = true;
    bool shouldChangeRegion = false;
    std::string nextRegionToConnect;

    std::string openPage_ = "menu";
    bool keptCopyOnReset_ = false;
    bool keptCopyAtStart_ = false;
    std::vector<std::filesystem::path> restoreList_; // the copies the open restore list shows, in order
    int actionListener_ = 0;
};

namespace UIHelper {
// Binds the menu's 22 handlers to the UI root's widgets, in order; an empty widget is skipped.
void AddListeners(UIManager& currentUIManager, MenuManager& menuManager);
} // namespace UIHelper

} // namespace Korvane::Velotrix
