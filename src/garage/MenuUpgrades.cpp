// MenuManager: the upgrade shop. Five kinds of stages, bought in order for the car on show, with a
// preview line per parameter (written and shown by the UIHelper preview operations).
#include "garage/MenuManager.h"

#include "garage/GarageTexts.h"
#include "platform/Engine.h"
#include "vehicle/VehicleController.h"

#include <algorithm>

namespace Korvane::Velotrix {

namespace {
// Shows the next stage of one upgrade kind for the car on show and installs it on purchase.
// ChooseUpgrade and StepUpgradeKind set the current slot; UpdateUpgradeMenu turns the slot and the
// car into a record key and a stage list, and SetStage draws them. BuyUpgrade builds the same key
// for AddValues, which changes the record and the car and then redraws the page. The number stored
// under a key is the position of the last installed stage, with -1 for none. Both paths must build
// the key alike, or a purchase would not show.
struct UpgradeKind {
    const char* text;   // the kind's command text
    const char* title;  // the page title
    const char* suffix; // the stage key suffix
    // This and the button below are pointers to members: a row names a field without an object,
    // and the code applies it to the upgrade parameters or the page with the .* operator. One
    // table can then serve every kind without a switch.
    std::vector<GameHelper::UpgradeParameter> GameHelper::AllUpgradeParameters::*stages;
    Platform::Ref<Platform::Button> UpgradeMenu::*button;
};

// Must equal the number of rows below. A larger count would leave rows with null texts, which the
// comparison in ChooseUpgrade cannot take.
constexpr int kKinds = 5;
// The row's position is the slot number and also the order in which Left and Right step through
// the kinds: engine is 0, weight is 4.
const UpgradeKind kUpgradeKinds[kKinds] = {
    {"engine", "Engine", GameHelper::kEngineStage, &GameHelper::AllUpgradeParameters::engineUpgrades,
     &UpgradeMenu::engineButton},
    {"turbo", "Turbo", GameHelper::kTurboStage, &GameHelper::AllUpgradeParameters::turboUpgrades,
     &UpgradeMenu::turboButton},
    {"transmission", "Transmission", GameHelper::kTransmissionStage,
     &GameHelper::AllUpgradeParameters::transmissionUpgrades, &UpgradeMenu::transmissionButton},
    {"nitro", "Nitro", GameHelper::kNitroStage, &GameHelper::AllUpgradeParameters::nitroUpgrades,
     &UpgradeMenu::nitroButton},
    {"weight", "Weight", GameHelper::kWeightStage, &GameHelper::AllUpgradeParameters::weightUpgrades,
     &UpgradeMenu::weightButton},
};

void SetText(const Platform::Ref<Platform::Text>& label, const std::string& text) {
    if (label) label->text = text;
}
} // namespace

// A text that matches no row leaves the slot unchanged and every kind's button enabled. The slot
// is set even without a UI root, as the buttons are optional here.
void MenuManager::ChooseUpgrade(const std::string& type, bool showMenu) {
    UIManager* ui = currentUIManager.Get();
    // All buttons are enabled before one is disabled, so the mark of the earlier choice cannot
    // remain.
    for (int slot = 0; slot < kKinds; ++slot) {
        Platform::Button* button = ui ? (ui->menuUI.upgradeMenu.*kUpgradeKinds[slot].button).Get() : nullptr;
        if (button) button->interactable = true;
    }
    for (int slot = 0; slot < kKinds; ++slot) {
        if (type != kUpgradeKinds[slot].text) continue;
        Platform::Button* button = ui ? (ui->menuUI.upgradeMenu.*kUpgradeKinds[slot].button).Get() : nullptr;
        if (button) button->interactable = false; // the disabled button marks the chosen kind
        _currentUpgradeSlot = slot;
    }
    if (showMenu) UpdateUpgradeMenu();
}

void MenuManager::StepUpgradeKind(int direction) {
    // The remainder of a negative number is negative in C++, hence the second step: from slot 0
    // with -1 it is -1, then 4, the last kind. From slot 4 with +1 it is 5, which wraps to 0.
    const int slot = ((_currentUpgradeSlot + direction) % kKinds + kKinds) % kKinds;
    ChooseUpgrade(kUpgradeKinds[slot].text, true);
}

// The figures come from the car on show and not from the record, so they include stages already
// applied to it. Without a car or a UI root the page stays as it was.
void MenuManager::UpdateUpgradeMenu() {
    VehicleController* car = CarOnShow();
    UIManager* ui = currentUIManager.Get();
    if (!car || !ui) return;
    UpgradeMenu& page = ui->menuUI.upgradeMenu;
    const CarHelper::CarInfo& info = car->carInfo;
    SetText(page.maxSpeedText, "Max Speed: " + std::to_string(info.MaxSpeed));
    SetText(page.accelerationText, "Acceleration: " + std::to_string(info.Acceleration));
    SetText(page.powerText, "Power: " + std::to_string(info.Power));
    SetText(page.nitroTimeText, "Nitro Time: " + std::to_string(info.nitroTime));
    SetText(page.massText, "Mass: " + std::to_string(info.Mass));
    if (_currentUpgradeSlot < 0 || _currentUpgradeSlot >= kKinds) return;
    const UpgradeKind& kind = kUpgradeKinds[_currentUpgradeSlot];
    SetStage(kind.title, car->carId + kind.suffix, &(upgradeParameters.*kind.stages));
}

// Has three outcomes: no stages exist, a further stage can be bought, or all are installed. The
// second returns early; the other two share the ending that locks the buy button and hides the
// previews.
void MenuManager::SetStage(const std::string& name, const std::string& key,
                           const std::vector<GameHelper::UpgradeParameter>* parameters) {
    UIManager* ui = currentUIManager.Get();
    VehicleController* car = CarOnShow();
    if (!ui || !car || !gameAssets) return;
    UpgradeMenu& page = ui->menuUI.upgradeMenu;
    ValuesToSave& record = gameAssets->valuesToSave;
    const int n = parameters ? static_cast<int>(parameters->size()) : 0;
    const int playerLevel = record.currentLevel + 1;
    const int money = record.currentMoney;

    if (n == 0) {
        SetText(page.nameText, "No upgrades available");
        if (page.priceAndLevelText) page.priceAndLevelText->gameObject().SetActive(false);
    } else {
        // A car and kind seen for the first time are stored as -1 at once, so the lookup below
        // finds an entry meaning no stage.
        if (!record.installedUpgrades.ContainsKey(key)) {
            record.installedUpgrades.Add(key, -1);
            Save();
        }
        // A stored value below -1 (a hand-edited file) counts as no stage installed.
        const int s = std::max(-1, record.installedUpgrades[key]);
        // With three stages, a stored -1 previews position 0 as "Stage 1 | 3" and a stored 1
        // previews position 2 as "Stage 3 | 3". A stored 2 has nothing after it and goes on to the
        // text for a full set.
        if (s < n - 1) {
            const GameHelper::UpgradeParameter& next = (*parameters)[size_t(s + 1)];
            UIHelper::SetUpgradeValues(*ui, next, car->carInfo, upgradesType);
            // The label may have been hidden by a kind without stages, so it is shown again before
            // it gets its text.
            if (page.priceAndLevelText) UIHelper::EnableAllParents(&page.priceAndLevelText->gameObject());
            SetText(page.nameText, name + " - Stage " + std::to_string(s + 2) + " | " + std::to_string(n));
            SetText(page.priceAndLevelText, RequirementText(next.level, playerLevel, next.price, money));
            // Money and level are both tested here, and the purchase itself relies on this gate.
            // Having exactly the price or the level is enough.
            if (page.buyButton) page.buyButton->interactable = money >= next.price && playerLevel >= next.level;
            ShowDyno(key, s + 1);
            return;
        }
        // Every stage installed (a stored stage past a shortened list counts as all of them).
        SetText(page.nameText, name + " - Stage " + std::to_string(std::min(s, n - 1) + 1) + " | " + std::to_string(n));
        if (page.priceAndLevelText) UIHelper::EnableAllParents(&page.priceAndLevelText->gameObject());
        SetText(page.priceAndLevelText, "All stages are installed");
    }
    if (page.buyButton) page.buyButton->interactable = false;
    UIHelper::DisableAllAdditionalTexts(*ui);
    HideDyno();
}

// The event goes out before the purchase, so its listeners see the stage and the money as they
// were.
void MenuManager::BuyUpgrade() {
    upgradeInstallEvent.Invoke();
    if (_currentUpgradeSlot < 0 || _currentUpgradeSlot >= kKinds) return;
    VehicleController* car = CarOnShow();
    if (!car) return;
    const UpgradeKind& kind = kUpgradeKinds[_currentUpgradeSlot];
    AddValues(car->carId + kind.suffix, upgradeParameters.*kind.stages);
}

void MenuManager::AddValues(const std::string& key, const std::vector<GameHelper::UpgradeParameter>& parameters) {
    VehicleController* car = CarOnShow();
    if (!car || !gameAssets) return;
    ValuesToSave& record = gameAssets->valuesToSave;
    // The next stage is one past the stored position: -1 gives 0, the first stage. Values below -1
    // are raised first, as in SetStage, so that the stage bought is the one previewed.
    const int i = std::max(-1, record.installedUpgrades[key]) + 1;
    // The buy button is only offered while a further stage exists; a stray call installs nothing.
    if (i < 0 || i >= static_cast<int>(parameters.size())) return;
    record.installedUpgrades[key] = i;
    const GameHelper::UpgradeParameter& stage = parameters[size_t(i)];
    CarHelper::CarInfo& info = car->carInfo;
    // The same stage numbers are read in two ways. Here they are plain amounts, so 10 turns a
    // power of 200 into 210; in the other branch they are passed on as percentages.
    if (upgradesType == GameHelper::UpgradesType::AddValue) {
        info.MaxSpeed += stage.addSpeedValue;
        info.Acceleration += stage.addAccelerationValue;
        info.Power += stage.addPowerValue;
        info.nitroTime += stage.addNitroValue;
        info.Mass += stage.addMassValue;
    } else {
        GameHelper::AddPercent(info.MaxSpeed, stage.addSpeedValue);
        GameHelper::AddPercent(info.Acceleration, stage.addAccelerationValue);
        GameHelper::AddPercent(info.Power, stage.addPowerValue);
        GameHelper::AddPercent(info.nitroTime, stage.addNitroValue);
        GameHelper::AddPercent(info.Mass, stage.addMassValue);
    }
    // Runs once all five figures have changed, so the check sees the finished set and the page
    // below shows its outcome.
    GameHelper::CheckCarParameters(*car);
    // The price is widened to 64 bits before it is negated, so the minus sign cannot overflow for
    // a 32-bit price.
    record.currentMoney = GameHelper::AddSaturated(record.currentMoney, -int64_t(stage.price));
    // Redrawn after the payment, so the button for the following stage is judged by the money that
    // is left. The save then writes the new stage and the lower balance together.
    UpdateUpgradeMenu();
    Save();
}

} // namespace Korvane::Velotrix
