// GameHelper's operations on a car component: the installed upgrade stages applied to its parameters
// (garage), the parameters stored and read back under the car's keys (garage and race), the clamp.
#include "vehicle/VehicleController.h"

#include "data/GameAssets.h"
#include "platform/Engine.h"
#include "platform/Log.h"

#include <algorithm>
#include <limits>

namespace Korvane::Velotrix {

namespace {

using Platform::Log;

// Caps a list's length before it is narrowed to a signed 32-bit stage number.
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

using SaveKey = GameHelper::SaveKey;

// The five parameters of a record with the keys they are stored under, in read/write order.
struct ParameterSlot {
    // Names the key through KeyOf together with the car's id, so each car has its own five
    // entries.
    SaveKey key;
    // A pointer to member, so one loop can read, write or clamp the same field on whichever record
    // it is given.
    int32_t CarHelper::CarInfo::*field;
};
// The order is shared with the amounts array in AddParameters, which pairs the two by index.
// Reordering one without the other would add, say, a power amount to the nitro time.
constexpr ParameterSlot kParameterSlots[5] = {
    {SaveKey::Speed, &CarHelper::CarInfo::MaxSpeed}, {SaveKey::Acceleration, &CarHelper::CarInfo::Acceleration},
    {SaveKey::Power, &CarHelper::CarInfo::Power},    {SaveKey::Nitro, &CarHelper::CarInfo::nitroTime},
    {SaveKey::Mass, &CarHelper::CarInfo::Mass},
};

// Reads the five parameter keys of carId into info; a missing key leaves its field as it is.
void ReadParameters(const UpgradesDictionary& map, const std::string& carId, CarHelper::CarInfo& info) {
    for (const ParameterSlot& slot : kParameterSlots) {
        const std::string key = GameHelper::KeyOf(carId, slot.key);
        // Find gives null for an absent key, so a stored 0 still counts as a value and overwrites
        // the field.
        if (const int32_t* value = map.Find(key)) {
            info.*slot.field = *value;
        } else {
            Log::Warning("Car parameter key \"" + key + "\" is missing from the save record; keeping " +
                         std::to_string(info.*slot.field));
        }
    }
}

// Returns null, after a warning, both when no engine is running and when the catalogue does not
// load. Callers then leave the car's record as it was.
GameAssets* SharedCatalogue() {
    Platform::Engine* engine = Platform::Engine::TryGet();
    GameAssets* catalogue = engine ? engine->resources().Load<GameAssets>("GameAssets").get() : nullptr;
    if (!catalogue) Log::Warning("Car parameters not loaded: the catalogue \"GameAssets\" is not available");
    return catalogue;
}

} // namespace

// Each of the five lists has its own stage key but changes the same carInfo. The amounts go on top
// of what the record already holds, so a second call on the same record applies every installed
// stage again.
void GameHelper::LoadCarParameters(VehicleController& vehicleController, const GameAssets& gameData,
                                   const AllUpgradeParameters& upgradesParameters, UpgradesType upgradesType) {
    AddParameters(kEngineStage, vehicleController, gameData, upgradesParameters.engineUpgrades, upgradesType);
    AddParameters(kTurboStage, vehicleController, gameData, upgradesParameters.turboUpgrades, upgradesType);
    AddParameters(kTransmissionStage, vehicleController, gameData, upgradesParameters.transmissionUpgrades,
                  upgradesType);
    AddParameters(kNitroStage, vehicleController, gameData, upgradesParameters.nitroUpgrades, upgradesType);
    AddParameters(kWeightStage, vehicleController, gameData, upgradesParameters.weightUpgrades, upgradesType);
}

// The stored stage is the zero-based index of the highest one installed, with -1 for none. Stages
// are cumulative: a stored 2 applies entries 0, 1 and 2.
void GameHelper::AddParameters(std::string_view type, VehicleController& vehicleController, const GameAssets& gameData,
                               const std::vector<UpgradeParameter>& upgradesParameters, UpgradesType upgradeType) {
    const std::string key = KeyOf(vehicleController.carId, type);
    int32_t stage = -1;
    if (const int32_t* found = gameData.valuesToSave.installedUpgrades.Find(key)) {
        stage = *found;
    } else {
        Log::Warning("Upgrade key \"" + key + "\" is missing from the save record; counting no stage installed");
    }
    // An empty list gives -1, so the loop below never runs. With four entries this is 3, and a
    // stored 7 is cut back to 3 instead of indexing past the end.
    const int32_t last = static_cast<int32_t>(std::min<size_t>(upgradesParameters.size(), kIntMax)) - 1;
    // -1 is the regular "none installed" value and passes silently; anything lower is reported and
    // treated the same way.
    if (stage < -1) {
        Log::Warning("Upgrade key \"" + key + "\" holds " + std::to_string(stage) + "; counting no stage installed");
        stage = -1;
    } else if (stage > last) {
        Log::Warning("Upgrade key \"" + key + "\" holds stage " + std::to_string(stage) + " but the list has " +
                     std::to_string(last + 1) + " stages; counting the last stage");
        stage = last;
    }
    CarHelper::CarInfo& info = vehicleController.carInfo;
    for (int32_t i = 0; i <= stage; ++i) {
        const UpgradeParameter& p = upgradesParameters[size_t(i)];
        // Same order as kParameterSlots: speed, acceleration, power, nitro, mass. One stage may
        // change any of the five, whichever list it comes from.
        const int32_t amounts[5] = {p.addSpeedValue, p.addAccelerationValue, p.addPowerValue, p.addNitroValue,
                                    p.addMassValue};
        for (size_t k = 0; k < 5; ++k) {
            int32_t& field = info.*kParameterSlots[k].field;
            if (upgradeType == UpgradesType::AddValue)
                field = GameHelper::AddSaturated(field, amounts[k]); // an absurd stage cannot turn a mass negative
            else
                AddPercent(field, amounts[k]);
        }
    }
}

// Raises zero and negative parameters to 1, so 0 and -30 both become 1 while positive values stay.
// The load and save functions here do not call it, so a caller that needs positive values has to
// run it itself.
void GameHelper::CheckCarParameters(VehicleController& vehicleController) {
    for (const ParameterSlot& slot : kParameterSlots) {
        int32_t& field = vehicleController.carInfo.*slot.field;
        if (field <= 0) field = 1;
    }
}

// Stores the fields exactly as they stand, under the keys ReadParameters looks up. They go into
// the same map as the installed stages, so the parameter and stage keys must stay distinct.
void GameHelper::SaveCarParameters(GameAssets& gameData, const VehicleController& vehicleController) {
    UpgradesDictionary& map = gameData.valuesToSave.installedUpgrades;
    for (const ParameterSlot& slot : kParameterSlots) {
        map.Set(KeyOf(vehicleController.carId, slot.key), vehicleController.carInfo.*slot.field);
    }
}

// For callers without a catalogue at hand; if none can be had, carInfo keeps its current values.
void GameHelper::LoadCarParameters(VehicleController& vehicleController) {
    if (const GameAssets* catalogue = SharedCatalogue()) LoadCarParameters(vehicleController, *catalogue);
}

// Replaces the fields with the stored totals instead of adding to them, so unlike the upgrade
// overload it can be repeated without the numbers growing.
void GameHelper::LoadCarParameters(VehicleController& vehicleController, const GameAssets& gameData) {
    ReadParameters(gameData.valuesToSave.installedUpgrades, vehicleController.carId, vehicleController.carInfo);
}

// The opponent is given the parameters stored for the player's car, so both start from the same
// saved numbers.
void GameHelper::LoadOpponentCarParameters(VehicleController& opponentVehicleController,
                                           const VehicleController& playerVehicleController) {
    if (const GameAssets* catalogue = SharedCatalogue()) {
        LoadOpponentCarParameters(opponentVehicleController, playerVehicleController, *catalogue);
    }
}

void GameHelper::LoadOpponentCarParameters(VehicleController& opponentVehicleController,
                                           const VehicleController& playerVehicleController,
                                           const GameAssets& gameData) {
    // The key comes from the player's carId and the target is the opponent's record; the
    // opponent's own carId plays no part. A missing key leaves that one field of the opponent
    // unchanged.
    ReadParameters(gameData.valuesToSave.installedUpgrades, playerVehicleController.carId,
                   opponentVehicleController.carInfo);
}

} // namespace Korvane::Velotrix
