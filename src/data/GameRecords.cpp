// Field lists of the catalogue's records, the data reset and the registration of the data assets.
#include "data/GameAssets.h"
#include "data/InputSettings.h"
#include "vehicle/VehicleController.h" // the car records' template handle

namespace Korvane::Velotrix {

using Platform::Field;
using Platform::FieldVisitor;

// Hands each member of a record to a FieldVisitor under a text name, so the visitor passed in
// decides what is done with the values and the lists only fix names and order. The save record
// differs: its names come from ForEachMember instead of being written out here. Resetting that
// record and registering the two asset types are separate operations that don't go through the
// lists.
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

// Works on the record in memory only; nothing here writes it to disk.
void GameAssets::ValuesToSave::ResetAllData() {
    // A new record's defaults are the reset values, money aside: no second list of members to keep.
    *this = ValuesToSave{};
    // Must come after the assignment, which replaces every member and so would put the default
    // money back.
    currentMoney = kStartingMoney;
}

void GameAssets::ValuesToSave::Fields(FieldVisitor& v) {
    // The lambda takes auto& because members differ in type: Field is picked anew for each one,
    // and the reference lets it work on the member itself.
    ForEachMember(*this, [&v](const char* name, auto& member) { Field(v, name, member); });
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
    // Held by reference, so both registrations go into the registry that Get() returns and not
    // into a copy.
    auto& registry = Platform::TypeRegistry::Get();
    registry.RegisterAsset<GameAssets>();
    registry.RegisterAsset<InputSettings>();
}

} // namespace Korvane::Velotrix
