// UIManager: the UI root of a scene, a component on the top object of the "UI Manager" template.
// Owns the two groups of panel records (race and menu), hides whole groups for page changes and runs
// the settings page: resolution entries from the display's modes, quality and window-mode entries,
// and the three stored choices ("CurrentQualityButton", "CurrentResolutionButton",
// "CurrentWindowModeButton"), with the chosen resolution's size kept beside its index.
// Includes the panel records and UIHelper. Found or instantiated by the race and menu controllers.
#pragma once
#include "data/PreferenceKeys.h"
#include "platform/Audio.h"
#include "platform/GameObject.h"
#include "platform/Signal.h"
#include "ui/ControlsSettings.h"
#include "ui/UIHelper.h"
#include "ui/UIPanels.h"

#include <string>
#include <vector>

namespace Korvane::Velotrix {

class UIManager final : public Platform::Component {
    VELOTRIX_COMPONENT(UIManager)
public:
    static constexpr const char* kQualityKey = "CurrentQualityButton";
    static constexpr const char* kResolutionKey = "CurrentResolutionButton";
    static constexpr const char* kWindowModeKey = "CurrentWindowModeButton";
    static constexpr const char* kResolutionWidthKey = PreferenceKeys::kCurrentResolutionWidth;
    static constexpr const char* kResolutionHeightKey = PreferenceKeys::kCurrentResolutionHeight;
    static constexpr const char* kResolutionRefreshRateKey = PreferenceKeys::kCurrentResolutionRefreshRate;

    int32_t currentDashboard = 0; // index into inGameUI.gameUI.dashboards of the dashboard in use
    int32_t previousDashboard = 0;
    int32_t currentMenuInGame = 0;
    // Authoring state for editing dashboards; the running game never reads or writes these.
    bool delete_ = false; // content name "delete" (a keyword here)
    bool rename = false;
    bool renameError = false;
    std::string curName;
    bool setTachometerArrowRange = false;
    bool setSpeedometerArrowRange = false;
    bool setNitrometerArrowRange = false;
    bool setPerfectStartRange = false;
    bool setPerfectShiftRange = false;
    std::vector<MenuPages> currentMenusInGame;
    MenuPages currentMenuPage = MenuPages::MainMenu; // page markers: written, read by nothing
    MenuPages previousMenuPage = MenuPages::MainMenu;
    std::vector<Platform::Ref<Platform::GameObject>> hierarchy;
    InGameUI inGameUI;
    MenuUI menuUI;
    // The click every button press makes, in every scene that has this UI root; either left out: silent.
    Platform::Ref<Platform::AudioSource> buttonClickAudioSource;
    Platform::AssetRef<Platform::AudioClip> buttonClickAudioClip;
    // The settings' controls page (bound at set-up; the garage asks it first for Back and the focus).
    ControlsSettings controls;

    void Fields(Platform::FieldVisitor& v) override;

    // Creation: name correction, settings set-up, page markers; binds Alt+Enter to the window modes.
    void Awake() override;
    void OnDestroy() override;
    void BindWindowModeKey();
    // Hangs the click sound on the UI's button presses (the engine's one hook for all buttons).
    void BindButtonClickSound();
    // Plays the click from its start, if both the source and the clip are there.
    void PlayButtonClick();

    // DisableAll of gameUI, preGameTimer, pauseMenu, gameOver, in this order.
    void HideAllInGameUI();
    // DisableAll of mainMenu, selectCarMenu, profileMenu, settingsMenu, upgradeMenu, avatarsMenu.
    void HideAllMenuUI();

    // The settings set-up run at creation (resolution entries, handlers, stored choices applied).
    void SetUpSettings();
    // Rebuilds settingsMenu.resolutionButtons from the display's modes, as copies of the template.
    void InstantiateResolutionButtons();
    // Applies, stores and highlights a quality ("quality") or resolution ("resolution") choice;
    // value is the preference key, index -1 the stored choice.
    void SetSettingsParameter(std::vector<SettingsButton>& settingsButtons, int index, const std::string& value,
                              const std::string& type);
    // Applies, stores and highlights a window-mode choice (0 full screen, 1 windowed, -1 stored),
    // with or without resolution entries.
    void SetWindowMode(const std::string& value, int index);
    // The stored window mode, 0 or 1; -1 when there is none or it is neither.
    static int StoredWindowMode();
    // Puts the display in the stored window mode (full screen when none) before the list is built.
    static void TakeUpStoredWindowMode();
    // The stored size of the chosen resolution; false when none is stored (a file older than it).
    static bool StoredResolution(Platform::DisplayMode* out);

private:
    // The entry of the stored size in today's list (the stored index when it holds that size), else
    // the largest entry inside that size; -1 when no size is stored or no entry fits in it.
    int FindStoredResolution(int storedIndex) const;
    // Stores the size and refresh rate of resolution entry index beside its index.
    void StoreResolution(int index);
    // The resolution the player chose: the stored size, else the entry at the stored index; none (0 x 0)
    // when neither is known.
    SettingsResolution ChosenResolution() const;

    // The display modes of menuUI.settingsMenu.resolutionButtons, entry by entry (an entry's own
    // resolution carries no refresh rate).
    std::vector<Platform::DisplayMode> listedModes_;
    Platform::Subscription buttonClickSound_; // this root's listener on the UI's button presses
    Platform::Subscription windowModeKey_;    // this root's listener on the display's Alt+Enter
    int muteListener_ = 0;                    // the M key's action listener
};

// Registers the UI's component types with the content loader.
void RegisterUiTypes();

} // namespace Korvane::Velotrix
