#include "ui/UIPanels.h"

#include "ui/PanelWalk.h"

namespace Korvane::Velotrix {

using Platform::Button;
using Platform::Field;
using Platform::FieldVisitor;
using Platform::GameObject;
using Platform::RawImage;
using Platform::Text;
using namespace PanelWalk;

// --- GameOver ---

void GameOver::Fields(FieldVisitor& v) {
    Field(v, "mainObject", mainObject);
    Field(v, "result", result);
    Field(v, "firstPlayerStats", firstPlayerStats);
    Field(v, "secondPlayerStats", secondPlayerStats);
    Field(v, "generalRaceProfit", generalRaceProfit);
    Field(v, "newLevelPopup", newLevelPopup);
    Field(v, "raceProfit", raceProfit);
    Field(v, "perfectStart", perfectStart);
    Field(v, "perfectShifts", perfectShifts);
    Field(v, "distanceBonus", distanceBonus);
    Field(v, "firstPlayerBackground", firstPlayerBackground);
    Field(v, "secondPlayerBackground", secondPlayerBackground);
    Field(v, "firstPlayerAvatarPlaceholder", firstPlayerAvatarPlaceholder);
    Field(v, "secondPlayerAvatarPlaceholder", secondPlayerAvatarPlaceholder);
    Field(v, "currentPlayerHighlight", currentPlayerHighlight);
    Field(v, "exit", exit);
    Field(v, "restart", restart);
}

void GameOver::ActivateAll() { ShowKinds<Button, Text, RawImage, GameObject>(*this); }
void GameOver::DisableAll() { HideKinds<Button, Text, RawImage, GameObject>(*this); }

// --- Pause ---

void Pause::Fields(FieldVisitor& v) {
    Field(v, "mainObject", mainObject);
    Field(v, "exitButton", exitButton);
    Field(v, "resumeButton", resumeButton);
    Field(v, "optionsButton", optionsButton);
}

void Pause::ActivateAll() {
    Show(mainObject);
    Show(exitButton);
    Show(resumeButton);
    Show(optionsButton);
}

void Pause::DisableAll() {
    Hide(mainObject);
    Hide(exitButton);
    Hide(resumeButton);
    Hide(optionsButton);
}

// --- PreGameTimer ---

void PreGameTimer::Fields(FieldVisitor& v) {
    Field(v, "mainObject", mainObject);
    Field(v, "status", status);
    Field(v, "timer", timer);
    Field(v, "exitButton", exitButton);
}

void PreGameTimer::ActivateAll() {
    Show(mainObject);
    Show(status);
    Show(timer);
    Show(exitButton);
}

void PreGameTimer::DisableAll() {
    Hide(mainObject);
    Hide(status);
    Hide(timer);
    Hide(exitButton);
}

// --- MainMenu ---

void MainMenu::Fields(FieldVisitor& v) {
    Field(v, "mainObject", mainObject);
    Field(v, "selectCarButton", selectCarButton);
    Field(v, "startGameButton", startGameButton);
    Field(v, "profileButton", profileButton);
    Field(v, "upgradeButton", upgradeButton);
    Field(v, "settingsButton", settingsButton);
    Field(v, "exitButton", exitButton);
    Field(v, "connectionStatus", connectionStatus);
    Field(v, "regionsDropdown", regionsDropdown);
}

void MainMenu::ActivateAll() {
    ShowKinds<Button>(*this);
    Show(mainObject);
    Show(connectionStatus);
    Show(regionsDropdown);
}

void MainMenu::DisableAll() {
    Hide(mainObject);
    Hide(connectionStatus);
    Hide(regionsDropdown);
    HideKinds<Button>(*this);
}

// --- SelectCarMenu ---

void SelectCarMenu::Fields(FieldVisitor& v) {
    Field(v, "mainObject", mainObject);
    Field(v, "previousCar", previousCar);
    Field(v, "nextCar", nextCar);
    Field(v, "exitButton", exitButton);
    Field(v, "selectCarButton", selectCarButton);
    Field(v, "carStatus", carStatus);
    Field(v, "nameText", nameText);
    Field(v, "selectButtonText", selectButtonText);
    Field(v, "maxSpeedText", maxSpeedText);
    Field(v, "accelerationText", accelerationText);
    Field(v, "powerText", powerText);
    Field(v, "nitroTimeText", nitroTimeText);
    Field(v, "massText", massText);
}

void SelectCarMenu::ActivateAll() {
    ShowKinds<Button, Text>(*this);
    ShowSelf(mainObject);
}

void SelectCarMenu::DisableAll() {
    HideKinds<Button, Text>(*this);
    Hide(mainObject);
}

// --- ProfileMenu ---

void ProfileMenu::Fields(FieldVisitor& v) {
    Field(v, "mainObject", mainObject);
    Field(v, "currentMoney", currentMoney);
    Field(v, "currentScore", currentScore);
    Field(v, "currentLevel", currentLevel);
    Field(v, "nextLevel", nextLevel);
    Field(v, "currentLevelFill", currentLevelFill);
    Field(v, "nickname", nickname);
    Field(v, "backButton", backButton);
    Field(v, "changeAvatar", changeAvatar);
}

void ProfileMenu::ActivateAll() {
    ShowKinds<Button, Text>(*this);
    Show(mainObject);
    Show(currentLevelFill);
    Show(nickname);
}

void ProfileMenu::DisableAll() {
    Hide(mainObject);
    Hide(currentLevelFill);
    Hide(nickname);
    HideKinds<Button, Text>(*this);
}

// --- SettingsResolution, SettingsButton, SettingsMenu ---

void SettingsResolution::Fields(FieldVisitor& v) {
    Field(v, "width", width);
    Field(v, "height", height);
    Field(v, "refreshRate", refreshRate);
}

void SettingsButton::Fields(FieldVisitor& v) {
    Field(v, "button", button);
    Field(v, "indexNumber", indexNumber);
    Field(v, "resolution", resolution);
    Field(v, "qualitySettings", qualitySettings);
    Field(v, "frameRate", frameRate);
    Field(v, "textPlaceholder", textPlaceholder);
    Field(v, "normColor", normColor);
    Field(v, "normSprite", normSprite);
}

void SettingsMenu::Fields(FieldVisitor& v) {
    Field(v, "mainObject", mainObject);
    Field(v, "backButton", backButton);
    Field(v, "resetButton", resetButton);
    Field(v, "fullscreenMode", fullscreenMode);
    Field(v, "windowedMode", windowedMode);
    Field(v, "currentSelectedSettingsButton", currentSelectedSettingsButton);
    Field(v, "resolutionButtons", resolutionButtons);
    Field(v, "graphicsButtons", graphicsButtons);
    Field(v, "resolutionButtonPlaceholder", resolutionButtonPlaceholder);
    Field(v, "resolutionsScrollRect", resolutionsScrollRect);
    Field(v, "firstTimeMenuOpened", firstTimeMenuOpened);
}

void SettingsMenu::ActivateAll() {
    for (const SettingsButton& entry : graphicsButtons) Show(entry.button);
    for (const SettingsButton& entry : resolutionButtons) Show(entry.button);
    Show(backButton);
    Show(mainObject);
    Show(fullscreenMode.button);
    Show(windowedMode.button);
    Show(resetButton);
}

void SettingsMenu::DisableAll() {
    for (const SettingsButton& entry : graphicsButtons) Hide(entry.button);
    for (const SettingsButton& entry : resolutionButtons) Hide(entry.button);
    Hide(backButton);
    Hide(fullscreenMode.button);
    Hide(windowedMode.button);
    Hide(mainObject);
    Hide(resetButton);
}

// --- UpgradeMenu ---

void UpgradeMenu::Fields(FieldVisitor& v) {
    Field(v, "mainObject", mainObject);
    Field(v, "backButton", backButton);
    Field(v, "buyButton", buyButton);
    Field(v, "engineButton", engineButton);
    Field(v, "turboButton", turboButton);
    Field(v, "transmissionButton", transmissionButton);
    Field(v, "nitroButton", nitroButton);
    Field(v, "weightButton", weightButton);
    Field(v, "priceAndLevelText", priceAndLevelText);
    Field(v, "nameText", nameText);
    Field(v, "maxSpeedText", maxSpeedText);
    Field(v, "accelerationText", accelerationText);
    Field(v, "powerText", powerText);
    Field(v, "nitroTimeText", nitroTimeText);
    Field(v, "massText", massText);
    Field(v, "maxSpeedAdditionalText", maxSpeedAdditionalText);
    Field(v, "accelerationAdditionalText", accelerationAdditionalText);
    Field(v, "powerAdditionalText", powerAdditionalText);
    Field(v, "nitroTimeAdditionalText", nitroTimeAdditionalText);
    Field(v, "massAdditionalText", massAdditionalText);
    Field(v, "normButtonsColors", normButtonsColors);
    Field(v, "normButtonsSprites", normButtonsSprites);
}

void UpgradeMenu::ActivateAll() {
    ShowKinds<Button, Text>(*this);
    Show(mainObject);
}

void UpgradeMenu::DisableAll() {
    Hide(mainObject);
    HideKinds<Button, Text>(*this);
}

// --- AvatarsMenu ---

void AvatarsMenu::Fields(FieldVisitor& v) {
    Field(v, "mainObject", mainObject);
    Field(v, "backButton", backButton);
    Field(v, "avatarPlaceholder", avatarPlaceholder);
    Field(v, "avatarSelectionIndicator", avatarSelectionIndicator);
    Field(v, "scrollRect", scrollRect);
}

void AvatarsMenu::ActivateAll() {
    Show(mainObject);
    Show(backButton);
    Show(avatarPlaceholder);
    if (scrollRect && scrollRect->content) Show(scrollRect->content);
}

void AvatarsMenu::DisableAll() {
    Hide(mainObject);
    Hide(backButton);
    Hide(avatarPlaceholder);
    if (scrollRect && scrollRect->content) Hide(scrollRect->content);
}

// --- Groups ---

void InGameUI::Fields(FieldVisitor& v) {
    Field(v, "gameUI", gameUI);
    Field(v, "gameOver", gameOver);
    Field(v, "pauseMenu", pauseMenu);
    Field(v, "preGameTimer", preGameTimer);
}

void MenuUI::Fields(FieldVisitor& v) {
    Field(v, "mainMenu", mainMenu);
    Field(v, "selectCarMenu", selectCarMenu);
    Field(v, "profileMenu", profileMenu);
    Field(v, "settingsMenu", settingsMenu);
    Field(v, "upgradeMenu", upgradeMenu);
    Field(v, "avatarsMenu", avatarsMenu);
}

} // namespace Korvane::Velotrix
