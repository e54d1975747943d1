// UIHelper: the free operations of the user interface: showing a widget with its parents, a button's
// normal look, the settings page's display, quality and highlight operations and the upgrade page's
// preview lines (name correction is GameHelper::CorrectName, in data/). The panel records are
// reachable through it as well (UIHelper::SettingsButton).
// UIHelper is a namespace so that its operations on higher layers are declared with them: the gas
// button's setButtonEvent in race/GameManager.h, the menu's AddListeners in garage/MenuManager.h.
// Includes the panel records and the engine's display header. Called by the UI root, the race and
// menu controllers and the car (EnableAllParents).
#pragma once
#include "data/GameHelper.h"
#include "platform/Display.h"
#include "platform/Widgets.h"
#include "ui/UIPanels.h"

#include <string>
#include <vector>

namespace Korvane::Velotrix {

class UIManager;

namespace UIHelper {
using GameOver = Korvane::Velotrix::GameOver;
using Pause = Korvane::Velotrix::Pause;
using PreGameTimer = Korvane::Velotrix::PreGameTimer;
using MainMenu = Korvane::Velotrix::MainMenu;
using SelectCarMenu = Korvane::Velotrix::SelectCarMenu;
using ProfileMenu = Korvane::Velotrix::ProfileMenu;
using SettingsButton = Korvane::Velotrix::SettingsButton;
using SettingsMenu = Korvane::Velotrix::SettingsMenu;
using UpgradeMenu = Korvane::Velotrix::UpgradeMenu;
using AvatarsMenu = Korvane::Velotrix::AvatarsMenu;
using InGameUI = Korvane::Velotrix::InGameUI;
using MenuUI = Korvane::Velotrix::MenuUI;

// Sets childObject active, then its parent, and so on up to the top of the tree. Null: nothing.
void EnableAllParents(Platform::GameObject* childObject);

// Gives a button a new normal look: the sprite (sprite swap; none given: nothing) or the normal
// state colour (colour tint); other transitions change nothing. Null button: nothing.
void ChangeButtonColor(Platform::Button* button, const Platform::Color& color,
                       const Platform::AssetRef<Platform::Picture>& sprite);

// The display's modes offered for the current screen mode and, index by index, their labels.
std::vector<Platform::DisplayMode> GetResolutions(std::vector<std::string>& stringResolutions);
// "{w}x{h}": the label of a resolution entry.
std::string GetResolutionString(int w, int h);
// Reads width and height from a mode's text form ("1280 x 720 @ 60Hz"); false when malformed.
bool ParseResolutionText(const std::string& text, int& w, int& h);

// Captures the normal looks of the page's entries and binds their click handlers.
void ManageSettingsButtons(UIManager& uiManager);
// Switches the display for window mode index: 0 full screen at currentResolution (none: the
// display's own size; already full screen: unchanged), 1 windowed; others nothing.
void SetWindowMode(int index, const SettingsResolution& currentResolution);
// Asks the display for the resolution's size in screen mode mode; hz 0: any refresh rate.
void SetResolution(const SettingsResolution& resolution, Platform::ScreenMode mode, int hz);
// Selects quality level value; on a non-mobile platform vertical sync is then off.
void SetQuality(int value);
// Every entry gets its normal look, entry currentButtonIndex its button's selected look.
void ResetSettingsButtons(std::vector<SettingsButton>& buttons, int currentButtonIndex);

// Upgrade page previews: the five lines for a stage (as amounts, or as the truncated percentage of
// the current values), then shown. Mass is the one line where less is green.
void SetUpgradeValues(UIManager& currentUIManager, const GameHelper::UpgradeParameter& upgradeParameter,
                      const CarHelper::CarInfo& currentParameters, GameHelper::UpgradesType upgradesType);
// "+v" green (red when inverseColor), "-v" red (green when inverseColor), "0" white. Null text: nothing.
void SetValue(Platform::Text* text, int value, bool inverseColor);
void EnableAllAdditionalTexts(UIManager& currentUIManager);
void DisableAllAdditionalTexts(UIManager& currentUIManager);
} // namespace UIHelper

} // namespace Korvane::Velotrix
