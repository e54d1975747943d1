// VehicleController: the car component. One per car; drives the player's car and the opponent in a race
// and stands inert on the showroom car in the garage.
// A simulation and a view: the drive model (DriveModel.h: the state and parameters it inherits, the
// steps it calls) decides the race once a physics step; the looks and sounds that follow it (needle
// angles, lean, wheel spin, engine pitch and volume) are stepped beside it as plain numbers, and are
// written to the transforms and sound sources once a drawn frame (Update). The dashboard's needles
// are drawn by the race screen from Gauges().
// Includes the engine layer, the game records and the drive model; knows the race only as a CarRace.
// The race controller sets it up, reads its speed and calls its gear, nitro and finish operations;
// the engine calls its steps. Below the class: the CarHelper and GameHelper operations that read or
// write a car component, declared here with the car (data/ only declares the class).
//
// Two clocks: FixedUpdate (the physics step, Time::fixedDeltaTime) runs the drive model and everything
// per step; the boost, lean-recovery and wind-down routines and the writes of the view run once per frame.
#pragma once
#include "data/CarHelper.h"
#include "data/GameHelper.h"
#include "platform/Audio.h"
#include "platform/GameObject.h"
#include "platform/Routine.h"
#include "platform/Widgets.h"
#include "vehicle/CarRace.h"
#include "vehicle/DriveModel.h"
#include "vehicle/RunTrace.h"

#include <string>
#include <string_view>
#include <vector>

namespace Korvane::Velotrix {

class GameAssets;

// Fields of the drive model's parameters and state (carInfo, gears, ai, currentSpeed, ...) are the
// component's own public fields, inherited.
class VehicleController final : public Platform::Component, public DriveParameters, public DriveState {
    VELOTRIX_COMPONENT(VehicleController)
public:
    VehicleController();

    Platform::Ref<CarRace> gameManager;
    Platform::Ref<Platform::GameObject> rotationPart;
    std::vector<Platform::Ref<Platform::GameObject>> wheels;
    CarHelper::BodyRotationAxis bodyRotationAxis = CarHelper::BodyRotationAxis::X;
    CarHelper::BodyRotationAxis wheelsRotationAxis = CarHelper::BodyRotationAxis::X;
    float bodyRotationSpeed = 0.5f; // authored within 0.1..2
    float drivingRotation = -1.5f;  // degrees, authored within -3..3
    float brakingRotation = 1.5f;   // degrees, authored within -3..3
    float rotationOffset = 0;       // degrees of yaw between the model's forward and the road
    float defaultEngineVolume = 0;
    float targetEngineVolume = 0;
    int32_t selectedDashboard = 0;
    int32_t predictedTransmission = 0;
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
    // The run from the start signal to the finish, one sample a physics step (not a field: it is
    // the race's, begun by the race controller at the signal).
    RunTrace runTrace;

    // Authored and public fields, in declaration order (the private state below is not serialised).
    void Fields(Platform::FieldVisitor& v) override;

    void Start() override;
    void FixedUpdate() override;
    // Once a drawn frame: writes the view's latest numbers to the body, wheels and engine sound, and
    // turns the opponent's name tag toward the camera.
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
    // Tachometer: sets estimatedSpeed, currentTacho, the player's needle angle and, in the race, the sound.
    void CalculateTachometerArrowAngle(float maxTransferSpeed, float currentSpeed);
    void ShowSpeedometerArrowAngle(float currentSpeed);
    void ShowNitroArrowAngle();

    // The scales of the dashboard the race screen shows (nullptr without race or dashboard).
    const CarDial* CurrentDashboard() const;
    // The needles' angles as the last physics steps left them (the race screen draws them).
    const CarGauges& Gauges() const { return gauges; }

    // Read-only views of the private state, for the race screen and tests.
    float Elapsed() const { return elapsed; }
    float EstimatedSpeed() const { return estimatedSpeed; }
    float SwitchGearBodyRotation() const { return switchGearBodyRotation; }
    float CurrentAngle() const { return currentAngle; }
    bool LowerEngineSound() const { return lowerEngineSound; }
    bool IsMenu() const { return isMenu; }
    int32_t RandomNitroChanceThreshold() const { return randomNitroChance; }
    void SetRandomNitroChance(int32_t value) { randomNitroChance = value; }
    void SetNetwork(float speed, float bodyRotation) {
        networkSpeed = speed;
        networkBodyRotation = bodyRotation;
    }

private:
    friend class VehicleControllerTestAccess; // single drive-model steps in tests (tests/vehicle/CarAccess.h says why)

    // What a step reaches through handles, looked up once a frame (objects go only at a frame's end).
    struct Links {
        Links() = default;
        Links(const Links&) {} // a copy of the car (Instantiate) looks its own up
        Links& operator=(const Links&) {
            frame = -1;
            return *this;
        }
        long long frame = -1;
        CarRace* race = nullptr;
        bool wheelsAboutX = false; // wheelAxis is +X, the usual car along the road
        Platform::Transform* body = nullptr;
        Platform::AudioSource* engine = nullptr;
        CarRace::Dial dial;
        glm::vec3 wheelAxis{0.0f};
    };
    Links links;
    const Links& Linked();
    const Links& Linked(long long frame);
    // The race's state and dial for a step; the frame time now for a boost begun in it.
    DriveInputs Inputs(const Links& linked) const;
    DriveInputs Inputs(const Links& linked, float frameTime) const;
    // Drive steps (VehicleDrive.cpp): the model's step with its looks and sounds.
    void DriveStep(float step);
    void ApplyEvents(const DriveEvents& e);
    void ApplyGearSound();
    void StartBoostRoutines();
    Platform::Routine AddSpeedAfterPerfectShift();

    // Sound (VehicleSound.cpp).
    void PrepareSounds();
    void UpdateEngineSound(float angle, float redLineAngle, float step);
    void UpdateEngineSound(float angle, float redLineAngle, float step, const Platform::AudioSource* engine);
    Platform::Routine ReduceEngineSound();

    // Body (VehicleBody.cpp): lean, wheels, labels, and the once-a-frame writes.
    void DrivingRotation(float speed, float limit, bool nitro);
    Platform::Routine AddRotationAfterPerfectShift();
    void BlendBodyRotation();
    void SpinWheels();
    glm::vec3 WheelAxis() const;
    void TakeWheelPoses();
    void FaceLabelsToCamera();
    void UpdateRemoteDriven(float frameTime);
    void WriteView();

    float elapsed = 0;
    float speedInLastFrame = 0;
    float currentAcceleration = 0;
    float switchGearBodyRotation = 0;
    float currentAngle = 0;
    float lowerEngineSoundTimer = 0;
    float networkSpeed = 0;
    float networkBodyRotation = 0;
    bool isMenu = false;
    bool lowerEngineSound = false;

    // The view: numbers the physics steps leave for the next drawn frame.
    CarGauges gauges;
    // A local rotation, as Euler angles (degrees) when fromEuler, else as the quaternion itself.
    struct Pose {
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 euler{0.0f};
        bool fromEuler = false;
        glm::quat Rotation() const;
    };
    Pose body, bodyBefore;                         // the body after the last step and before it
    glm::quat bodyWritten{0.0f, 0.0f, 0.0f, 0.0f}; // what the last frame wrote (another turn is noticed)
    glm::vec3 bodyWrittenEuler{0.0f};              // and the pose it was worked out from
    bool bodyWrittenFromEuler = false;
    bool bodyKnown = false; // body holds the body's pose
    // Wheels that stand alike turn alike: one pose a group (after the last step and before it);
    // wheelGroup maps each wheel to its group.
    struct WheelPose {
        glm::quat before, now;
    };
    std::vector<WheelPose> wheelPoses;
    std::vector<size_t> wheelGroup;
    float enginePitch = 1, engineVolume = 0; // the engine's pitch and volume glides
    bool soundPending = false;               // the glides moved since the last frame's write
    bool viewPending = false;                // a physics step ran since the last frame's write
};

namespace CarHelper {
// Tachometer angle (degrees, within (-180, 180]) that currentSpeed would show on the race
// controller's current dashboard (the default dashboard's scale without one); no creep, no shake.
float GetArrowAngle(float maxTransferSpeed, float currentSpeed, const CarRace* gameManager);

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
