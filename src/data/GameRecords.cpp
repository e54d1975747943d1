// Field lists of the catalogue's records, the data reset and the registration of the data assets.
#include "data/GameAssets.h"
#include "data/InputSettings.h"
#include "vehicle/VehicleController.h" // the car records' template handle

namespace Korvane::Velotrix {

using Platform::Field;
using Platform::FieldVisitor;

void GameHelper::UpgradeParameter::Fields(FieldVisitor& v) {
    Field(v, "price", price);
    Field(v, "level", level);
    Field(v, "addSpeedValue", addSpeedValue);
    Field(v, "addAccelerationValue", addAccelerationValue);
    Field(v, "addPowerValue", addPowerValue);
    Field(v, "addNitroValue", addNitroValue);
    Field(v, "addMassValue", addMassValue);
}

void GameHelper::AllUpgradeParameters::Fields(FieldVisitor& v) {
    Field(v, "engineUpgrades", engineUpgrades);
    Field(v, "turboUpgrades", turboUpgrades);
    Field(v, "transmissionUpgrades", transmissionUpgrades);
    Field(v, "nitroUpgrades", nitroUpgrades);
    Field(v, "weightUpgrades", weightUpgrades);
}

void GameHelper::Car::Fields(FieldVisitor& v) {
    Field(v, "vehicleController", vehicleController);
    Field(v, "price", price);
    Field(v, "level", level);
    Field(v, "name", name);
    Field(v, "avatar", avatar);
}

void GameHelper::ScoreAndMoneyValues::Fields(FieldVisitor& v) {
    Field(v, "winRace", winRace);
    Field(v, "loseRace", loseRace);
    Field(v, "perfectStart", perfectStart);
    Field(v, "goodStart", goodStart);
    Field(v, "perfectShift", perfectShift);
    Field(v, "distanceBonus", distanceBonus);
}

void GameAssets::ValuesToSave::ResetAllData() {
    currentScore = 0;
    currentMoney = 1000;
    currentLevel = 0;
    selectedCar = -1;
    currentOpponent = 0;
    nickname = "Nickname";
    purchasedCars.clear();
    installedUpgrades.Clear();
}

void GameAssets::ValuesToSave::Fields(FieldVisitor& v) {
    Field(v, "currentScore", currentScore);
    Field(v, "currentMoney", currentMoney);
    Field(v, "currentLevel", currentLevel);
    Field(v, "selectedCar", selectedCar);
    Field(v, "currentOpponent", currentOpponent);
    Field(v, "nickname", nickname);
    Field(v, "purchasedCars", purchasedCars);
    Field(v, "installedUpgrades", installedUpgrades);
}

void GameAssets::Fields(FieldVisitor& v) {
    Field(v, "carsList", carsList);
    Field(v, "opponentCarsList", opponentCarsList);
    Field(v, "avatarsList", avatarsList);
    Field(v, "scoreValues", scoreValues);
    Field(v, "moneyValues", moneyValues);
    Field(v, "levels", levels);
    Field(v, "selectedAvatar", selectedAvatar);
    Field(v, "randomOpponents", randomOpponents);
    Field(v, "valuesToSave", valuesToSave);
}

void InputHelper::InitializeKeyboardAndMouseButtons(const InputSettings&) {}
void InputHelper::InitializeGamepadButtons(const InputSettings&) {}

void RegisterDataTypes() {
    auto& registry = Platform::TypeRegistry::Get();
    registry.RegisterAsset<GameAssets>();
    registry.RegisterAsset<InputSettings>();
}

} // namespace Korvane::Velotrix
