/*
 * Lists the members of each screen page's widget record by name for a field visitor, and shows or
 * hides a whole page in one call. The names given in the Fields methods come back as the parts of
 * the dotted paths in the switching calls, so the two must agree. ActivateAll and DisableAll keep
 * no state of their own: they hand the record to Apply with an action and, where not every
 * reference should be switched, a list that picks references by widget type or by path. Some pages
 * show and hide different sets, so DisableAll is not always the exact reverse of ActivateAll.
 * Settings entries are reached through their lists, which must be filled before a switch can
 * affect them.
 */
#include "ui/UIPanels.h"

#include "ui/PanelSwitch.h"

namespace Korvane::Velotrix {

using Platform::Button;
using Platform::Field;
using Platform::FieldVisitor;
using Platform::GameObject;
using Platform::RawImage;
using Platform::Text;
using namespace PanelSwitch;

// --- GameOver ---

void GameOver::Fields(FieldVisitor& v) {
    // The quoted string is the name the content uses, so a C++ member can be renamed freely, but
    // changing the string cuts it off from the authored UI template.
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
    // A colour rather than a widget reference, so none of the four type walks below touches it.
    Field(v, "currentPlayerHighlight", currentPlayerHighlight);
    Field(v, "exit", exit);
    Field(v, "restart", restart);
    Field(v, "replay", replay);
}

// The same four walks both ways; they cover mainObject.
void GameOver::ActivateAll() {
    // Selecting by type takes in all nine texts, newLevelPopup among them. A caller that wants one
    // of them hidden has to hide it after this call, not before.
    Apply(*this, Act::Show, {Kind<Button>(), Kind<Text>(), Kind<RawImage>(), Kind<GameObject>()});
}
void GameOver::DisableAll() {
    Apply(*this, Act::Hide, {Kind<Button>(), Kind<Text>(), Kind<RawImage>(), Kind<GameObject>()});
}

// --- ReplayBar ---

void ReplayBar::Fields(FieldVisitor& v) {
    Field(v, "mainObject", mainObject);
    Field(v, "caption", caption);
    Field(v, "pauseButton", pauseButton);
    Field(v, "pauseText", pauseText);
    Field(v, "speedButton", speedButton);
    Field(v, "speedText", speedText);
    Field(v, "cameraButton", cameraButton);
    Field(v, "cameraText", cameraText);
    Field(v, "resultsButton", resultsButton);
}

// With no selector list the whole record is switched, so a widget added to Fields joins both calls
// without further edits. HideAllInGameUI is documented as covering the other four race panels and
// not this one, so the bar needs its own DisableAll.
void ReplayBar::ActivateAll() { Apply(*this, Act::Show); }
void ReplayBar::DisableAll() { Apply(*this, Act::Hide); }

// --- Pause ---

void Pause::Fields(FieldVisitor& v) {
    Field(v, "mainObject", mainObject);
    Field(v, "exitButton", exitButton);
    Field(v, "resumeButton", resumeButton);
    Field(v, "optionsButton", optionsButton);
}

// Every reference, in declaration order.
void Pause::ActivateAll() { Apply(*this, Act::Show); }
void Pause::DisableAll() { Apply(*this, Act::Hide); }

// --- PreGameTimer ---

void PreGameTimer::Fields(FieldVisitor& v) {
    Field(v, "mainObject", mainObject);
    Field(v, "status", status);
    Field(v, "timer", timer);
    Field(v, "exitButton", exitButton);
}

// No list is needed here, because the object, both texts and the exit button always appear and
// disappear together.
void PreGameTimer::ActivateAll() { Apply(*this, Act::Show); }
void PreGameTimer::DisableAll() { Apply(*this, Act::Hide); }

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
    Field(v, "standing", standing);
    Field(v, "practiceButton", practiceButton);
    Field(v, "trackButton", trackButton);
    Field(v, "trackText", trackText);
}

void MainMenu::ActivateAll() {
    // Buttons are picked by type, so a new one is covered once it is in Fields. The three texts
    // and the dropdown are picked by path, so a new text must be added to both this list and the
    // one in DisableAll, or it will not follow the page.
    Apply(*this, Act::Show,
          {Kind<Button>(), Path("mainObject"), Path("connectionStatus"), Path("regionsDropdown"), Path("standing"),
           Path("trackText")});
}
void MainMenu::DisableAll() {
    // Names the same references as ActivateAll, with the buttons moved from first to last.
    Apply(*this, Act::Hide,
          {Path("mainObject"), Path("connectionStatus"), Path("regionsDropdown"), Path("standing"), Path("trackText"),
           Kind<Button>()});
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

// The page's own object only: its parents stay as they are.
void SelectCarMenu::ActivateAll() { Apply(*this, Act::Show, {Kind<Button>(), Kind<Text>(), SelfOnly("mainObject")}); }
// Hiding uses the plain path, while showing uses SelfOnly for the same object. Keep that
// difference when editing: it is what limits the show to the page's own object.
void SelectCarMenu::DisableAll() { Apply(*this, Act::Hide, {Kind<Button>(), Kind<Text>(), Path("mainObject")}); }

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
    // The level fill is an Image and the nickname an InputField, so neither the Button nor the
    // Text walk finds them and each needs its own path.
    Apply(*this, Act::Show,
          {Kind<Button>(), Kind<Text>(), Path("mainObject"), Path("currentLevelFill"), Path("nickname")});
}
void ProfileMenu::DisableAll() {
    Apply(*this, Act::Hide,
          {Path("mainObject"), Path("currentLevelFill"), Path("nickname"), Kind<Button>(), Kind<Text>()});
}

// --- SettingsResolution, SettingsButton, SettingsMenu ---

void SettingsResolution::Fields(FieldVisitor& v) {
    Field(v, "width", width);
    Field(v, "height", height);
    // Equality compares all three members, so 1920 x 1080 with rate 0 differs from 1920 x 1080
    // with rate 60. Compare width and height alone when one side carries no refresh rate.
    Field(v, "refreshRate", refreshRate);
}

void SettingsButton::Fields(FieldVisitor& v) {
    // This name is the last part of paths such as "graphicsButtons[].button" and
    // "fullscreenMode.button"; the page switches an entry through its button and never names
    // textPlaceholder.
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
    Field(v, "resetQuestion", resetQuestion);
    Field(v, "resetCancel", resetCancel);
    Field(v, "resetConfirm", resetConfirm);
    Field(v, "restoreButton", restoreButton);
    Field(v, "restoreList", restoreList);
    Field(v, "restoreEntry", restoreEntry);
    Field(v, "restoreCancel", restoreCancel);
    Field(v, "paletteButton", paletteButton);
    Field(v, "vsyncButton", vsyncButton);
    Field(v, "fullscreenMode", fullscreenMode);
    Field(v, "windowedMode", windowedMode);
    Field(v, "currentSelectedSettingsButton", currentSelectedSettingsButton);
    // The "[]" in a path stands for the elements of such a list. While the list is empty the path
    // matches nothing, so entries added after ActivateAll are not covered by that call.
    Field(v, "resolutionButtons", resolutionButtons);
    Field(v, "graphicsButtons", graphicsButtons);
    Field(v, "resolutionButtonPlaceholder", resolutionButtonPlaceholder);
    Field(v, "resolutionsScrollRect", resolutionsScrollRect);
    Field(v, "firstTimeMenuOpened", firstTimeMenuOpened);
    Field(v, "sound", sound);
    // Nested records extend the path: "controls.openButton" is this name followed by the one
    // ControlsPage::Fields gives.
    Field(v, "controls", controls);
}

void ControlsPage::Fields(FieldVisitor& v) {
    // This record has no switching methods. SettingsMenu shows and hides openButton, but only ever
    // hides mainObject; the prompt and the swap question are named in neither of its lists, so
    // their own state is left to the code that opens them.
    Field(v, "openButton", openButton);
    Field(v, "mainObject", mainObject);
    Field(v, "rowTemplate", rowTemplate);
    Field(v, "defaultsButton", defaultsButton);
    Field(v, "backButton", backButton);
    Field(v, "status", status);
    Field(v, "prompt", prompt);
    Field(v, "promptText", promptText);
    Field(v, "promptCancel", promptCancel);
    Field(v, "swapQuestion", swapQuestion);
    Field(v, "swapText", swapText);
    Field(v, "swapConfirm", swapConfirm);
    Field(v, "swapCancel", swapCancel);
}

void SoundControls::Fields(FieldVisitor& v) {
    Field(v, "masterVolume", masterVolume);
    Field(v, "engineVolume", engineVolume);
    Field(v, "effectsVolume", effectsVolume);
    Field(v, "muteButton", muteButton);
    Field(v, "muteText", muteText);
}

// The template entry, the scroll view and the marker button are never switched: the template stays
// hidden once the settings set-up has hidden it.
void SettingsMenu::ActivateAll() {
    // Paths are spelled out because a walk over all buttons would also take in restoreEntry, which
    // must stay hidden, and the reset and restore buttons that belong to a question or list.
    Apply(*this, Act::Show,
          {Path("graphicsButtons[].button"), Path("resolutionButtons[].button"), Path("backButton"), Path("mainObject"),
           Path("fullscreenMode.button"), Path("windowedMode.button"), Path("resetButton"), Path("paletteButton"),
           Path("vsyncButton"), Path("controls.openButton"), Path("sound.masterVolume"), Path("sound.engineVolume"),
           Path("sound.effectsVolume"), Path("sound.muteButton")});
}
void SettingsMenu::DisableAll() {
    // Hides four things ActivateAll does not show: resetQuestion, restoreButton, restoreList and
    // controls.mainObject. Leaving the page therefore closes whatever was open over it, and
    // showing the page again does not bring it back; restoreButton has to be shown separately when
    // a kept copy exists.
    Apply(*this, Act::Hide,
          {Path("graphicsButtons[].button"), Path("resolutionButtons[].button"), Path("backButton"),
           Path("fullscreenMode.button"), Path("windowedMode.button"), Path("mainObject"), Path("resetButton"),
           Path("resetQuestion"), Path("restoreButton"), Path("restoreList"), Path("paletteButton"),
           Path("vsyncButton"), Path("controls.openButton"), Path("controls.mainObject"), Path("sound.masterVolume"),
           Path("sound.engineVolume"), Path("sound.effectsVolume"), Path("sound.muteButton")});
}

// --- UpgradeMenu ---

void UpgradeMenu::Fields(FieldVisitor& v) {
    Field(v, "mainObject", mainObject);
    Field(v, "dynoPanel", dynoPanel);
    Field(v, "dynoChart", dynoChart);
    Field(v, "dynoPrediction", dynoPrediction);
    Field(v, "dynoSpeedMax", dynoSpeedMax);
    Field(v, "dynoTimeMax", dynoTimeMax);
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
    // These two arrays hold five looks each and are not Button or Text references, so the page's
    // walks pass over them.
    Field(v, "normButtonsColors", normButtonsColors);
    Field(v, "normButtonsSprites", normButtonsSprites);
}

// The dyno's three texts are switched here by type, but dynoPanel and dynoChart are plain objects
// on neither list. Their own state survives a page change, so showing or hiding the dyno is a
// separate step.
void UpgradeMenu::ActivateAll() { Apply(*this, Act::Show, {Kind<Button>(), Kind<Text>(), Path("mainObject")}); }
void UpgradeMenu::DisableAll() { Apply(*this, Act::Hide, {Path("mainObject"), Kind<Button>(), Kind<Text>()}); }

// --- AvatarsMenu ---

void AvatarsMenu::Fields(FieldVisitor& v) {
    Field(v, "mainObject", mainObject);
    Field(v, "backButton", backButton);
    Field(v, "avatarPlaceholder", avatarPlaceholder);
    Field(v, "avatarSelectionIndicator", avatarSelectionIndicator);
    Field(v, "scrollRect", scrollRect);
}

// The scroll view's content object holds the avatar entries; the selection marker is left alone.
void AvatarsMenu::ActivateAll() {
    // avatarPlaceholder is the template entry, yet it is switched along with the page, unlike the
    // settings templates. The path "scrollRect.content" goes through the scroll view to its
    // content object, so the entries follow without being listed.
    Apply(*this, Act::Show,
          {Path("mainObject"), Path("backButton"), Path("avatarPlaceholder"), Path("scrollRect.content")});
}
void AvatarsMenu::DisableAll() {
    Apply(*this, Act::Hide,
          {Path("mainObject"), Path("backButton"), Path("avatarPlaceholder"), Path("scrollRect.content")});
}

// --- Groups ---

void InGameUI::Fields(FieldVisitor& v) {
    Field(v, "gameUI", gameUI);
    Field(v, "gameOver", gameOver);
    Field(v, "pauseMenu", pauseMenu);
    Field(v, "preGameTimer", preGameTimer);
    // The group only passes its panels on to the visitor and has no switch for all of them; each
    // panel is shown or hidden by its own call.
    Field(v, "replayBar", replayBar);
}

void MenuUI::Fields(FieldVisitor& v) {
    Field(v, "mainMenu", mainMenu);
    Field(v, "selectCarMenu", selectCarMenu);
    Field(v, "profileMenu", profileMenu);
    // Pages nest under these names, giving for example menuUI.settingsMenu.resolutionButtons from
    // the UI root down.
    Field(v, "settingsMenu", settingsMenu);
    Field(v, "upgradeMenu", upgradeMenu);
    Field(v, "avatarsMenu", avatarsMenu);
}

} // namespace Korvane::Velotrix
