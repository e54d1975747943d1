// MenuManager: the car shop. Shows one car of the authored list at the spawn point, steps through the
// list, and buys or selects the car on show.
#include "garage/MenuManager.h"

#include "data/SpeedUnits.h"
#include "garage/GarageTexts.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "vehicle/VehicleController.h"

#include <algorithm>

namespace Korvane::Velotrix {

namespace {
// Puts one car on the garage floor and fills the shop page around it. ChangeCar works out a
// wrapped list index, LoadCar replaces the object at the spawn point and writes its figures, and
// UpdateCarMenu turns the button into buy or select. BuyCar runs on into SelectCar, which
// refreshes the page again. They share _currentCarInMenuIndex, which indexes cars and is stored as
// selectedCar when a car is chosen.
bool Owns(const ValuesToSave& record, const std::string& carId) {
    return std::find(record.purchasedCars.begin(), record.purchasedCars.end(), carId) != record.purchasedCars.end();
}

void SetText(const Platform::Ref<Platform::Text>& label, const std::string& text) {
    if (label) label->text = text;
}
} // namespace

void MenuManager::LoadCar(int index) {
    if (cars.empty() || index < 0 || index >= static_cast<int>(cars.size())) return;
    VehicleController* carTemplate = cars[size_t(index)].vehicleController.Get();
    // The index already on show is refused too, so a caller that needs a fresh load sets
    // _currentCarInMenuIndex to -1 first. Nothing has been changed before this point.
    if (!carTemplate || index == _currentCarInMenuIndex || !carSpawnPoint || !gameAssets) return;
    auto& engine = Platform::Engine::Get();

    _currentCarInMenuIndex = index;
    if (currentCarInMenu) engine.Destroy(currentCarInMenu.Get());
    currentCarInMenu.Reset();

    // The car stands on whatever floor lies under the spawn point.
    const Platform::Transform& spot = carSpawnPoint->transform;
    // Stays at the spawn point when the ray finds no floor; on a hit the car stands 0.01 above it.
    glm::vec3 position = spot.Position();
    if (const auto hit = Platform::Physics::RaycastDown(engine.ActiveScene(), position))
        position = hit->point + glm::vec3(0.0f, 0.01f, 0.0f);

    const Platform::GameObject& original = carTemplate->gameObject();
    Platform::GameObject* copy = engine.Instantiate(original);
    // The name is the car's title on the page, so the copy must carry the original's exactly.
    copy->name = original.name;
    copy->transform.SetPosition(position);
    copy->transform.SetRotation(spot.Rotation());
    currentCarInMenu = copy;

    VehicleController* car = copy->GetComponent<VehicleController>();
    if (!car) return;
    // A showroom car: no name or avatar over it; it sees the garage and stays idle.
    if (car->avatarPlaceholder) car->avatarPlaceholder->gameObject().SetActive(false);
    if (car->nicknamePlaceholder) car->nicknamePlaceholder->gameObject().SetActive(false);

    UIManager* ui = currentUIManager.Get();
    SelectCarMenu* shop = ui ? &ui->menuUI.selectCarMenu : nullptr;
    if (shop) SetText(shop->nameText, copy->name);

    // Both calls come before carInfo is read for the labels, and they run even without a UI
    // because they work on the car itself.
    GameHelper::LoadCarParameters(*car, *gameAssets, upgradeParameters, upgradesType);
    GameHelper::CheckCarParameters(*car);

    if (!shop) return;
    const CarHelper::CarInfo& info = car->carInfo;
    // In mph only the number changes: the label has always shown the bare number.
    const int32_t maxSpeed =
        SpeedUnits::Mph() ? SpeedUnits::Whole(static_cast<float>(info.MaxSpeed), true) : info.MaxSpeed;
    SetText(shop->maxSpeedText, "Max Speed: " + std::to_string(maxSpeed));
    SetText(shop->accelerationText, "Acceleration: " + std::to_string(info.Acceleration));
    SetText(shop->powerText, "Power: " + std::to_string(info.Power));
    SetText(shop->nitroTimeText, "Nitro Time: " + std::to_string(info.nitroTime));
    SetText(shop->massText, "Mass: " + std::to_string(info.Mass));
}

void MenuManager::ChangeCar(const std::string& type) {
    const int n = static_cast<int>(cars.size());
    const int i = _currentCarInMenuIndex;
    int next = 0;
    // Wraps at both ends: with 4 cars, "+" from 3 gives 0 and "-" from 0 gives 3. With no cars the
    // result is an index LoadCar rejects.
    if (type == "+")
        next = i + 1 > n - 1 ? 0 : i + 1;
    else
        next = i - 1 < 0 ? n - 1 : i - 1;
    LoadCar(next);
    UpdateCarMenu();
}

void MenuManager::UpdateCarMenu() {
    VehicleController* car = CarOnShow();
    UIManager* ui = currentUIManager.Get();
    if (!car || !ui || !gameAssets || _currentCarInMenuIndex < 0) return;
    SelectCarMenu& shop = ui->menuUI.selectCarMenu;
    const ValuesToSave& record = gameAssets->valuesToSave;
    Platform::Button* button = shop.selectCarButton.Get();

    if (Owns(record, car->carId)) {
        const bool selected = record.selectedCar == _currentCarInMenuIndex;
        SetText(shop.carStatus, "Purchased");
        if (button) button->interactable = !selected;
        SetText(shop.selectButtonText, selected ? "Selected" : "Select");
        if (button) {
            // The handler is replaced because this runs again for each car; a BuyCar left from an
            // earlier car would fire together with SelectCar.
            button->onClick.RemoveAllListeners();
            button->onClick.AddListener([this] { SelectCar(); });
        }
        return;
    }
    const GameHelper::Car& entry = cars[size_t(_currentCarInMenuIndex)];
    // The stored level counts from 0 and the required one from 1: a stored 0 meets required level
    // 1.
    const int playerLevel = record.currentLevel + 1;
    SetText(shop.selectButtonText, "Buy");
    if (button) {
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([this] { BuyCar(); });
    }
    SetText(shop.carStatus, RequirementText(entry.level, playerLevel, entry.price, record.currentMoney));
    if (button) button->interactable = record.currentMoney >= entry.price && playerLevel >= entry.level;
}

void MenuManager::BuyCar() {
    VehicleController* car = CarOnShow();
    if (!car || !gameAssets || _currentCarInMenuIndex < 0) return;
    ValuesToSave& record = gameAssets->valuesToSave;
    record.currentMoney =
        GameHelper::AddSaturated(record.currentMoney, -int64_t(cars[size_t(_currentCarInMenuIndex)].price));
    // Must precede SelectCar, whose UpdateCarMenu looks the id up and would otherwise still offer
    // the car for sale.
    record.purchasedCars.push_back(car->carId);
    carPurchaseEvent.Invoke();
    SelectCar();
    Save();
}

void MenuManager::SelectCar() {
    if (!gameAssets) return;
    // The selection is a list position while ownership goes by carId, so reordering cars changes
    // which car is selected but not which are owned.
    gameAssets->valuesToSave.selectedCar = _currentCarInMenuIndex;
    carSelectEvent.Invoke();
    UpdateCarMenu();
    Save();
}

} // namespace Korvane::Velotrix
