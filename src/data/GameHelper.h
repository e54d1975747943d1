// GameHelper: the catalogue's plain records (cars, upgrade stages, reward tables, level bands, camera
// poses), the road and upgrade enumerations, the save record's key suffixes and the game's shared
// operations that need nothing above data/: the range test, the name correction, the level calculation
// and the percentage step of the upgrade arithmetic.
// GameHelper is a namespace so that its operations on higher layers are declared with them: the
// car-parameter operations in vehicle/VehicleController.h, SetAvatars in race/GameManager.h.
// Includes the engine's field and widget headers; the car component is only declared here (the
// catalogue's template handle names it), so data/ includes nothing above it.
// Used by the catalogue, the garage, the race controller and the race results.
#pragma once
#include "data/CarHelper.h"
#include "data/VelotrixEvent.h"
#include "platform/Fields.h"
#include "platform/Widgets.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Korvane::Velotrix {

class GameAssets;
class VehicleController; // the car component (vehicle/): data/ names it only in the template handle

namespace GameHelper {
// How the road is made: pieces added ahead of the leader, or placed by the designer.
enum class RoadType : int32_t { AutoGeneration = 0, SetManually = 1 };
// Whether a stage's values are percentages of the current parameters or amounts to add.
enum class UpgradesType : int32_t { AddPercent = 0, AddValue = 1 };

using VelotrixEvent = Korvane::Velotrix::VelotrixEvent;

// One level's score band: x where the level begins, y where the next one begins.
struct LevelParameters {
    glm::vec2 limits{0.0f, 0.0f};
    void Fields(Platform::FieldVisitor& v) { Platform::Field(v, "limits", limits); }
};

// One purchasable stage of one upgrade category.
struct UpgradeParameter {
    int32_t price = 500;
    int32_t level = 1; // lowest level as shown to the player (1 = first)
    int32_t addSpeedValue = 1;
    int32_t addAccelerationValue = 1;
    int32_t addPowerValue = 1;
    int32_t addNitroValue = 10;
    int32_t addMassValue = -1;
    void Fields(Platform::FieldVisitor& v);
};

// The upgrade shop's five stage lists, stage 0 first; one set serves every car.
struct AllUpgradeParameters {
    std::vector<UpgradeParameter> engineUpgrades;
    std::vector<UpgradeParameter> turboUpgrades;
    std::vector<UpgradeParameter> transmissionUpgrades;
    std::vector<UpgradeParameter> nitroUpgrades;
    std::vector<UpgradeParameter> weightUpgrades;
    void Fields(Platform::FieldVisitor& v);
};

// One catalogue entry of a car.
struct Car {
    Platform::Ref<VehicleController> vehicleController; // the car template; none: skipped by the reset
    int32_t price = 100;
    int32_t level = 1; // lowest level as shown to the player at which it can be bought
    std::string name;  // opponent name when opponents are not random
    Platform::AssetRef<Platform::Picture> avatar;
    void Fields(Platform::FieldVisitor& v);
};

// A reward table: what a race pays (score or money).
struct ScoreAndMoneyValues {
    int32_t winRace = 0;
    int32_t loseRace = 0;
    int32_t perfectStart = 0;
    int32_t goodStart = 0;
    int32_t perfectShift = 0;  // per perfect shift
    int32_t distanceBonus = 0; // per world unit of lead at the finish
    void Fields(Platform::FieldVisitor& v);
};

// A camera pose of the garage; all zero by default.
struct CameraPosition {
    glm::vec3 position{0.0f};
    glm::quat rotation{0.0f, 0.0f, 0.0f, 0.0f};
    void Fields(Platform::FieldVisitor& v) {
        Platform::Field(v, "position", position);
        Platform::Field(v, "rotation", rotation);
    }
};

// The ten suffixes of a car's keys in the save record's map: five installed stages, then the five
// stored parameters. A key is the car's carId followed by its suffix, with no separator.
enum class SaveKey : int32_t {
    EngineStage,
    TurboStage,
    TransmissionStage,
    NitroStage,
    WeightStage,
    Speed,
    Acceleration,
    Power,
    Nitro,
    Mass,
};
inline constexpr const char* kSaveKeySuffixes[10] = {
    "engineStage", "turboStage", "transmissionStage", "nitroStage", "weightStage", "speed", "acceleration", "power",
    "nitro",       "mass",
};
constexpr const char* Suffix(SaveKey key) { return kSaveKeySuffixes[static_cast<int32_t>(key)]; }
// The one place a key is built: carId + suffix ("roadster" + EngineStage: "roadsterengineStage").
inline std::string KeyOf(const std::string& carId, SaveKey key) { return carId + Suffix(key); }
inline std::string KeyOf(const std::string& carId, std::string_view suffix) { return carId + std::string(suffix); }

// The suffixes by name, as the upgrade operations take them (AddParameters(kEngineStage, ...)).
inline constexpr const char* kEngineStage = kSaveKeySuffixes[int32_t(SaveKey::EngineStage)];
inline constexpr const char* kTurboStage = kSaveKeySuffixes[int32_t(SaveKey::TurboStage)];
inline constexpr const char* kTransmissionStage = kSaveKeySuffixes[int32_t(SaveKey::TransmissionStage)];
inline constexpr const char* kNitroStage = kSaveKeySuffixes[int32_t(SaveKey::NitroStage)];
inline constexpr const char* kWeightStage = kSaveKeySuffixes[int32_t(SaveKey::WeightStage)];
inline constexpr const char* kSpeed = kSaveKeySuffixes[int32_t(SaveKey::Speed)];
inline constexpr const char* kAcceleration = kSaveKeySuffixes[int32_t(SaveKey::Acceleration)];
inline constexpr const char* kPower = kSaveKeySuffixes[int32_t(SaveKey::Power)];
inline constexpr const char* kNitro = kSaveKeySuffixes[int32_t(SaveKey::Nitro)];
inline constexpr const char* kMass = kSaveKeySuffixes[int32_t(SaveKey::Mass)];
// The five stage suffixes in the order the rebuild applies them.
inline constexpr const char* kStageSuffixes[5] = {kEngineStage, kTurboStage, kTransmissionStage, kNitroStage,
                                                  kWeightStage};

// True when min(bound1, bound2) <= value <= max(bound1, bound2), bounds included.
bool IsBetween(float value, float bound1, float bound2);

// The name without any "(Clone)" marker; unchanged when it has none.
std::string CorrectName(const std::string& currentName);

// Raises currentLevel to the band that currentScore lies in (never lowers it) and saves the file
// when a band is found. Returns whether it found one (and so saved).
bool CalculateLevel(GameAssets& gameAssets);

// currentValue becomes (upgradeValue / 100 + 1) * currentValue in 32-bit floats, truncated.
void AddPercent(int32_t& currentValue, int32_t upgradeValue);

// A wide sum or product brought into the save file's 32-bit range: it stops at the range's ends
// rather than wrapping round (money and score at their limits stay there).
int32_t Saturate(int64_t value);
// value + amount, saturated; every change of money and score goes through it.
inline int32_t AddSaturated(int32_t value, int64_t amount) { return Saturate(int64_t(value) + amount); }
} // namespace GameHelper

} // namespace Korvane::Velotrix

template <> struct Platform::EnumNames<Korvane::Velotrix::GameHelper::RoadType> {
    static inline const EnumInfo info{{"AutoGeneration", "SetManually"}};
};
template <> struct Platform::EnumNames<Korvane::Velotrix::GameHelper::UpgradesType> {
    static inline const EnumInfo info{{"AddPercent", "AddValue"}};
};
