// MenuManager: fields, set-up, start step, page navigation, the camera glide and the race hand-over.
#include "garage/MenuManager.h"
#include "garage/RecordsBoard.h"

#include "data/GameActions.h"
#include "data/PreferenceKeys.h"
#include "garage/DemoInfo.h"
#include "platform/Engine.h"
#include "platform/FileSystem.h"
#include "platform/Log.h"
#include "vehicle/VehicleController.h"

#include <algorithm>

namespace Korvane::Velotrix {

using Platform::Field;

// Runs the garage from scene start to race start. Awake prepares the UI root, the catalogue, the
// save record and the listeners; Start then loads the selected car and takes the camera's first
// pose. OpenMenu switches pages and may set a new target pose, which Update approaches frame by
// frame. openPage_ tells OnAction, Browse and DefaultButton which page they act on. StartRace and
// StartPractice copy the garage's lists into gameAssets before they load a scene.
void MenuManager::Fields(Platform::FieldVisitor& v) {
    Field(v, "currentUIManager", currentUIManager);
    Field(v, "opponentCars", opponentCars);
    Field(v, "cars", cars);
    Field(v, "levels", levels);
    Field(v, "levelsNames", levelsNames);
    Field(v, "upgradeParameters", upgradeParameters);
    Field(v, "scoreValues", scoreValues);
    Field(v, "moneyValues", moneyValues);
    Field(v, "upgradesType", upgradesType);
    Field(v, "carSpawnPoint", carSpawnPoint);
    Field(v, "defaultCamera", defaultCamera);
    Field(v, "carsShopCamera", carsShopCamera);
    Field(v, "carsUpgradesCamera", carsUpgradesCamera);
    Field(v, "currentCarInMenu", currentCarInMenu);
    Field(v, "currentCameraPositions", currentCameraPositions);
    Field(v, "mainMenuCameraPositions", mainMenuCameraPositions);
    Field(v, "randomOpponents", randomOpponents);
    Field(v, "openAnyMenu", openAnyMenu);
    Field(v, "checkInternetConnection", checkInternetConnection);
    Field(v, "switchCamerasImmediately", switchCamerasImmediately);
    Field(v, "findingOpponentsTimer", findingOpponentsTimer);
    Field(v, "startGameTimer", startGameTimer);
    Field(v, "cameraTransitionSpeed", cameraTransitionSpeed);
    Field(v, "currentInspectorTab", currentInspectorTab);
    Field(v, "lastInspectorTab", lastInspectorTab);
    Field(v, "inspectorTabTop", inspectorTabTop);
    Field(v, "inspectorTabBottom", inspectorTabBottom);
    Field(v, "defaultAvatars", defaultAvatars);
    Field(v, "allDefaultAvatars", allDefaultAvatars);
    Field(v, "checkConnectionServer", checkConnectionServer);
    Field(v, "carPurchaseEvent", carPurchaseEvent);
    Field(v, "carSelectEvent", carSelectEvent);
    Field(v, "upgradeInstallEvent", upgradeInstallEvent);
    Field(v, "startRaceEvent", startRaceEvent);
    Field(v, "resetAllDataEvent", resetAllDataEvent);
}

// ---------------------------------------------------------------- set-up and start

void MenuManager::Awake() {
    auto& engine = Platform::Engine::Get();
    // 1. The UI root of the scene, or a copy of the template.
    if (auto* found = engine.FindComponent<UIManager>(true)) {
        currentUIManager = found;
    } else if (Platform::GameObject* original = engine.resources().LoadTemplate("UI Manager")) {
        currentUIManager = engine.Instantiate(*original)->GetComponent<UIManager>();
    }
    // 2. The catalogue; without it the garage cannot work.
    gameAssets = engine.resources().Load<GameAssets>("GameAssets");
    // The rest of this method uses gameAssets without testing it again. Returning here also leaves
    // the listeners and the navigation unbound.
    if (!gameAssets) {
        Platform::Log::Warning("Garage: there is no catalogue asset \"GameAssets\"; the garage cannot start.");
        return;
    }
    // The chosen avatar outlives the run: it is kept in the stored preferences.
    if (engine.prefs().HasKey(kSelectedAvatarKey))
        gameAssets->selectedAvatar = engine.prefs().GetInt(kSelectedAvatarKey);
    // 3. The save file.
    gameAssets->LoadProgress();
    // A reference to the live record, so the texts and buttons set further down already reflect a
    // reset or a corrected selection.
    ValuesToSave& record = gameAssets->valuesToSave;
    // 4. First run (or a file without stage entries).
    if (record.installedUpgrades.Empty()) {
        ResetAllData();
        // Taken right after the start-up reset, so it speaks of that reset and not of one the
        // player confirms later.
        keptCopyAtStart_ = keptCopyOnReset_;
    }
    // A stored selection must name a car of the shop that can be shown (an older or hand-edited file,
    // or a shortened list): otherwise the race would get a car that is not there.
    const int selected = record.selectedCar;
    // -1 means no car chosen and passes. With 5 cars, 0 to 4 are in range; 5 or -2 is caught
    // before cars is indexed, and an entry without a vehicleController by the last test.
    if (selected != -1 &&
        (selected < 0 || selected >= static_cast<int>(cars.size()) || !cars[size_t(selected)].vehicleController)) {
        Platform::Log::Warning(std::string(GameAssets::kSaveFileName) + ": selectedCar " + std::to_string(selected) +
                               " names no car of the garage's " + std::to_string(cars.size()) +
                               "; no car is selected until the player chooses one");
        // Changes the record in memory; the file follows with the next save.
        record.selectedCar = -1;
    }
    // 5. Pages.
    UIManager* ui = currentUIManager.Get();
    if (ui) {
        ui->HideAllInGameUI();
        ui->HideAllMenuUI();
        ui->menuUI.mainMenu.ActivateAll();
        // 6. Buttons.
        UIHelper::AddListeners(*ui, *this);
    }
    // 7. What the race scene reads at its start.
    engine.prefs().SetInt(PreferenceKeys::kFindingOpponentsTimer, findingOpponentsTimer);
    engine.prefs().SetInt(PreferenceKeys::kStartGameTimer, startGameTimer);
    if (ui) {
        // 8. Profile texts.
        ProfileMenu& profile = ui->menuUI.profileMenu;
        if (profile.currentMoney) profile.currentMoney->text = std::to_string(record.currentMoney);
        if (profile.currentScore) profile.currentScore->text = std::to_string(record.currentScore);
        if (Platform::InputField* field = profile.nickname.Get()) {
            // Shown as the field shows typed text, without raising its change event (that would save).
            field->text = record.nickname;
            if (field->textComponent) field->textComponent->text = field->text;
            if (field->placeholder) field->placeholder->gameObject().SetActive(field->text.empty());
        }
    }
    // 9. Avatar buttons.
    BuildAvatarButtons();
    // 10. The pose markers are not objects to show.
    if (carsShopCamera) carsShopCamera->SetActive(false);
    if (carsUpgradesCamera) carsUpgradesCamera->SetActive(false);
    // 11. A race or an upgrade needs a selected car.
    if (ui) {
        // OpenMenu applies the same rule to the same three buttons when the main page comes back;
        // keep the two in step.
        const bool hasCar = record.selectedCar != -1;
        if (ui->menuUI.mainMenu.startGameButton) ui->menuUI.mainMenu.startGameButton->interactable = hasCar;
        if (ui->menuUI.mainMenu.upgradeButton) ui->menuUI.mainMenu.upgradeButton->interactable = hasCar;
        if (ui->menuUI.mainMenu.practiceButton) ui->menuUI.mainMenu.practiceButton->interactable = hasCar;
        ShowPracticeTrack();
    }
    // The id is kept because the listener captures this and has to be removed in OnDestroy, before
    // the manager is gone.
    actionListener_ = engine.input().AddActionListener([this](Platform::Action a, bool down) { OnAction(a, down); });
    BindNavigation();
}

void MenuManager::Start() {
    if (!gameAssets) return;
    // Marks that no car is on show, so LoadCar cannot mistake the selected index for one already
    // loaded.
    _currentCarInMenuIndex = -1;
    if (gameAssets->valuesToSave.selectedCar != -1) LoadCar(gameAssets->valuesToSave.selectedCar);
    SetAvatar(gameAssets->selectedAvatar);
    ChooseUpgrade("engine", false);
    UpdateStanding();
    // The main page's pose is wherever the camera was authored. It is read before Update can move
    // the camera and becomes the first target, so the garage opens without a glide.
    if (defaultCamera) {
        mainMenuCameraPositions.position = defaultCamera->transform.Position();
        mainMenuCameraPositions.rotation = defaultCamera->transform.Rotation();
    }
    currentCameraPositions = mainMenuCameraPositions;
    if (defaultCamera) {
        defaultCamera->transform.SetPosition(currentCameraPositions.position);
        defaultCamera->transform.SetRotation(currentCameraPositions.rotation);
    }
    if (UIManager* ui = currentUIManager.Get()) {
        if (ui->menuUI.mainMenu.connectionStatus) ui->menuUI.mainMenu.connectionStatus->gameObject().SetActive(false);
        if (ui->menuUI.mainMenu.regionsDropdown) ui->menuUI.mainMenu.regionsDropdown->gameObject().SetActive(false);
    }
}

void MenuManager::OnDestroy() {
    // The scene ends (a race starts, or the game quits): a save that failed is tried once more.
    if (gameAssets) gameAssets->RetryFailedSave();
    // 0 means nothing was registered, as when Awake returned early for want of a catalogue.
    if (actionListener_ != 0) {
        if (auto* engine = Platform::Engine::TryGet()) engine->input().RemoveActionListener(actionListener_);
        actionListener_ = 0;
    }
}

// ---------------------------------------------------------------- camera

namespace {
// Reads the transform only, so it works for the shop markers although Awake has made them
// inactive.
GameHelper::CameraPosition PoseOf(const Platform::GameObject& marker) {
    GameHelper::CameraPosition pose;
    pose.position = marker.transform.Position();
    pose.rotation = marker.transform.Rotation();
    return pose;
}

// Normalised linear blend, along the shorter way round.
glm::quat Nlerp(const glm::quat& from, glm::quat to, float t) {
    // A quaternion and its negative are the same rotation; a negative dot product means the blend
    // would take the long way, so the target's sign is turned.
    if (glm::dot(from, to) < 0.0f) to = -to;
    const glm::quat q = from * (1.0f - t) + to * t;
    const float length = glm::length(q);
    // Guards the division: a blend of zero length has no direction, and the target is used
    // instead.
    return length > 0.0f ? q / length : to;
}
} // namespace

void MenuManager::Update() {
    Platform::GameObject* camera = defaultCamera.Get();
    if (!camera || !gameAssets) return; // without a catalogue the start step placed no pose
    if (switchCamerasImmediately) {
        camera->transform.SetPosition(currentCameraPositions.position);
        camera->transform.SetRotation(currentCameraPositions.rotation);
        return;
    }
    // Each frame covers the share t of the way that is left, so the glide slows towards its
    // target. At speed 5 and a frame of 0.02 s, t is 0.1: of 10 units the first frame covers 1,
    // the next 0.9. The upper limit keeps a long frame from overshooting.
    const float t = std::clamp(cameraTransitionSpeed * Platform::Engine::Get().time().deltaTime, 0.0f, 1.0f);
    if (t <= 0.0f) return;
    const glm::vec3 position = camera->transform.Position();
    camera->transform.SetPosition(position + (currentCameraPositions.position - position) * t);
    camera->transform.SetRotation(Nlerp(camera->transform.Rotation(), currentCameraPositions.rotation, t));
}

// ---------------------------------------------------------------- navigation

void MenuManager::OpenMenu(const std::string& type) {
    UIManager* ui = currentUIManager.Get();
    if (!ui || !gameAssets) return;
    MenuUI& menu = ui->menuUI;
    // Pages are hidden before the name is compared, so a name that matches no branch leaves no
    // page open.
    ui->HideAllMenuUI();
    openPage_ = type;
    const ValuesToSave& record = gameAssets->valuesToSave;
    if (type == "menu") {
        // The main page and the two shop pages set a target pose; profile, avatars and settings
        // leave the camera heading where it was.
        currentCameraPositions = mainMenuCameraPositions;
        menu.mainMenu.ActivateAll();
        UpdateStanding();
        bool selected = false;
        // With nothing selected, a car that was merely looked at in the shop is removed, and the
        // index is cleared so that the shop can load it again.
        if (record.selectedCar == -1) {
            if (currentCarInMenu) Platform::Engine::Get().Destroy(currentCarInMenu.Get());
            currentCarInMenu.Reset();
            _currentCarInMenuIndex = -1;
        } else {
            // Brings the selected car back after the player browsed to another. ManageCars saves
            // the parameters of the car on show, so the two should agree before a race.
            if (record.selectedCar != _currentCarInMenuIndex) LoadCar(record.selectedCar);
            selected = true;
        }
        if (menu.mainMenu.startGameButton) menu.mainMenu.startGameButton->interactable = selected;
        if (menu.mainMenu.upgradeButton) menu.mainMenu.upgradeButton->interactable = selected;
        if (menu.mainMenu.practiceButton) menu.mainMenu.practiceButton->interactable = selected;
        ShowPracticeTrack();
    } else if (type == "cars") {
        // DemoInfo::Update watches this flag and closes the first-run overlay. No branch here
        // clears it again.
        openAnyMenu = true;
        if (carsShopCamera) currentCameraPositions = PoseOf(*carsShopCamera);
        menu.selectCarMenu.ActivateAll();
        // Starts at the head of the list only when no car stands there; otherwise the shop opens
        // on the car already shown.
        if (!currentCarInMenu) {
            _currentCarInMenuIndex = -1;
            LoadCar(0);
        }
        UpdateCarMenu();
    } else if (type == "profile") {
        openAnyMenu = true;
        UpdateProfileMenu();
        menu.profileMenu.ActivateAll();
    } else if (type == "avatars") {
        menu.avatarsMenu.ActivateAll();
    } else if (type == "upgrade") {
        openAnyMenu = true;
        if (carsUpgradesCamera) currentCameraPositions = PoseOf(*carsUpgradesCamera);
        menu.upgradeMenu.ActivateAll();
        UpdateUpgradeMenu();
    } else if (type == "settings") {
        openAnyMenu = true;
        menu.settingsMenu.ActivateAll();
        UpdateRestoreButton();
    }
}

// ---------------------------------------------------------------- race hand-over

void MenuManager::StartRace() {
    // Listeners run before the lists are copied, so what they change in the garage still reaches
    // the race.
    startRaceEvent.Invoke();
    if (!gameAssets) return;
    gameAssets->raceMode = GameAssets::RaceMode::Race;
    ManageCars();
    ManageAvatars();
    ManageValues();
    // At least 1, so the range below is not empty when no level is named. With 3 names the call is
    // Range(1, 4), whose upper end is excluded, giving scene 1, 2 or 3.
    const int n = std::max<int>(1, static_cast<int>(levelsNames.size()));
    const int scene = Platform::Engine::Get().random().Range(1, n + 1);
    Platform::Log::Line("Garage: starting race scene " + std::to_string(scene));
    Platform::Engine::Get().LoadScene(scene);
}

// The race scenes are 1..N; the practice track is kept while the app runs (0 is scene 1).
int MenuManager::PracticeTrackCount() const {
    // Scene 0 is not a race scene and is taken off. 4 scenes and 5 level names give min(3, 5) = 3.
    // The result is at least 1 because NextPracticeTrack divides by it.
    const int scenes = static_cast<int>(Platform::Engine::Get().SceneNames().size()) - 1;
    return std::max(1, std::min(scenes, std::max<int>(1, static_cast<int>(levelsNames.size()))));
}

void MenuManager::ShowPracticeTrack() {
    UIManager* ui = currentUIManager.Get();
    if (!ui || !gameAssets || !ui->menuUI.mainMenu.trackText) return;
    // Clamped exactly as in StartPractice, so the label names the scene that will load: with 3
    // tracks, a stored 7 becomes track 2, which is scene 3.
    const int track = std::clamp<int>(gameAssets->practiceTrack, 0, PracticeTrackCount() - 1);
    const auto& names = Platform::Engine::Get().SceneNames();
    // The count is 1 even when no race scene exists, so the index is checked; the name is then
    // empty.
    std::string name = static_cast<size_t>(track + 1) < names.size() ? names[static_cast<size_t>(track + 1)] : "";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // "Race City" becomes "City".
    if (name.rfind("Race ", 0) == 0) name = name.substr(5); // "Race City" is the city track
    ui->menuUI.mainMenu.trackText->text = "Track: " + name;
}

void MenuManager::NextPracticeTrack() {
    if (!gameAssets) return;
    // A negative value is treated as track 0 before the step. With 3 tracks, 2 leads to (2 + 1) %
    // 3 = 0, the first one again.
    gameAssets->practiceTrack = (std::max(0, gameAssets->practiceTrack) + 1) % PracticeTrackCount();
    ShowPracticeTrack();
}

void MenuManager::StartPractice() {
    // The button is disabled without a car, but the rule is kept here too for calls that do not
    // come from it. A practice run does not raise startRaceEvent.
    if (!gameAssets || gameAssets->valuesToSave.selectedCar == -1) return;
    ManageCars();
    ManageAvatars();
    ManageValues();
    gameAssets->raceMode = GameAssets::RaceMode::Practice;
    const int scene = 1 + std::clamp<int>(gameAssets->practiceTrack, 0, PracticeTrackCount() - 1);
    Platform::Log::Line("Garage: starting a practice run on race scene " + std::to_string(scene));
    Platform::Engine::Get().LoadScene(scene);
}

// This and the next two methods use gameAssets without a test; StartRace and StartPractice check
// it before calling them.
void MenuManager::ManageCars() {
    gameAssets->carsList = cars;
    gameAssets->opponentCarsList = opponentCars;
    gameAssets->randomOpponents = randomOpponents;
    // Runs before Save because it is given gameAssets to fill.
    if (VehicleController* shown = CarOnShow()) GameHelper::SaveCarParameters(*gameAssets, *shown);
    Save();
}

void MenuManager::ManageAvatars() { gameAssets->avatarsList = defaultAvatars; }

void MenuManager::ManageValues() {
    gameAssets->scoreValues = scoreValues; // shared records, not copies
    gameAssets->moneyValues = moneyValues;
    gameAssets->levels = levels;
}

void MenuManager::CloseApp() { Platform::Engine::Get().Quit(); }

VehicleController* MenuManager::CarOnShow() const {
    Platform::GameObject* car = currentCarInMenu.Get();
    // The reference may still lead to an object already marked destroyed; that counts as no car,
    // and callers test for null.
    return car && !car->IsDestroyed() ? car->GetComponent<VehicleController>() : nullptr;
}

void MenuManager::Save() {
    if (gameAssets) gameAssets->SaveProgress();
}

// ---------------------------------------------------------------- keyboard

Platform::Button* MenuManager::DefaultButton() const {
    const UIManager* ui = currentUIManager.Get();
    if (!ui) return nullptr;
    const MenuUI& menu = ui->menuUI;
    if (openPage_ == "menu") {
        // A first-run board over the menu asks to be read first.
        if (const auto* boards = Platform::Engine::Get().FindComponent<DemoInfo>())
            if (boards->resume && boards->resume->gameObject().ActiveInHierarchy()) return boards->resume.Get();
        // Without a selected car the start button is disabled, so the focus goes to the way into
        // the car shop.
        Platform::Button* start = menu.mainMenu.startGameButton.Get();
        return start && start->interactable ? start : menu.mainMenu.selectCarButton.Get();
    }
    if (openPage_ == "cars") return menu.selectCarMenu.selectCarButton.Get();
    if (openPage_ == "upgrade") return menu.upgradeMenu.buyButton.Get();
    if (openPage_ == "profile") {
        const RecordsBoard* board = Records();
        // An open question takes the focus on its cancel button, so Confirm pressed without moving
        // answers no.
        if (board && board->Asking()) return board->cancel.Get();
        return menu.profileMenu.changeAvatar.Get();
    }
    if (openPage_ == "avatars") return menu.avatarsMenu.backButton.Get();
    if (openPage_ == "settings") {
        // The controls page opens over the settings while openPage_ stays "settings", so it has to
        // be asked first.
        if (ui->controls.IsOpen()) {
            Platform::GameObject* focus = ui->controls.DefaultFocus();
            return focus ? focus->GetComponent<Platform::Button>() : nullptr;
        }
        const SettingsMenu& page = menu.settingsMenu;
        // Question, then list, then page: what lies on top gets the focus. OnAction closes them in
        // the same order.
        if (page.resetQuestion && page.resetQuestion->ActiveInHierarchy()) return page.resetCancel.Get();
        if (page.restoreList && page.restoreList->ActiveInHierarchy()) return page.restoreCancel.Get();
        return page.backButton.Get();
    }
    return nullptr;
}

// The garage is all menus: the focus ring is on, starts on the open page's main button, and Left and
// Right browse the cars in the shop and the kinds in the upgrade shop.
void MenuManager::BindNavigation() {
    Platform::UiNavigation& nav = Platform::Engine::Get().ui().navigation;
    // The navigation belongs to the engine, not to this scene, so its callbacks hold a reference
    // they can test instead of a bare this.
    const Platform::Ref<MenuManager> self(this);
    nav.menuShown = nullptr;
    nav.defaultFocus = [self]() -> Platform::GameObject* {
        const MenuManager* m = self.Get();
        Platform::Button* b = m ? m->DefaultButton() : nullptr;
        return b ? &b->gameObject() : nullptr;
    };
    nav.onSideways = [self](int direction) {
        MenuManager* m = self.Get();
        return m && m->Browse(direction);
    };
}

// Reached from the sideways keys through BindNavigation and from the shoulder buttons through
// OnAction. True means the step was used for browsing; pages without anything to browse give
// false.
bool MenuManager::Browse(int direction) {
    if (!gameAssets || !IsActiveAndEnabled()) return false;
    if (openPage_ == "cars") {
        ChangeCar(direction > 0 ? "+" : "-");
        return true;
    }
    if (openPage_ == "upgrade") {
        StepUpgradeKind(direction);
        return true;
    }
    return false;
}

void MenuManager::OnAction(Platform::Action action, bool down) {
    // Acts on the press alone; without this test the release would trigger the action a second
    // time.
    if (!down || !gameAssets || !IsActiveAndEnabled()) return;
    auto& engine = Platform::Engine::Get();
    if (action == GameAction::Back || action == GameAction::Pause) {
        // Where the page's back button leads; the main menu has nowhere to go back to.
        const SettingsMenu* settings = currentUIManager ? &currentUIManager->menuUI.settingsMenu : nullptr;
        // Back() reports whether it used the key, and returning then keeps one press from also
        // closing the settings page.
        if (currentUIManager && currentUIManager->controls.Back())
            return; // the controls page first: its question, else the page itself
        // One press removes one layer. With the restore list open, the first Back closes the list
        // and the second leads to the main menu.
        if (settings && settings->resetQuestion && settings->resetQuestion->ActiveSelf())
            AnswerReset(false); // a question over the page is answered "no" first
        else if (RecordsBoard* board = openPage_ == "profile" ? Records() : nullptr; board && board->Asking())
            board->AnswerClear(false);
        else if (settings && settings->restoreList && settings->restoreList->ActiveSelf())
            CloseRestoreList();
        else if (openPage_ == "avatars")
            OpenMenu("profile");
        else if (openPage_ != "menu")
            OpenMenu("menu");
    } else if (action == GameAction::ShiftUp || action == GameAction::ShiftDown) {
        Browse(action == GameAction::ShiftUp ? 1 : -1); // the shoulder buttons
    } else if (action == GameAction::Confirm) {
        // The button under the pointer on the open page, else the page's default button.
        Platform::Button* target = nullptr;
        // The loop runs to its end, so of several hovered buttons the last in child order is
        // taken.
        for (Platform::Button* b : currentUIManager
                                       ? currentUIManager->gameObject().GetComponentsInChildren<Platform::Button>()
                                       : std::vector<Platform::Button*>{})
            if (b->hovered && b->interactable && b->gameObject().ActiveInHierarchy()) target = b;
        if (!target) target = DefaultButton();
        // The default button has not been checked for visibility yet; a missing or hidden target
        // makes Confirm do nothing.
        if (target && target->gameObject().ActiveInHierarchy()) engine.ui().Click(&target->gameObject());
    }
}

} // namespace Korvane::Velotrix
