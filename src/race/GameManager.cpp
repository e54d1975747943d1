// GameManager: the race controller's fields, its view of the race screen and the popup hiding.
#include "race/GameManager.h"

#include "ui/GameUI.h"
#include "ui/UIManager.h"
#include "vehicle/VehicleController.h"

namespace Korvane::Velotrix {

using Platform::Field;

GameManager::GameManager() = default;

void GameManager::Fields(Platform::FieldVisitor& v) {
    Field(v, "playerController", playerController);
    Field(v, "opponentController", opponentController);
    Field(v, "mainCamera", mainCamera);
    Field(v, "currentUIManager", currentUIManager);
    Field(v, "perfectShifts", perfectShifts);
    Field(v, "gameStarted", gameStarted);
    Field(v, "pause", pause);
    Field(v, "pressGas", pressGas);
    Field(v, "opponentPressGas", opponentPressGas);
    Field(v, "playerPerfectStart", playerPerfectStart);
    Field(v, "opponentPerfectStart", opponentPerfectStart);
    Field(v, "playerGoodStart", playerGoodStart);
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
}

GameUI* GameManager::RaceScreen() const {
    UIManager* ui = currentUIManager.Get();
    return ui ? &ui->inGameUI.gameUI : nullptr;
}

Dashboard* GameManager::CurrentDashboard() const {
    UIManager* ui = currentUIManager.Get();
    return ui ? ui->inGameUI.gameUI.DashboardAt(ui->currentDashboard) : nullptr;
}

Platform::Routine GameManager::DisableGamePopup() {
    // The routine may belong to a car; the controller could be gone by the time the wait ends.
    const Platform::Ref<GameManager> self(this);
    co_await Platform::WaitSeconds{2.0f};
    if (!self) co_return;
    GameUI* screen = self->RaceScreen();
    if (screen && screen->gamePopUp) screen->gamePopUp->gameObject().SetActive(false);
}

} // namespace Korvane::Velotrix
