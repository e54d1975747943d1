#include "ui/UIManager.h"
#include "ui/KeyHint.h"
#include "ui/PreferenceSwitch.h"
#include "ui/SaveNotice.h"

#include "data/GameActions.h"
#include "data/GameHelper.h"
#include "data/SpeedUnits.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "ui/ColourPalette.h"
#include "ui/DashboardFaces.h"
#include "ui/SoundSettings.h"
#include "ui/VSyncSetting.h"

#include <algorithm>
#include <tuple>

namespace Korvane::Velotrix {

using Platform::Engine;
using Platform::Field;

void UIManager::Fields(Platform::FieldVisitor& v) {
    Field(v, "currentDashboard", currentDashboard);
    Field(v, "previousDashboard", previousDashboard);
    Field(v, "currentMenuInGame", currentMenuInGame);
    Field(v, "delete", delete_);
    Field(v, "rename", rename);
    Field(v, "renameError", renameError);
    Field(v, "curName", curName);
    Field(v, "setTachometerArrowRange", setTachometerArrowRange);
    Field(v, "setSpeedometerArrowRange", setSpeedometerArrowRange);
    Field(v, "setNitrometerArrowRange", setNitrometerArrowRange);
    Field(v, "setPerfectStartRange", setPerfectStartRange);
    Field(v, "setPerfectShiftRange", setPerfectShiftRange);
    Field(v, "currentMenusInGame", currentMenusInGame);
    Field(v, "currentMenuPage", currentMenuPage);
    Field(v, "previousMenuPage", previousMenuPage);
    Field(v, "hierarchy", hierarchy);
    Field(v, "inGameUI", inGameUI);
    Field(v, "menuUI", menuUI);
    Field(v, "buttonClickAudioSource", buttonClickAudioSource);
    Field(v, "buttonClickAudioClip", buttonClickAudioClip);
}

void UIManager::Awake() {
    gameObject().name = GameHelper::CorrectName(gameObject().name);
    SetUpSettings();
    currentMenuPage = MenuPages::LobbyMainMenu;
    previousMenuPage = MenuPages::Avatars;
    BindWindowModeKey();
    BindButtonClickSound();
    // M mutes and unmutes in every scene, as the settings page's switch does.
    const Platform::Ref<UIManager> self(this);
    muteListener_ = Engine::Get().input().AddActionListener([self](Platform::Action a, bool down) {
        if (UIManager* ui = self.Get(); ui && down && a == GameAction::Mute)
            SoundSettings::ToggleMute(&ui->menuUI.settingsMenu.sound);
    });
}

void UIManager::BindButtonClickSound() {
    buttonClickSound_ = Engine::Get().ui().onButtonPressed.Subscribe([this](Platform::Button&) { PlayButtonClick(); });
}

void UIManager::PlayButtonClick() {
    Platform::AudioSource* source = buttonClickAudioSource.Get();
    if (!source || !buttonClickAudioClip) return;
    source->clip = buttonClickAudioClip;
    source->Play();
}

// The display's own window-mode switch (Alt+Enter) goes through the settings page's choice, as the
// two window-mode buttons do, so the stored choice follows and the buttons show it.
void UIManager::BindWindowModeKey() {
    Engine& engine = Engine::Get();
    if (engine.platform().isMobile) return;
    windowModeKey_ = engine.display().onToggleWindowMode.Subscribe(
        [this] { SetWindowMode(kWindowModeKey, StoredWindowMode() == 1 ? 0 : 1); });
}

void UIManager::OnDestroy() {
    if (Engine* engine = Engine::TryGet(); engine && muteListener_ != 0)
        engine->input().RemoveActionListener(muteListener_);
    muteListener_ = 0;
    buttonClickSound_.Reset();
    windowModeKey_.Reset();
    controls.CancelChoice(); // no key may reach a page that is gone
}

void UIManager::HideAllInGameUI() {
    inGameUI.gameUI.DisableAll();
    inGameUI.preGameTimer.DisableAll();
    inGameUI.pauseMenu.DisableAll();
    inGameUI.gameOver.DisableAll();
    inGameUI.replayBar.DisableAll();
}

void UIManager::HideAllMenuUI() {
    menuUI.mainMenu.DisableAll();
    menuUI.selectCarMenu.DisableAll();
    menuUI.profileMenu.DisableAll();
    menuUI.settingsMenu.DisableAll();
    menuUI.upgradeMenu.DisableAll();
    menuUI.avatarsMenu.DisableAll();
}

int UIManager::StoredWindowMode() {
    const Platform::Preferences& prefs = Engine::Get().prefs();
    if (!prefs.HasKey(kWindowModeKey)) return -1;
    const int stored = prefs.GetInt(kWindowModeKey);
    return stored == 0 || stored == 1 ? stored : -1; // a hand-edited 2 or -1 is no choice
}

// The resolution list depends on the screen mode in force, and a new window opens windowed: the
// display first takes the stored window mode (full screen when there is none), so the list, the
// stored index and the window agree from the first frame of every launch.
void UIManager::TakeUpStoredWindowMode() {
    Platform::DisplayService& display = Engine::Get().display();
    const auto wanted =
        StoredWindowMode() == 1 ? Platform::ScreenMode::Windowed : Platform::ScreenMode::ExclusiveFullScreen;
    if (display.CurrentScreenMode() != wanted) display.SetScreenMode(wanted);
}

void UIManager::SetUpSettings() {
    if (!Engine::Get().platform().isMobile) TakeUpStoredWindowMode();
    InstantiateResolutionButtons();
    UIHelper::ManageSettingsButtons(*this);
    SettingsMenu& page = menuUI.settingsMenu;
    SoundSettings::ApplyStored();
    SoundSettings::Bind(page.sound);
    SetSettingsParameter(page.graphicsButtons, -1, kQualityKey, "quality");
    VSyncSetting::ApplyStored(); // after the quality, which leaves the vsync count at 0
    VSyncSetting::Bind(page);
    controls.Bind(page.controls);
    if (!Engine::Get().platform().isMobile) {
        SetSettingsParameter(page.resolutionButtons, -1, kResolutionKey, "resolution");
        SetWindowMode(kWindowModeKey, -1);
    }
    ColourPalette::Apply(*this, ColourPalette::Stored());
    DashboardFaces::ApplyUnits(*this, SpeedUnits::Mph());
    if (page.paletteButton) {
        const Platform::Ref<UIManager> root(this);
        page.paletteButton->onClick.AddListener([root] {
            if (root) ColourPalette::Toggle(*root.Get());
        });
    }
}

void UIManager::InstantiateResolutionButtons() {
    SettingsMenu& page = menuUI.settingsMenu;
    Platform::Button* templateButton = page.resolutionButtonPlaceholder.button.Get();
    if (!templateButton) return;
    Platform::GameObject& templateObject = templateButton->gameObject();

    std::vector<std::string> labels;
    const std::vector<Platform::DisplayMode> modes = UIHelper::GetResolutions(labels);

    Engine& engine = Engine::Get();
    for (SettingsButton& entry : page.resolutionButtons)
        if (entry.button && &entry.button->gameObject() != &templateObject) engine.Destroy(&entry.button->gameObject());
    page.resolutionButtons.clear();
    listedModes_ = modes;

    templateObject.SetActive(false);

    // Entries go into the scroll view's content; without one, beside the template.
    Platform::GameObject* parent = templateObject.Parent();
    if (page.resolutionsScrollRect && page.resolutionsScrollRect->content)
        parent = &page.resolutionsScrollRect->content->gameObject();

    for (size_t i = 0; i < modes.size(); ++i) {
        Platform::GameObject* copy = engine.Instantiate(templateObject, parent);
        // Named by position, the same number the stored choice uses, so scripts can click them.
        copy->name = GameHelper::CorrectName(templateObject.name) + " " + std::to_string(i);
        SettingsButton entry;
        entry.button = copy->GetComponent<Platform::Button>();
        entry.resolution = {modes[i].width, modes[i].height, 0};
        if (Platform::GameObject* label = copy->Child(0)) entry.textPlaceholder = label->GetComponent<Platform::Text>();
        if (entry.textPlaceholder) entry.textPlaceholder->text = labels[i];
        page.resolutionButtons.push_back(entry);
        copy->SetActive(true);
    }
}

void UIManager::SetSettingsParameter(std::vector<SettingsButton>& settingsButtons, int index, const std::string& value,
                                     const std::string& type) {
    if (settingsButtons.empty()) return;
    Engine& engine = Engine::Get();
    Platform::Preferences& prefs = engine.prefs();
    const int last = static_cast<int>(settingsButtons.size()) - 1;
    int firstChoice = engine.platform().isMobile ? 0 : last;
    // A renderer the quality service knows to be slow (software GL) starts at the highest entry it
    // can hold instead of the top one; once the player chooses, the stored choice wins.
    const int startLevel = engine.quality().StartLevel();
    if (type == "quality" && !engine.platform().isMobile && startLevel >= 0) {
        firstChoice = 0;
        for (int i = 0; i <= last; ++i)
            if (settingsButtons[static_cast<size_t>(i)].qualitySettings <= startLevel) firstChoice = i;
    }

    // A click or a first start chooses now; otherwise the stored choice is taken up.
    const bool choosingNow = index != -1 || !prefs.HasKey(value);
    bool storeSize = choosingNow;
    if (!prefs.HasKey(value)) {
        index = firstChoice;
        prefs.SetInt(value, index);
    } else if (index == -1) {
        index = prefs.GetInt(value);
        if (type == "resolution") {
            // The stored size wins over the stored position: the list differs between window modes
            // and between displays. A file that holds only the index is read as the index says. The
            // size is kept when this list lacks it, for the launch whose list has it again.
            const int found = FindStoredResolution(index);
            if (found >= 0) index = found;
            storeSize = !StoredResolution(nullptr) && index >= 0 && index <= last;
        }
    }
    // A stored index below 0 is never written by the game: treat it as no choice yet.
    if (index < 0) index = firstChoice;
    index = std::min(index, last);
    prefs.SetInt(value, index);

    const SettingsButton& chosen = settingsButtons[static_cast<size_t>(index)];
    if (type == "resolution") {
        // A size not offered now (the native one, in a window) is kept for the run that offers it.
        if (storeSize && &settingsButtons == &menuUI.settingsMenu.resolutionButtons) StoreResolution(index);
        const bool windowed = StoredWindowMode() == 1;
        const auto mode = windowed ? Platform::ScreenMode::Windowed : Platform::ScreenMode::ExclusiveFullScreen;
        UIHelper::SetResolution(chosen.resolution, mode, engine.quality().VSyncCount());
    } else if (type == "quality") {
        UIHelper::SetQuality(chosen.qualitySettings);
    }
    UIHelper::ResetSettingsButtons(settingsButtons, index);
}

// Works whatever the resolution list holds: on a display with one mode the windowed list is empty,
// and the player must still be able to leave (or go back to) full screen.
void UIManager::SetWindowMode(const std::string& value, int index) {
    SettingsMenu& page = menuUI.settingsMenu;
    Platform::Preferences& prefs = Engine::Get().prefs();
    if (!prefs.HasKey(value)) {
        index = 0;
    } else if (index == -1) {
        index = std::max(StoredWindowMode(), 0);
    }
    if (index != 0 && index != 1) index = 0;
    prefs.SetInt(value, index);

    UIHelper::SetWindowMode(index, ChosenResolution());

    std::vector<SettingsButton> modes{page.fullscreenMode, page.windowedMode};
    UIHelper::ResetSettingsButtons(modes, index);
}

bool UIManager::StoredResolution(Platform::DisplayMode* out) {
    const Platform::Preferences& prefs = Engine::Get().prefs();
    const Platform::DisplayMode stored{prefs.GetInt(kResolutionWidthKey), prefs.GetInt(kResolutionHeightKey),
                                       prefs.GetInt(kResolutionRefreshRateKey)};
    if (stored.width <= 0 || stored.height <= 0) return false; // absent, or edited by hand into no size
    if (out) *out = stored;
    return true;
}

int UIManager::FindStoredResolution(int storedIndex) const {
    Platform::DisplayMode want;
    if (!StoredResolution(&want) || listedModes_.size() != menuUI.settingsMenu.resolutionButtons.size()) return -1;
    auto sameSize = [&](const Platform::DisplayMode& m) { return m.width == want.width && m.height == want.height; };
    const int count = static_cast<int>(listedModes_.size());
    if (storedIndex >= 0 && storedIndex < count && listedModes_[static_cast<size_t>(storedIndex)] == want)
        return storedIndex;
    // The size at another rate (the highest offered); else the largest entry inside the size, as
    // the native size is not offered in a window, or a smaller display lacks a larger one.
    auto key = [&](const Platform::DisplayMode& m) {
        return std::tuple(sameSize(m), int64_t(m.width) * m.height, m.refreshRate);
    };
    int found = -1;
    for (int i = 0; i < count; ++i) {
        const Platform::DisplayMode& m = listedModes_[static_cast<size_t>(i)];
        if (m == want) return i;
        if (m.width > want.width || m.height > want.height) continue;
        if (found < 0 || key(m) > key(listedModes_[static_cast<size_t>(found)])) found = i;
    }
    return found;
}

void UIManager::StoreResolution(int index) {
    const std::vector<SettingsButton>& entries = menuUI.settingsMenu.resolutionButtons;
    if (index < 0 || index >= static_cast<int>(entries.size())) return;
    const SettingsResolution& size = entries[static_cast<size_t>(index)].resolution;
    const int hz = listedModes_.size() == entries.size() ? listedModes_[static_cast<size_t>(index)].refreshRate : 0;
    Platform::Preferences& prefs = Engine::Get().prefs();
    prefs.SetInt(kResolutionWidthKey, size.width);
    prefs.SetInt(kResolutionHeightKey, size.height);
    prefs.SetInt(kResolutionRefreshRateKey, hz);
}

SettingsResolution UIManager::ChosenResolution() const {
    Platform::DisplayMode stored;
    if (StoredResolution(&stored)) return {stored.width, stored.height, 0};
    // The stored index is corrected at set-up; keep it inside the list anyway. No entry: no size.
    const std::vector<SettingsButton>& entries = menuUI.settingsMenu.resolutionButtons;
    if (entries.empty()) return {};
    const int last = static_cast<int>(entries.size()) - 1;
    const int index = std::clamp(Engine::Get().prefs().GetInt(kResolutionKey, 0), 0, last);
    return entries[static_cast<size_t>(index)].resolution;
}

void RegisterUiTypes() {
    Platform::TypeRegistry::Get().RegisterComponent<UIManager>();
    Platform::TypeRegistry::Get().RegisterComponent<SaveNotice>();
    Platform::TypeRegistry::Get().RegisterComponent<KeyHint>();
    Platform::TypeRegistry::Get().RegisterComponent<PreferenceSwitch>();
}

} // namespace Korvane::Velotrix
