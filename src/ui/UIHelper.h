// UIHelper: the free operations of the user interface, grouped as statics: showing a widget with its
// parents, a button's normal look, and the settings page's display, quality and highlight operations
// (name correction is GameHelper::CorrectName, in data/). The panel records are
// reachable through it as well (UIHelper::SettingsButton).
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

class GameManager;
class UIManager;
class MenuManager;

struct UIHelper {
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
    static void EnableAllParents(Platform::GameObject* childObject);
    // Shows the object a widget reference points at (the widget's object) with its parents.
    static void EnableAllParents(const Platform::RefBase& widget);

    // Gives a button a new normal look: the sprite (sprite swap; none given: nothing) or the normal
    // state colour (colour tint); other transitions change nothing. Null button: nothing.
    static void ChangeButtonColor(Platform::Button* button, const Platform::Color& color,
                                  const Platform::AssetRef<Platform::Picture>& sprite);

    // The display's modes offered for the current screen mode and, index by index, their labels.
    static std::vector<Platform::DisplayMode> GetResolutions(std::vector<std::string>& stringResolutions);
    // "{w}x{h}": the label of a resolution entry.
    static std::string GetResolutionString(int w, int h);
    // Reads width and height from a mode's text form ("1280 x 720 @ 60Hz"); false when malformed.
    static bool ParseResolutionText(const std::string& text, int& w, int& h);

    // Captures the normal looks of the page's entries and binds their click handlers.
    static void ManageSettingsButtons(UIManager& uiManager);
    // Switches the display for window mode index: 0 full screen at currentResolution (none: the
    // display's own size; already full screen: unchanged), 1 windowed; others nothing.
    static void SetWindowMode(int index, const SettingsResolution& currentResolution);
    // Asks the display for the resolution's size in screen mode mode; hz 0: any refresh rate.
    static void SetResolution(const SettingsResolution& resolution, Platform::ScreenMode mode, int hz);
    // Selects quality level value; on a non-mobile platform vertical sync is then off.
    static void SetQuality(int value);
    // Every entry gets its normal look, entry currentButtonIndex its button's selected look.
    static void ResetSettingsButtons(std::vector<SettingsButton>& buttons, int currentButtonIndex);

    // The gas button: pointer down on the button's object presses gas ("+"), pointer up releases it.
    static void setButtonEvent(Platform::GameObject* buttonObject, GameManager& gameManager);
    // Garage (defined in src/garage): binds the menu's 22 handlers to the UI root's widgets.
    static void AddListeners(UIManager& currentUIManager, MenuManager& menuManager);
    // Upgrade page previews: the five lines for a stage (as amounts, or as the truncated percentage of
    // the current values), then shown. Mass is the one line where less is green.
    static void SetUpgradeValues(UIManager& currentUIManager, const GameHelper::UpgradeParameter& upgradeParameter,
                                 const CarHelper::CarInfo& currentParameters, GameHelper::UpgradesType upgradesType);
    // "+v" green (red when inverseColor), "-v" red (green when inverseColor), "0" white. Null text: nothing.
    static void SetValue(Platform::Text* text, int value, bool inverseColor);
    static void EnableAllAdditionalTexts(UIManager& currentUIManager);
    static void DisableAllAdditionalTexts(UIManager& currentUIManager);
};

} // namespace Korvane::Velotrix
