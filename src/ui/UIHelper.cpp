/*
 * Carries out the settings page's display, quality and highlight work and fills the upgrade page's
 * preview lines. For settings, UIManager first builds the resolution entries from GetResolutions,
 * then ManageSettingsButtons records each button's normal look and binds its click; a click goes
 * to UIManager, which stores the choice and comes back here to apply it and move the highlight.
 * For upgrades, SetUpgradeValues computes and colours the lines, then activates them with their
 * parents. No state is kept here: it lives in the page records, the widgets and the engine's
 * services.
 */
#include "ui/UIHelper.h"

#include "data/GameHelper.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "ui/UIManager.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace Korvane::Velotrix {

using Platform::Engine;
using Platform::ScreenMode;

void UIHelper::EnableAllParents(Platform::GameObject* childObject) {
    for (Platform::GameObject* o = childObject; o; o = o->Parent()) o->SetActive(true);
}

void UIHelper::ChangeButtonColor(Platform::Button* button, const Platform::Color& color,
                                 const Platform::AssetRef<Platform::Picture>& sprite) {
    if (!button) return;
    switch (button->transition) {
    case Platform::Transition::SpriteSwap:
        // An empty sprite is ignored, so a button without a selected sprite keeps its picture
        // instead of going blank.
        if (sprite) {
            if (Platform::Image* image = button->TargetGraphic()) image->sprite = sprite;
        }
        break;
    case Platform::Transition::ColorTint:
        button->colors.normalColor = color;
        break;
    default:
        break;
    }
}

namespace {
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Accepts a number only when it fills the whole trimmed piece, because from_chars neither skips
// leading spaces nor objects to trailing text: " 720 " gives 720, "72a" gives false. A number too
// large for int is false as well. After a false result out may already have been written ("72a"
// leaves 72), so callers must not use it.
bool ParseInt(std::string_view s, int& out) {
    s = Trim(s);
    if (s.empty()) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}
} // namespace

bool UIHelper::ParseResolutionText(const std::string& text, int& w, int& h) {
    // The text form is "W x H @ RHz": split at 'x', '@' and 'H', read the first two pieces.
    std::vector<std::string_view> pieces;
    std::string_view rest = text;
    // For "1280 x 720 @ 60Hz" the cut at 'x' gives "1280 " and the cut at '@' gives " 720 "; the
    // rate is never looked at. A text that ends after the height still works, since the remainder
    // becomes the second piece, while "1280" alone yields one piece and fails.
    while (pieces.size() < 2) {
        const size_t cut = rest.find_first_of("x@H");
        pieces.push_back(rest.substr(0, cut));
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    return pieces.size() == 2 && ParseInt(pieces[0], w) && ParseInt(pieces[1], h);
}

std::string UIHelper::GetResolutionString(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

std::vector<Platform::DisplayMode> UIHelper::GetResolutions(std::vector<std::string>& stringResolutions) {
    Platform::DisplayService& display = Engine::Get().display();
    const ScreenMode screenMode = display.CurrentScreenMode();
    const int W = display.MainDisplayWidth();
    const int H = display.MainDisplayHeight();
    std::vector<Platform::DisplayMode> result;
    stringResolutions.clear();
    for (const Platform::DisplayMode& mode : display.Modes()) {
        int w = 0, h = 0;
        const std::string text = mode.ToString();
        if (!ParseResolutionText(text, w, h)) {
            Platform::Log::Warning("Display mode \"" + text + "\" has no readable width and height; skipped.");
            continue;
        }
        if (w <= 0 || h <= 0) continue; // some drivers list an empty mode; it cannot be chosen
        // A window must be smaller than the display in both directions: on a 1920x1080 display
        // 1280x720 is offered, but 1920x800 is not. The full-screen window below may also equal
        // the display, and exclusive full screen takes every readable, non-empty mode.
        if (screenMode == ScreenMode::Windowed && !(w < W && h < H)) continue;
        if (screenMode == ScreenMode::FullScreenWindow && !(w <= W && h <= H)) continue;
        // Mode and label are added together, after all the skips, so one index names the same
        // entry in both lists. UIManager relies on this when it labels the buttons.
        result.push_back(mode);
        stringResolutions.push_back(GetResolutionString(w, h));
    }
    return result;
}

namespace {
// Numbers the entries of one of the page's choice lists and binds each button to SetSettingsParameter
// with its index.
void BindChoiceButtons(const Platform::Ref<UIManager>& root, std::vector<SettingsButton> SettingsMenu::*list,
                       const char* key, const char* type) {
    std::vector<SettingsButton>& entries = root->menuUI.settingsMenu.*list;
    for (size_t i = 0; i < entries.size(); ++i) {
        SettingsButton& entry = entries[i];
        if (!entry.button) continue;
        // The index is the entry's position in the list, which is also the number the preferences
        // store as the choice. Entries without a button are skipped but still use up their number.
        entry.indexNumber = static_cast<int32_t>(i);
        const int index = entry.indexNumber;
        // The handler keeps a member pointer and an index, not a reference to the entry, and finds
        // the list again at each click. A reference would dangle once the vector is cleared and
        // refilled, as InstantiateResolutionButtons does.
        entry.button->onClick.AddListener([root, list, key, type, index] {
            if (root) root->SetSettingsParameter(root->menuUI.settingsMenu.*list, index, key, type);
        });
    }
}
} // namespace

void UIHelper::ManageSettingsButtons(UIManager& uiManager) {
    SettingsMenu& page = uiManager.menuUI.settingsMenu;
    const bool mobile = Engine::Get().platform().isMobile;

    std::vector<SettingsButton*> all;
    for (SettingsButton& entry : page.graphicsButtons) all.push_back(&entry);
    for (SettingsButton& entry : page.resolutionButtons) all.push_back(&entry);
    all.push_back(&page.fullscreenMode);
    all.push_back(&page.windowedMode);
    // The looks must be recorded before anything is highlighted. ResetSettingsButtons overwrites
    // the button's normal colour or sprite, so a later capture would take the highlight for the
    // normal look and the entry could not be reset. For the same reason the resolution entries
    // must exist by now.
    for (SettingsButton* entry : all) {
        Platform::Button* button = entry->button.Get();
        if (!button) continue;
        if (button->transition == Platform::Transition::ColorTint) {
            entry->normColor = button->colors.normalColor;
        } else if (button->transition == Platform::Transition::SpriteSwap) {
            Platform::Image* image = button->TargetGraphic();
            entry->normSprite = image ? image->sprite : Platform::AssetRef<Platform::Picture>{};
        }
    }

    // Handlers hold the root by handle: a copied button never calls into a root that is gone.
    const Platform::Ref<UIManager> root(&uiManager);
    BindChoiceButtons(root, &SettingsMenu::graphicsButtons, UIManager::kQualityKey, "quality");

    // On mobile the resolution and window-mode buttons are greyed out and get no handlers; only
    // the quality choice above stays active.
    if (mobile) {
        for (SettingsButton& entry : page.resolutionButtons)
            if (entry.button) entry.button->interactable = false;
        if (page.fullscreenMode.button) page.fullscreenMode.button->interactable = false;
        if (page.windowedMode.button) page.windowedMode.button->interactable = false;
        return;
    }
    BindChoiceButtons(root, &SettingsMenu::resolutionButtons, UIManager::kResolutionKey, "resolution");
    if (page.fullscreenMode.button)
        page.fullscreenMode.button->onClick.AddListener([root] {
            if (root) root->SetWindowMode(UIManager::kWindowModeKey, 0);
        });
    if (page.windowedMode.button)
        page.windowedMode.button->onClick.AddListener([root] {
            if (root) root->SetWindowMode(UIManager::kWindowModeKey, 1);
        });
}

void UIHelper::SetWindowMode(int index, const SettingsResolution& currentResolution) {
    Engine& engine = Engine::Get();
    Platform::DisplayService& display = engine.display();
    if (index == 1) {
        display.SetScreenMode(ScreenMode::Windowed);
        const int W = display.MainDisplayWidth();
        const int H = display.MainDisplayHeight();
        SettingsResolution chosen = currentResolution;
        const bool known = chosen.width > 0 && chosen.height > 0;
        // The chosen size is kept only if it is smaller than the display both ways. Otherwise the
        // loop, which does not stop at the first match, settles on the last listed mode that is:
        // on a 1920x1080 display a chosen 1920x1080 is replaced by such a mode, and by the
        // display's own size if there is none.
        if (!(known && chosen.width < W && chosen.height < H)) {
            chosen = {W, H, 0};
            for (const Platform::DisplayMode& mode : display.Modes())
                if (mode.width < W && mode.height < H) chosen = {mode.width, mode.height, 0};
        }
        SetResolution(chosen, ScreenMode::Windowed, engine.quality().VSyncCount());
    } else if (index == 0) {
        if (display.CurrentScreenMode() == ScreenMode::ExclusiveFullScreen) return; // the resolution stays
        // Full screen at the resolution the page shows as chosen (else the display's own), never at the
        // size a window happened to be dragged to.
        SettingsResolution chosen = currentResolution;
        if (chosen.width <= 0 || chosen.height <= 0)
            chosen = {display.MainDisplayWidth(), display.MainDisplayHeight(), 0};
        SetResolution(chosen, ScreenMode::ExclusiveFullScreen, engine.quality().VSyncCount());
    }
}

void UIHelper::SetResolution(const SettingsResolution& resolution, ScreenMode mode, int hz) {
    Engine::Get().display().SetResolution(resolution.width, resolution.height, mode, hz);
}

void UIHelper::SetQuality(int value) {
    Engine& engine = Engine::Get();
    const bool mobile = engine.platform().isMobile;
    engine.quality().SetLevel(value, !mobile);
    // This leaves the vsync count at 0 whatever it was before, so a stored vsync choice has to be
    // applied after the quality, the order UIManager's set-up follows.
    if (!mobile) engine.quality().SetVSyncCount(0);
}

void UIHelper::ResetSettingsButtons(std::vector<SettingsButton>& buttons, int currentButtonIndex) {
    // Remembered during the loop and highlighted after it, once every entry is back to its normal
    // look. An index outside the list, or one whose entry has no button, leaves nothing
    // highlighted.
    Platform::Button* current = nullptr;
    for (size_t i = 0; i < buttons.size(); ++i) {
        Platform::Button* button = buttons[i].button.Get();
        if (!button) continue;
        // The look comes from the entry's record because the button's own normal state may
        // currently hold the highlight.
        ChangeButtonColor(button, buttons[i].normColor, buttons[i].normSprite);
        if (static_cast<int>(i) == currentButtonIndex) current = button;
    }
    // The chosen entry shows, in its normal state, the look its button has for the selected state.
    if (current) ChangeButtonColor(current, current->colors.selectedColor, current->spriteState.selectedSprite);
}

// ---------------------------------------------------------------- upgrade page previews

namespace {
// The five preview lines in the order of the add values: speed, acceleration, power, nitro, mass.
constexpr int kPreviewLineCount = 5;
// The position in this table is also the index into add and current in SetUpgradeValues, so the
// three must change together. Mass has to stay last, since the inverted colours are chosen by that
// position.
Platform::Ref<Platform::Text> UpgradeMenu::*const kPreviewLines[kPreviewLineCount] = {
    &UpgradeMenu::maxSpeedAdditionalText, &UpgradeMenu::accelerationAdditionalText, &UpgradeMenu::powerAdditionalText,
    &UpgradeMenu::nitroTimeAdditionalText, &UpgradeMenu::massAdditionalText};
} // namespace

void UIHelper::SetUpgradeValues(UIManager& currentUIManager, const GameHelper::UpgradeParameter& upgradeParameter,
                                const CarHelper::CarInfo& currentParameters, GameHelper::UpgradesType upgradesType) {
    UpgradeMenu& page = currentUIManager.menuUI.upgradeMenu;
    const int32_t add[kPreviewLineCount] = {upgradeParameter.addSpeedValue, upgradeParameter.addAccelerationValue,
                                            upgradeParameter.addPowerValue, upgradeParameter.addNitroValue,
                                            upgradeParameter.addMassValue};
    const int32_t current[kPreviewLineCount] = {currentParameters.MaxSpeed, currentParameters.Acceleration,
                                                currentParameters.Power, currentParameters.nitroTime,
                                                currentParameters.Mass};
    for (int line = 0; line < kPreviewLineCount; ++line) {
        Platform::Text* text = (page.*kPreviewLines[line]).Get();
        if (!text) continue;
        int32_t v = add[line];
        // Percentages are cut toward zero: 7 per cent of 250 is 17.5 and shows as 17, and -5 per
        // cent of 1250 is -62.5 and shows as -62. A small share can therefore come out as 0 and be
        // drawn white.
        if (upgradesType == GameHelper::UpgradesType::AddPercent)
            v = static_cast<int32_t>(std::trunc(static_cast<float>(v) / 100.0f * static_cast<float>(current[line])));
        SetValue(text, v, line == kPreviewLineCount - 1);
    }
    EnableAllAdditionalTexts(currentUIManager);
}

void UIHelper::SetValue(Platform::Text* text, int value, bool inverseColor) {
    if (!text) return;
    const Platform::Color green{0, 1, 0, 1}, red{1, 0, 0, 1}, white{1, 1, 1, 1};
    if (value > 0) {
        text->text = "+" + std::to_string(value);
        text->color = inverseColor ? red : green;
    } else if (value < 0) {
        // The minus sign comes from to_string; only the plus has to be added by hand.
        text->text = std::to_string(value);
        text->color = inverseColor ? green : red;
    } else {
        text->text = "0";
        text->color = white;
    }
}

// Activates each line's whole chain of parents, so the page that holds the lines is switched on
// too.
void UIHelper::EnableAllAdditionalTexts(UIManager& currentUIManager) {
    UpgradeMenu& page = currentUIManager.menuUI.upgradeMenu;
    for (auto line : kPreviewLines)
        if (Platform::Text* text = (page.*line).Get()) EnableAllParents(&text->gameObject());
}

// Switches off only the text objects and leaves their parents active, so the rest of the page
// stays as it was.
void UIHelper::DisableAllAdditionalTexts(UIManager& currentUIManager) {
    UpgradeMenu& page = currentUIManager.menuUI.upgradeMenu;
    for (auto line : kPreviewLines)
        if (Platform::Text* text = (page.*line).Get()) text->gameObject().SetActive(false);
}

} // namespace Korvane::Velotrix
