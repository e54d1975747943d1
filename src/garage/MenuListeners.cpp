// UIHelper::AddListeners: the menu's handlers on the UI root's widgets, in one place and in order.
// A widget the author left empty is skipped.
#include "garage/MenuManager.h"

namespace Korvane::Velotrix {

namespace {
// Wires the UI root's widgets to MenuManager in one pass, called from MenuManager::Awake once the
// pages are set up. Listeners are added to those already present, so a second pass over the same
// widgets would make a click act twice. The shop's select button is absent here because
// UpdateCarMenu swaps its action with the car on show.
void OnClick(const Platform::Ref<Platform::Button>& button, std::function<void()> action) {
    if (button) button->onClick.AddListener(std::move(action));
}
} // namespace

void UIHelper::AddListeners(UIManager& currentUIManager, MenuManager& menuManager) {
    MenuUI& ui = currentUIManager.menuUI;
    // The handlers copy this pointer, so the manager has to live as long as the widgets can raise
    // events.
    MenuManager* m = &menuManager;
    if (ui.profileMenu.nickname)
        ui.profileMenu.nickname->onValueChanged.AddListener([m](const std::string& text) { m->SetName(text); });
    // The avatars page belongs to the profile, so back leads there. OnAction repeats this rule for
    // the Back key; change both together.
    OnClick(ui.avatarsMenu.backButton, [m] { m->OpenMenu("profile"); });
    OnClick(ui.selectCarMenu.exitButton, [m] { m->OpenMenu("menu"); });
    OnClick(ui.selectCarMenu.nextCar, [m] { m->ChangeCar("+"); });
    OnClick(ui.selectCarMenu.previousCar, [m] { m->ChangeCar("-"); });
    OnClick(ui.mainMenu.startGameButton, [m] { m->StartRace(); });
    OnClick(ui.mainMenu.practiceButton, [m] { m->StartPractice(); });
    OnClick(ui.mainMenu.trackButton, [m] { m->NextPracticeTrack(); });
    OnClick(ui.mainMenu.exitButton, [m] { m->CloseApp(); });
    OnClick(ui.mainMenu.profileButton, [m] { m->OpenMenu("profile"); });
    OnClick(ui.mainMenu.settingsButton, [m] { m->OpenMenu("settings"); });
    OnClick(ui.mainMenu.upgradeButton, [m] { m->OpenMenu("upgrade"); });
    OnClick(ui.mainMenu.selectCarButton, [m] { m->OpenMenu("cars"); });
    OnClick(ui.profileMenu.backButton, [m] { m->OpenMenu("menu"); });
    OnClick(ui.profileMenu.changeAvatar, [m] { m->OpenMenu("avatars"); });
    OnClick(ui.upgradeMenu.backButton, [m] { m->OpenMenu("menu"); });
    OnClick(ui.upgradeMenu.engineButton, [m] { m->ChooseUpgrade("engine", true); });
    OnClick(ui.upgradeMenu.turboButton, [m] { m->ChooseUpgrade("turbo", true); });
    OnClick(ui.upgradeMenu.transmissionButton, [m] { m->ChooseUpgrade("transmission", true); });
    OnClick(ui.upgradeMenu.nitroButton, [m] { m->ChooseUpgrade("nitro", true); });
    OnClick(ui.upgradeMenu.weightButton, [m] { m->ChooseUpgrade("weight", true); });
    OnClick(ui.upgradeMenu.buyButton, [m] { m->BuyUpgrade(); });
    OnClick(ui.settingsMenu.backButton, [m] { m->OpenMenu("menu"); });
    OnClick(ui.settingsMenu.resetButton, [m] { m->AskReset(); });
    // The same answer that OnAction gives when Back is pressed over the question.
    OnClick(ui.settingsMenu.resetCancel, [m] { m->AnswerReset(false); });
    OnClick(ui.settingsMenu.resetConfirm, [m] { m->AnswerReset(true); });
    OnClick(ui.settingsMenu.restoreButton, [m] { m->OpenRestoreList(); });
    OnClick(ui.settingsMenu.restoreCancel, [m] { m->CloseRestoreList(); });
}

} // namespace Korvane::Velotrix
