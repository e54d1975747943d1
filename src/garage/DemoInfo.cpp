// DemoInfo: the first-run boards' start step, board switch, timer and closing.
#include "garage/DemoInfo.h"

#include "garage/MenuManager.h"
#include "platform/Engine.h"

namespace Korvane::Velotrix {

using Platform::Field;

// Shows the first-run boards while no car is selected and takes them away again. Start finds the
// menu manager and decides; from then on the overlay closes by ShowInfoTimer or, once a page has
// opened, by Update, which also stops the running timers.
void DemoInfo::Fields(Platform::FieldVisitor& v) {
    Field(v, "mainCanvas", mainCanvas);
    Field(v, "firstBoard", firstBoard);
    Field(v, "secondBoard", secondBoard);
    Field(v, "resume", resume);
    Field(v, "firstBoardBody", firstBoardBody);
    Field(v, "menuManager", menuManager);
    Field(v, "showMenu", showMenu);
    Field(v, "canShowMenu", canShowMenu);
}

bool DemoInfo::NoCarSelected() const {
    const MenuManager* menu = menuManager.Get();
    // A missing menu or catalogue gives false, so no board appears when the selection cannot be
    // read.
    return menu && menu->gameAssets && menu->gameAssets->valuesToSave.selectedCar == -1;
}

void DemoInfo::Start() {
    menuManager = Platform::Engine::Get().FindComponent<MenuManager>(true);
    if (!menuManager) return;
    canShowMenu = NoCarSelected();
    if (canShowMenu) {
        if (mainCanvas) mainCanvas->SetActive(true);
        if (firstBoard) firstBoard->SetActive(true);
        if (secondBoard) secondBoard->SetActive(true);
        SayCopyKept();
        if (resume) resume->onClick.AddListener([this] { OpenNextBoard(); });
        StartRoutine(ShowInfoTimer());
    } else if (mainCanvas) {
        mainCanvas->SetActive(false);
    }
}

void DemoInfo::SayCopyKept() {
    const MenuManager* menu = menuManager.Get();
    if (!menu || !menu->KeptCopyAtStart() || !firstBoardBody) return;
    firstBoardBody->text += "\nYour earlier progress was kept as a copy:\nSettings, Restore previous progress.";
}

void DemoInfo::OpenNextBoard() {
    if (firstBoard) firstBoard->SetActive(false);
    if (secondBoard) secondBoard->SetActive(true);
    // This timer runs beside the one from Start, and the earlier one hides the overlay: after a
    // click at 5 s it closes 2 s later, not 7.
    StartRoutine(ShowInfoTimer());
}

Platform::Routine DemoInfo::ShowInfoTimer() {
    co_await Platform::WaitSeconds{7.0f};
    if (mainCanvas) mainCanvas->SetActive(false);
}

void DemoInfo::Update() {
    const MenuManager* menu = menuManager.Get();
    // Once the canvas is inactive the last test fails, so the closing is not repeated each frame.
    if (menu && menu->openAnyMenu && mainCanvas && mainCanvas->ActiveSelf()) {
        StopAllRoutines();
        mainCanvas->SetActive(false);
    }
}

} // namespace Korvane::Velotrix
