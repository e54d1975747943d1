// MenuManager: the profile page (nickname, avatar, level progress), the avatar buttons and the full
// data reset, which happens only once a copy of a save file that still holds progress is kept.
#include "garage/MenuManager.h"
#include "garage/RecordsBoard.h"

#include "data/SaveKeeper.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "vehicle/VehicleController.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace Korvane::Velotrix {

namespace {
// A score threshold in the general numeric format: integral values without a decimal point.
std::string General(float value) {
    // Seven significant digits are kept: 2500.0 gives "2500" and 0.5 gives "0.5". From ten million
    // up the text switches to exponent form, so 10000000 gives "1e+07". Even the longest such text
    // fits easily in 32 characters.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(value));
    return buffer;
}

} // namespace

// Clears the record in memory, takes the car off show, then writes the file in one go at the end.
// Until that last step the file on disk still holds the old progress. A failed copy leaves before
// anything has changed.
void MenuManager::ResetAllData() {
    if (!gameAssets) return;
    // No copy, no reset: what the player earned is never written over without one.
    std::string why;
    std::filesystem::path kept;
    if (!gameAssets->Keeper().KeepCopyBeforeReset(&why, &kept)) {
        gameAssets->Keeper().SayOnScreen("Progress was not reset: no copy of it could be kept (" + why + ")");
        return;
    }
    // Success with an empty path means that no copy was made, so this flag separates a reset that
    // left a copy behind from one that did not.
    keptCopyOnReset_ = !kept.empty();
    ValuesToSave& record = gameAssets->valuesToSave;
    record.ResetAllData();
    ManageValues();
    // Listeners run with the record already cleared but not yet written, so what they change in it
    // still reaches the file through the save below.
    resetAllDataEvent.Invoke();
    // The index goes back to -1, no car, together with the object itself; leaving the old index
    // would name a car that is no longer there.
    _currentCarInMenuIndex = -1;
    if (currentCarInMenu) Platform::Engine::Get().Destroy(currentCarInMenu.Get());
    currentCarInMenu.Reset();
    for (const GameHelper::Car& car : cars) {
        const VehicleController* carTemplate = car.vehicleController.Get();
        if (!carTemplate) continue;
        // Each car starts with one entry per stage kind at -1, which means no stage installed. A 0
        // here would count as the first stage already bought, because the stored number is a
        // position in the stage list.
        for (const char* suffix : GameHelper::kStageSuffixes)
            record.installedUpgrades.Add(carTemplate->carId + suffix, -1);
    }
    Save();
    Platform::Log::Line("All player's data and purchases have been reset.");
}

// An empty name keeps the stored nickname and writes nothing; any other text is taken as it is and
// saved at once.
void MenuManager::SetName(const std::string& name) {
    if (!gameAssets) return;
    if (name.empty()) {
        Platform::Log::Line("Player name is empty");
        return;
    }
    gameAssets->valuesToSave.nickname = name;
    Save();
}

// Makes one button per picture by copying the page's placeholder, so the placeholder has to exist
// until the loop is done. Without a scroll area the copies are made with a null parent.
void MenuManager::BuildAvatarButtons() {
    UIManager* ui = currentUIManager.Get();
    if (!ui) return;
    AvatarsMenu& page = ui->menuUI.avatarsMenu;
    Platform::RawImage* placeholder = page.avatarPlaceholder.Get();
    if (!placeholder) return;
    auto& engine = Platform::Engine::Get();
    Platform::GameObject* content = nullptr;
    if (page.scrollRect && page.scrollRect->content) content = &page.scrollRect->content->gameObject();
    for (size_t i = 0; i < defaultAvatars.size(); ++i) {
        if (!defaultAvatars[i]) continue;
        Platform::GameObject* copy = engine.Instantiate(placeholder->gameObject(), content);
        copy->name = placeholder->gameObject().name + " " + std::to_string(i);
        Platform::Button* button = copy->GetComponent<Platform::Button>();
        // The placeholder need not carry a button of its own; a copy without one gets it here,
        // since the click handler below needs it.
        if (!button) button = copy->AddComponent<Platform::Button>();
        allDefaultAvatars.emplace_back(button);
        copy->SetActive(true);
        if (auto* image = copy->GetComponent<Platform::RawImage>()) image->texture = defaultAvatars[i];
        // The handler runs long after the loop has ended, so it captures its own copy of the
        // number and not the loop variable.
        const int index = static_cast<int>(i);
        button->onClick.AddListener([this, index] { SetAvatar(index); });
    }
    // The template itself shows no picture and takes no place among the buttons.
    engine.Destroy(placeholder);
    placeholder->gameObject().SetActive(false);
}

// Moves the mark from the previous button to the chosen one. The chosen button is the one that
// cannot be pressed, so the previous one is enabled first; choosing the same avatar again enables
// and then disables the same button.
void MenuManager::SetAvatar(int index) {
    if (!gameAssets || allDefaultAvatars.empty() || index < 0 || index >= static_cast<int>(allDefaultAvatars.size()))
        return;
    const int previous = gameAssets->selectedAvatar;
    if (previous >= 0 && previous < static_cast<int>(allDefaultAvatars.size()) && allDefaultAvatars[size_t(previous)])
        allDefaultAvatars[size_t(previous)]->interactable = true;
    gameAssets->selectedAvatar = index;
    // The choice goes to the preferences and not to the save record, so no save follows. It is
    // stored before the button is looked at and is kept even when that button no longer exists.
    Platform::Engine::Get().prefs().SetInt(kSelectedAvatarKey, index);
    Platform::Button* chosen = allDefaultAvatars[size_t(index)].Get();
    if (!chosen) return;
    chosen->interactable = false;
    UIManager* ui = currentUIManager.Get();
    if (ui && ui->menuUI.avatarsMenu.avatarSelectionIndicator) {
        Platform::GameObject& marker = ui->menuUI.avatarsMenu.avatarSelectionIndicator->gameObject();
        marker.SetParent(&chosen->gameObject());
        // The marker's position is relative to its parent, so it is zeroed after the move to sit
        // at the new button's origin.
        marker.transform.SetLocalPosition(glm::vec3(0.0f));
    }
}

void MenuManager::UpdateStanding() {
    UIManager* ui = currentUIManager.Get();
    if (!gameAssets || !ui || !ui->menuUI.mainMenu.standing) return;
    // The level is worked out before the line is built, because the text below reads it from the
    // same record. It is stored from zero: money 500 and level 0 show as "$500" and "Level 1".
    GameHelper::CalculateLevel(*gameAssets);
    const ValuesToSave& record = gameAssets->valuesToSave;
    ui->menuUI.mainMenu.standing->text = record.nickname + "  |  $" + std::to_string(record.currentMoney) +
                                         "  |  Level " + std::to_string(record.currentLevel + 1);
}

// Gives null when the UI root, the profile page or the board below it is absent, so callers test
// the result before using it.
RecordsBoard* MenuManager::Records() const {
    const UIManager* ui = currentUIManager.Get();
    const Platform::GameObject* page = ui ? ui->menuUI.profileMenu.mainObject.Get() : nullptr;
    return page ? page->GetComponentInChildren<RecordsBoard>(true) : nullptr;
}

// Refreshes the values and the level first and fills the page afterwards. Each widget is optional
// and is tested on its own, so a page with fewer widgets still gets the rest.
void MenuManager::UpdateProfileMenu() {
    if (!gameAssets) return;
    ManageValues();
    GameHelper::CalculateLevel(*gameAssets);
    const ValuesToSave& record = gameAssets->valuesToSave;
    UIManager* ui = currentUIManager.Get();
    if (!ui) return;
    ProfileMenu& page = ui->menuUI.profileMenu;
    const int avatar = gameAssets->selectedAvatar;
    if (page.changeAvatar && avatar >= 0 && avatar < static_cast<int>(defaultAvatars.size()) &&
        defaultAvatars[size_t(avatar)]) {
        Platform::GameObject& button = page.changeAvatar->gameObject();
        // The button may show its picture through either of two components; the raw image is
        // preferred and the sprite is set when there is none.
        if (auto* raw = button.GetComponent<Platform::RawImage>())
            raw->texture = defaultAvatars[size_t(avatar)];
        else if (auto* image = button.GetComponent<Platform::Image>())
            image->sprite = defaultAvatars[size_t(avatar)];
    }
    if (RecordsBoard* board = Records()) board->Refresh();
    if (page.currentMoney) page.currentMoney->text = std::to_string(record.currentMoney);
    if (page.currentScore) page.currentScore->text = std::to_string(record.currentScore);
    const int n = static_cast<int>(levels.size());
    const int c = record.currentLevel;
    // With no levels, or a level outside the list, the money and score are already shown but the
    // bar and both level labels keep what they had.
    if (n == 0 || c < 0 || c >= n) return;
    const glm::vec2 limits = levels[size_t(c)].limits;
    if (page.currentLevelFill) {
        const float span = limits.y - limits.x;
        // The bar shows the way through the current level: with limits 1000 to 3000 and a score of
        // 1500 it is 500 / 2000 = 0.25. The last level shows a full bar, and so does a level whose
        // limits are equal, which would otherwise divide by zero.
        page.currentLevelFill->fillAmount =
            c == n - 1 ? 1.0f : (span != 0.0f ? (static_cast<float>(record.currentScore) - limits.x) / span : 1.0f);
    }
    if (page.currentLevel) page.currentLevel->text = "lvl " + std::to_string(c + 1) + "\n(" + General(limits.x) + ")";
    // The next level's threshold is the upper limit of the current one. With five levels, index 3
    // shows "lvl 5", while index 4 has nothing after it and clears the label.
    if (page.nextLevel)
        page.nextLevel->text = n < c + 2 ? "" : "lvl " + std::to_string(c + 2) + "\n(" + General(limits.y) + ")";
}

} // namespace Korvane::Velotrix
