// VehicleController: the car component. One per car; drives the player's car and the opponent in a race
// and stands inert on the showroom car in the garage.
// Owns the car's performance record, its gearbox and its per-step state: drive model, gauges, engine
// sound, body lean and wheel spin, the opponent's driver and nitro.
// Includes the engine layer and the game records (data/CarHelper.h, data/GameHelper.h). The race
// controller (GameManager) sets it up, reads its speed and calls its gear, nitro and finish operations;
// the engine calls its steps. Below the class: the CarHelper and GameHelper operations that read or
// write a car component, declared here with the car (data/ only declares the class).
//
// Two clocks: FixedUpdate (the physics step, Time::fixedDeltaTime) runs the drive model and everything
// per step; the boost, lean-recovery and wind-down routines run once per frame.
#pragma once
#include "data/CarHelper.h"
#include "data/GameHelper.h"
#include "platform/Audio.h"
#include "platform/GameObject.h"
#include "platform/Routine.h"
#include "platform/Widgets.h"

#include <string>
#include <string_view>
#include <vector>

namespace Korvane::Velotrix {

class GameAssets;
class GameManager;
struct Dashboard;

class VehicleController final : public Platform::Component {
    VELOTRIX_COMPONENT(VehicleController)
public:
    VehicleController();

    CarHelper::CarInfo carInfo;
    Platform::Ref<GameManager> gameManager;
    Platform::Ref<Platform::GameObject> rotationPart;
    std::vector<Platform::Ref<Platform::GameObject>> wheels;
    CarHelper::BodyRotationAxis bodyRotationAxis = CarHelper::BodyRotationAxis::X;
    CarHelper::BodyRotationAxis wheelsRotationAxis = CarHelper::BodyRotationAxis::X;
    std::vector<CarHelper::Gear> gears;
    float bodyRotationSpeed = 0.5f; // authored within 0.1..2
    float drivingRotation = -1.5f;  // degrees, authored within -3..3
    float brakingRotation = 1.5f;   // degrees, authored within -3..3
    float rotationOffset = 0;       // degrees of yaw between the model's forward and the road
    float defaultEngineVolume = 0;
    float targetEngineVolume = 0;
    float maxTransferSpeed = 0;  // limit of the engaged gear, speed units
    float currentNitro = 0;      // seconds left in the tank
    float currentTacho = 0;      // degrees, within (-180, 180]
    float currentSpeed = 0;      // speed units
    float startNitroTimeout = 1; // seconds between the opponent's nitro rolls
    int32_t selectedDashboard = 0;
    int32_t currentTransmission = 0;
    int32_t predictedTransmission = 0;
    bool isNitro = false;
    bool isFinished = false;
    bool ai = false;
    bool multiplayerCar = false;
    bool startDriving = false;
    std::string carId;
    glm::vec3 desiredRotation{0.0f};
    glm::vec3 defaultBodyRotation{0.0f};
    glm::vec3 drivingDirection{0.0f};
    Platform::AssetRef<Platform::Picture> carImage;
    Platform::Ref<Platform::RawImage> avatarPlaceholder;
    Platform::Ref<Platform::Text> nicknamePlaceholder;
    Platform::Ref<Platform::AudioSource> switchGearAudioSource;
    Platform::Ref<Platform::AudioSource> engineAudioSource;
    Platform::Ref<Platform::AudioSource> nitroAudioSource;
    Platform::AssetRef<Platform::AudioClip> switchGearAudioClip;
    Platform::AssetRef<Platform::AudioClip> engineAudioClip;
    Platform::AssetRef<Platform::AudioClip> nitroAudioClip;

    // Authored and public fields, in declaration order (the private state below is not serialised).
    void Fields(Platform::FieldVisitor& v) override;

    void Start() override;
    void FixedUpdate() override;
    void Update() override;

    // Up-shift: needs a race; judges the player's shift against the current dashboard's window.
    void NextTransmission();
    // Down-shift: re-applies the engaged gear's limit, sound and gear text even in first gear.
    void PreviousTransmission();
    // Lights nitro unless finished (the tank is not checked here).
    void EnableNitro();
    // Crossed the finish line: stops this car's routines and brakes from the next drive step on.
    void Finish();
    // Sets the body lean target to rotationAngle degrees on bodyRotationAxis.
    void RotateCarBody(float rotationAngle);
    // Tachometer: sets estimatedSpeed, currentTacho, the player's needle and, in the race, the sound.
    void CalculateTachometerArrowAngle(float maxTransferSpeed, float currentSpeed);
    void ShowSpeedometerArrowAngle(float currentSpeed);
    void ShowNitroArrowAngle();
    // Drains the tank by the current frame time (kept for completeness; the race does not call it).
    void CalculateNitro();

    // The dashboard the race screen shows (nullptr without race controller, UI root or dashboard).
    Dashboard* CurrentDashboard() const;

    // Read-only views of the private state, for the race screen and tests.
    float Elapsed() const { return elapsed; }
    float EstimatedSpeed() const { return estimatedSpeed; }
    float CurrentAcceleration() const { return currentAcceleration; }
    float SwitchGearBodyRotation() const { return switchGearBodyRotation; }
    float CurrentAngle() const { return currentAngle; }
    float NitroCounterTime() const { return nitroCounterTime; }
    bool LowerEngineSound() const { return lowerEngineSound; }
    bool IsMenu() const { return isMenu; }
    int32_t RandomNitroChanceThreshold() const { return randomNitroChance; }
    void SetRandomNitroChance(int32_t value) { randomNitroChance = value; }
    float NetworkSpeed() const { return networkSpeed; }
    void SetNetwork(float speed, float bodyRotation) {
        networkSpeed = speed;
        networkBodyRotation = bodyRotation;
    }

    // What a needle was last turned to (the gauges skip a needle that has not moved).
    struct NeedlePose {
        const Platform::RawImage* needle = nullptr;
        float angle = 0;
        glm::quat written{0.0f, 0.0f, 0.0f, 0.0f};
    };
    // The last needle parent whose chain was checked for turns, within one call into the gauges.
    struct NeedleParentCheck {
        const Platform::GameObject* parent = nullptr;
        bool unturned = false;
    };

private:
    friend class VehicleControllerTestAccess; // single drive-model steps in tests (tests/vehicle/CarAccess.h says why)

    // The current dashboard, or the default layout's scales when the race screen has none.
    const Dashboard& Scale() const;
    // The needles with the dashboard looked up by the caller (null: none shown).
    void Tachometer(Dashboard* dash, float limit, float speed);
    void Speedometer(Dashboard* dash, float speed);
    void NitroGauge(Dashboard* dash);
    // Limit of gear index as a float; 0 for an index outside the gearbox.
    float GearLimit(int32_t index) const;

    // Drive model (VehicleDrive.cpp).
    void DriveStep(float step);
    void LaunchRev(float step);
    void StopDriving(float step);
    void Advance(float step);
    bool IsRolling() const;
    void ApplyGearSound();
    void ShowGearText() const;
    void PopUp(const char* text);
    Platform::Routine AddSpeedAfterPerfectShift();

    // Sound and body (VehicleBody.cpp).
    void PrepareSounds();
    void UpdateEngineSound(float angle, float redLineAngle, float step);
    Platform::Routine ReduceEngineSound();
    void DrivingRotation();
    Platform::Routine AddRotationAfterPerfectShift();
    void BlendBodyRotation();
    void SpinWheels();
    void FaceLabelsToCamera();
    void UpdateRemoteDriven(float frameTime);

    // Opponent driver and nitro (VehicleOpponent.cpp).
    void NitroBookkeeping(float step);
    void CheckNextGear();
    void RandomNitroChance(float step);

    float elapsed = 0;
    float speedInLastFrame = 0;
    float estimatedSpeed = 0;
    float currentAcceleration = 0;
    float switchGearBodyRotation = 0;
    float currentAngle = 0;
    float nitroCounterTime = 0;
    float lowerEngineSoundTimer = 0;
    float networkSpeed = 0;
    float networkBodyRotation = 0;
    int32_t randomNitroChance = 90;
    bool isMenu = false;
    bool lowerEngineSound = false;

    // The body's pose after the last lean step and its Euler angles, so a step need not read them back.
    glm::quat bodyPoseWritten{0.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 bodyEulerWritten{0.0f};
    NeedlePose needlePoses[3];       // tachometer, speedometer, nitro gauge
    NeedleParentCheck needleParents; // cleared where a step or a gauge call begins
    // The wheels' spin axis in world space, kept while the car's pose (unparented) and axis choice hold.
    glm::quat wheelAxisPose{0.0f, 0.0f, 0.0f, 0.0f};
    CarHelper::BodyRotationAxis wheelAxisChoice = CarHelper::BodyRotationAxis::X;
    glm::vec3 wheelAxis{0.0f};
};

namespace CarHelper {
// Tachometer angle (degrees, within (-180, 180]) that currentSpeed would show on the race
// controller's current dashboard; no creep, no shake. Returns 0 without a dashboard.
float GetArrowAngle(float maxTransferSpeed, float currentSpeed, const GameManager* gameManager);

// Target engine pitch for the car's engaged and predicted gears; maxEngineSpeed: near the red line.
float CalculatePitch(const VehicleController& car, bool maxEngineSpeed);
} // namespace CarHelper

namespace GameHelper {
// Garage: applies the car's installed stages of all five categories to its record, in the order
// engine, turbo, transmission, nitro, weight. The caller clamps with CheckCarParameters.
void LoadCarParameters(VehicleController& vehicleController, const GameAssets& gameData,
                       const AllUpgradeParameters& upgradesParameters, UpgradesType upgradesType);
// Applies stages 0..n of one category, n read under carId + type. A missing key counts as no stage,
// a stage past the list as the last stage (each logged).
void AddParameters(std::string_view type, VehicleController& vehicleController, const GameAssets& gameData,
                   const std::vector<UpgradeParameter>& upgradesParameters, UpgradesType upgradeType);
// Each of the five parameters that is 0 or less becomes 1.
void CheckCarParameters(VehicleController& vehicleController);
// Writes the car's five parameters under its parameter keys (overwriting or adding them).
void SaveCarParameters(GameAssets& gameData, const VehicleController& vehicleController);
// Race: reads the five parameters from the car's own keys in the shared catalogue. A missing key
// leaves that parameter as it is (logged). No clamp.
void LoadCarParameters(VehicleController& vehicleController);
void LoadCarParameters(VehicleController& vehicleController, const GameAssets& gameData);
// Race: gives the opponent the five parameters stored under the player's car's keys.
void LoadOpponentCarParameters(VehicleController& opponentVehicleController,
                               const VehicleController& playerVehicleController);
void LoadOpponentCarParameters(VehicleController& opponentVehicleController,
                               const VehicleController& playerVehicleController, const GameAssets& gameData);
} // namespace GameHelper

} // namespace Korvane::Velotrix
