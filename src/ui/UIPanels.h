// The panel records of the UI root: one plain record of widget references per screen page, filled in
// the UI template, plus the two groups that hold them and the page marker MenuPages.
// Includes the engine's widget and display headers and the race screen records (GameUI, Dashboard).
// Held by UIManager; read by the race and menu controllers, which fill the widgets' texts.
// Every reference may be absent: every operation here checks before it uses one.
#pragma once
#include "platform/Display.h"
#include "platform/Widgets.h"
#include "ui/Dashboard.h"
#include "ui/GameUI.h"

#include <cstdint>
#include <vector>

namespace Korvane::Velotrix {

// Page markers of the UI root (written at scene starts, read by nothing).
enum class MenuPages : int32_t {
    MainMenu = 0,
    Settings = 1,
    Lobby = 2,
    LobbyMainMenu = 3,
    GameOptionsMenu = 4,
    ShopMenu = 5,
    UpgradesMenu = 6,
    ProfileMenu = 7,
    Avatars = 8,
    Game = 9,
    LoadingGameMenu = 10,
    RaceUI = 11,
    PauseMenu = 12,
    GameOverMenu = 13,
};

// Race result page (contents written by the results).
struct GameOver {
    Platform::Ref<Platform::GameObject> mainObject;
    Platform::Ref<Platform::Text> result;
    Platform::Ref<Platform::Text> firstPlayerStats;
    Platform::Ref<Platform::Text> secondPlayerStats;
    Platform::Ref<Platform::Text> generalRaceProfit;
    Platform::Ref<Platform::Text> newLevelPopup;
    Platform::Ref<Platform::Text> raceProfit;
    Platform::Ref<Platform::Text> perfectStart;
    Platform::Ref<Platform::Text> perfectShifts;
    Platform::Ref<Platform::Text> distanceBonus;
    Platform::Ref<Platform::RawImage> firstPlayerBackground;
    Platform::Ref<Platform::RawImage> secondPlayerBackground;
    Platform::Ref<Platform::RawImage> firstPlayerAvatarPlaceholder;
    Platform::Ref<Platform::RawImage> secondPlayerAvatarPlaceholder;
    Platform::Color currentPlayerHighlight; // tint of the local player's row background
    Platform::Ref<Platform::Button> exit;
    Platform::Ref<Platform::Button> restart;
    Platform::Ref<Platform::Button> replay; // plays the race just driven again

    void Fields(Platform::FieldVisitor& v);
    void ActivateAll();
    void DisableAll();
};

// The strip over a replay: its caption and the buttons that pause it, halve its speed, switch its
// camera and go back to the results (each button's label says what a press does).
struct ReplayBar {
    Platform::Ref<Platform::GameObject> mainObject;
    Platform::Ref<Platform::Text> caption;
    Platform::Ref<Platform::Button> pauseButton;
    Platform::Ref<Platform::Text> pauseText;
    Platform::Ref<Platform::Button> speedButton;
    Platform::Ref<Platform::Text> speedText;
    Platform::Ref<Platform::Button> cameraButton;
    Platform::Ref<Platform::Text> cameraText;
    Platform::Ref<Platform::Button> resultsButton;

    void Fields(Platform::FieldVisitor& v);
    void ActivateAll();
    void DisableAll();
};

struct Pause {
    Platform::Ref<Platform::GameObject> mainObject;
    Platform::Ref<Platform::Button> exitButton;
    Platform::Ref<Platform::Button> resumeButton;
    Platform::Ref<Platform::Button> optionsButton;

    void Fields(Platform::FieldVisitor& v);
    void ActivateAll();
    void DisableAll();
};

// Shown while the opponent is searched.
struct PreGameTimer {
    Platform::Ref<Platform::GameObject> mainObject;
    Platform::Ref<Platform::Text> status;
    Platform::Ref<Platform::Text> timer;
    Platform::Ref<Platform::Button> exitButton;

    void Fields(Platform::FieldVisitor& v);
    void ActivateAll();
    void DisableAll();
};

struct MainMenu {
    Platform::Ref<Platform::GameObject> mainObject;
    Platform::Ref<Platform::Button> selectCarButton;
    Platform::Ref<Platform::Button> startGameButton;
    Platform::Ref<Platform::Button> profileButton;
    Platform::Ref<Platform::Button> upgradeButton;
    Platform::Ref<Platform::Button> settingsButton;
    Platform::Ref<Platform::Button> exitButton;
    Platform::Ref<Platform::Text> connectionStatus;
    Platform::Ref<Platform::Dropdown> regionsDropdown;
    Platform::Ref<Platform::Text> standing;         // the player's name, money and level
    Platform::Ref<Platform::Button> practiceButton; // a run alone on the chosen track
    Platform::Ref<Platform::Button> trackButton;    // chooses the practice track
    Platform::Ref<Platform::Text> trackText;

    void Fields(Platform::FieldVisitor& v);
    void ActivateAll();
    void DisableAll();
};

// Car shop page.
struct SelectCarMenu {
    Platform::Ref<Platform::GameObject> mainObject;
    Platform::Ref<Platform::Button> previousCar;
    Platform::Ref<Platform::Button> nextCar;
    Platform::Ref<Platform::Button> exitButton;
    Platform::Ref<Platform::Button> selectCarButton;
    Platform::Ref<Platform::Text> carStatus;
    Platform::Ref<Platform::Text> nameText;
    Platform::Ref<Platform::Text> selectButtonText;
    Platform::Ref<Platform::Text> maxSpeedText;
    Platform::Ref<Platform::Text> accelerationText;
    Platform::Ref<Platform::Text> powerText;
    Platform::Ref<Platform::Text> nitroTimeText;
    Platform::Ref<Platform::Text> massText;

    void Fields(Platform::FieldVisitor& v);
    void ActivateAll();
    void DisableAll();
};

struct ProfileMenu {
    Platform::Ref<Platform::GameObject> mainObject;
    Platform::Ref<Platform::Text> currentMoney;
    Platform::Ref<Platform::Text> currentScore;
    Platform::Ref<Platform::Text> currentLevel;
    Platform::Ref<Platform::Text> nextLevel;
    Platform::Ref<Platform::Image> currentLevelFill; // fill amount: progress to the next level
    Platform::Ref<Platform::InputField> nickname;
    Platform::Ref<Platform::Button> backButton;
    Platform::Ref<Platform::Button> changeAvatar; // its raw image shows the chosen avatar

    void Fields(Platform::FieldVisitor& v);
    void ActivateAll();
    void DisableAll();
};

// A display mode as the settings page keeps it (width, height in pixels; refresh rate in Hz).
struct SettingsResolution {
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;

    void Fields(Platform::FieldVisitor& v);
    bool operator==(const SettingsResolution&) const = default;
};

// One option button of the settings page (a quality, resolution or window-mode entry).
struct SettingsButton {
    Platform::Ref<Platform::Button> button;
    int32_t indexNumber = 0;
    SettingsResolution resolution;
    int32_t qualitySettings = 0;
    int32_t frameRate = 0;
    Platform::Ref<Platform::Text> textPlaceholder;
    Platform::Color normColor; // normal look, captured at set-up
    Platform::AssetRef<Platform::Picture> normSprite;

    void Fields(Platform::FieldVisitor& v);
};

// The sound controls of the settings page: three volume sliders (0..100 %) and the mute switch.
struct SoundControls {
    Platform::Ref<Platform::Slider> masterVolume;
    Platform::Ref<Platform::Slider> engineVolume;
    Platform::Ref<Platform::Slider> effectsVolume;
    Platform::Ref<Platform::Button> muteButton;
    Platform::Ref<Platform::Text> muteText; // "Sound: On" or "Sound: Muted"

    void Fields(Platform::FieldVisitor& v);
};

// The controls page over the settings page: a row per action (its name, two keys and two pad
// buttons, each a button that waits for a new one when chosen), Defaults and Back; the prompt shown
// while a key is awaited and the question a key bound elsewhere asks.
struct ControlsPage {
    Platform::Ref<Platform::Button> openButton; // "Controls" on the settings page
    Platform::Ref<Platform::GameObject> mainObject;
    Platform::Ref<Platform::GameObject> rowTemplate; // one action's row; stays hidden
    Platform::Ref<Platform::Button> defaultsButton;
    Platform::Ref<Platform::Button> backButton;
    Platform::Ref<Platform::Text> status; // what the last change did, or why it was not saved
    Platform::Ref<Platform::GameObject> prompt;
    Platform::Ref<Platform::Text> promptText;
    Platform::Ref<Platform::Button> promptCancel;
    Platform::Ref<Platform::GameObject> swapQuestion;
    Platform::Ref<Platform::Text> swapText;
    Platform::Ref<Platform::Button> swapConfirm;
    Platform::Ref<Platform::Button> swapCancel;

    void Fields(Platform::FieldVisitor& v);
};

struct SettingsMenu {
    Platform::Ref<Platform::GameObject> mainObject;
    Platform::Ref<Platform::Button> backButton;
    Platform::Ref<Platform::Button> resetButton;
    // The question a reset asks first, over the page; Cancel is its main button.
    Platform::Ref<Platform::GameObject> resetQuestion;
    Platform::Ref<Platform::Button> resetCancel;
    Platform::Ref<Platform::Button> resetConfirm;
    // "Restore previous progress" (garage only, while a kept copy exists) and its list of copies.
    Platform::Ref<Platform::Button> restoreButton;
    Platform::Ref<Platform::GameObject> restoreList;
    Platform::Ref<Platform::Button> restoreEntry; // template of an entry; stays hidden
    Platform::Ref<Platform::Button> restoreCancel;
    Platform::Ref<Platform::Button> paletteButton; // the colour-blind palette's toggle
    Platform::Ref<Platform::Button> vsyncButton;   // "VSync: On", "Off" or "Adaptive"; a press takes the next
    SettingsButton fullscreenMode;
    SettingsButton windowedMode;
    Platform::Ref<Platform::Button> currentSelectedSettingsButton;
    std::vector<SettingsButton> resolutionButtons; // built at set-up from the display modes
    std::vector<SettingsButton> graphicsButtons;   // authored quality entries
    SettingsButton resolutionButtonPlaceholder;    // template of a resolution entry; stays hidden
    Platform::Ref<Platform::ScrollRect> resolutionsScrollRect;
    bool firstTimeMenuOpened = false;
    SoundControls sound;
    ControlsPage controls;

    void Fields(Platform::FieldVisitor& v);
    void ActivateAll();
    void DisableAll();
};

// Upgrade shop page.
struct UpgradeMenu {
    Platform::Ref<Platform::GameObject> mainObject;
    Platform::Ref<Platform::Button> backButton;
    Platform::Ref<Platform::Button> buyButton;
    Platform::Ref<Platform::Button> engineButton;
    Platform::Ref<Platform::Button> turboButton;
    Platform::Ref<Platform::Button> transmissionButton;
    Platform::Ref<Platform::Button> nitroButton;
    Platform::Ref<Platform::Button> weightButton;
    Platform::Ref<Platform::Text> priceAndLevelText;
    Platform::Ref<Platform::Text> nameText;
    Platform::Ref<Platform::Text> maxSpeedText;
    Platform::Ref<Platform::Text> accelerationText;
    Platform::Ref<Platform::Text> powerText;
    Platform::Ref<Platform::Text> nitroTimeText;
    Platform::Ref<Platform::Text> massText;
    Platform::Ref<Platform::Text> maxSpeedAdditionalText;
    Platform::Ref<Platform::Text> accelerationAdditionalText;
    Platform::Ref<Platform::Text> powerAdditionalText;
    Platform::Ref<Platform::Text> nitroTimeAdditionalText;
    Platform::Ref<Platform::Text> massAdditionalText;
    // The dyno: the previewed stage's predicted change ("-0.21 s, +6 km/h") and a chart of speed
    // against time, now and with the stage, drawn as points inside dynoChart; the two axis ends.
    Platform::Ref<Platform::GameObject> dynoPanel;
    Platform::Ref<Platform::GameObject> dynoChart;
    Platform::Ref<Platform::Text> dynoPrediction;
    Platform::Ref<Platform::Text> dynoSpeedMax;
    Platform::Ref<Platform::Text> dynoTimeMax;
    Platform::Color normButtonsColors[5]; // read by no operation
    Platform::AssetRef<Platform::Picture> normButtonsSprites[5];

    void Fields(Platform::FieldVisitor& v);
    void ActivateAll();
    void DisableAll();
};

struct AvatarsMenu {
    Platform::Ref<Platform::GameObject> mainObject;
    Platform::Ref<Platform::Button> backButton;
    Platform::Ref<Platform::RawImage> avatarPlaceholder;        // template of one avatar entry
    Platform::Ref<Platform::RawImage> avatarSelectionIndicator; // marker over the chosen avatar
    Platform::Ref<Platform::ScrollRect> scrollRect;

    void Fields(Platform::FieldVisitor& v);
    void ActivateAll();
    void DisableAll();
};

// Race-scene panels.
struct InGameUI {
    GameUI gameUI;
    GameOver gameOver;
    Pause pauseMenu;
    PreGameTimer preGameTimer;
    ReplayBar replayBar;

    void Fields(Platform::FieldVisitor& v);
};

// Menu-scene panels (the race scene shows settingsMenu from its pause page).
struct MenuUI {
    MainMenu mainMenu;
    SelectCarMenu selectCarMenu;
    ProfileMenu profileMenu;
    SettingsMenu settingsMenu;
    UpgradeMenu upgradeMenu;
    AvatarsMenu avatarsMenu;

    void Fields(Platform::FieldVisitor& v);
};

} // namespace Korvane::Velotrix

template <> struct Platform::EnumNames<Korvane::Velotrix::MenuPages> {
    static inline const EnumInfo info{{"MainMenu", "Settings", "Lobby", "LobbyMainMenu", "GameOptionsMenu", "ShopMenu",
                                       "UpgradesMenu", "ProfileMenu", "Avatars", "Game", "LoadingGameMenu", "RaceUI",
                                       "PauseMenu", "GameOverMenu"}};
};
