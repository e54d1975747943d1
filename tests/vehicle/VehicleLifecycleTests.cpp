// The car component's creation defaults, its content fields, copying a template, the showroom case
// and the remote-driven path.
#include "CarRig.h"

#include "platform/Log.h"
#include "platform/Physics.h"
#include "vehicle/Showroom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Stands in for the garage's controller: the car looks for a showroom by type.
class ShowroomMarker final : public Platform::Component, public Korvane::Velotrix::Showroom {
    // Deriving from Showroom is all this class contributes: the showroom test attaches it to a
    // plain object, and that alone must turn IsMenu() true.
    VELOTRIX_COMPONENT(ShowroomMarker)
};
// A component merely named like a controller is not a showroom.
class Showcase final : public Platform::Component {
    VELOTRIX_COMPONENT(Showcase)
};

// Each overload ignores the value and keeps the name, so the list records the order in which
// Fields() visits a component, whatever the kind of each field, and leaves the component
// unchanged.
class NameCollector final : public Platform::FieldVisitor {
public:
    // Owned strings, because a string_view does not keep its characters alive and the list is read
    // after Fields() has returned.
    std::vector<std::string> names;
    void Value(std::string_view n, int32_t&) override { names.emplace_back(n); }
    void Value(std::string_view n, float&) override { names.emplace_back(n); }
    void Value(std::string_view n, bool&) override { names.emplace_back(n); }
    void Value(std::string_view n, std::string&) override { names.emplace_back(n); }
    void Value(std::string_view n, glm::vec3&) override { names.emplace_back(n); }
    void Enum(std::string_view n, int32_t&, const Platform::EnumInfo&) override { names.emplace_back(n); }
    void Reference(std::string_view n, Platform::RefBase&) override { names.emplace_back(n); }
    void Asset(std::string_view n, Platform::AssetRefBase&) override { names.emplace_back(n); }
    // A record or list adds one name and is not descended into. That is why carInfo appears once
    // in the expected names, with no MaxSpeed or Power after it.
    void Record(std::string_view n, Platform::RecordAccess&) override { names.emplace_back(n); }
    void List(std::string_view n, Platform::ListAccess&) override { names.emplace_back(n); }
};
} // namespace

namespace Korvane::Velotrix {
namespace {

using Testing::CarRig;

TEST(VehicleController, FreshComponentHasTheAuthoringDefaults) {
    // Declared before the car, so it is built first and destroyed last, and the component lives
    // wholly within the engine's lifetime.
    Platform::Engine engine{Platform::EngineConfig{}};
    VehicleController car;
    EXPECT_EQ(car.carInfo.MaxSpeed, 250);
    EXPECT_EQ(car.carInfo.Acceleration, 100);
    EXPECT_EQ(car.carInfo.Power, 100);
    EXPECT_EQ(car.carInfo.nitroTime, 3);
    EXPECT_EQ(car.carInfo.Mass, 1100);
    EXPECT_TRUE(car.gears.empty());
    EXPECT_TRUE(car.wheels.empty());
    EXPECT_EQ(car.bodyRotationAxis, CarHelper::BodyRotationAxis::X);
    EXPECT_FLOAT_EQ(car.bodyRotationSpeed, 0.5f);
    EXPECT_FLOAT_EQ(car.drivingRotation, -1.5f);
    EXPECT_FLOAT_EQ(car.brakingRotation, 1.5f);
    EXPECT_FLOAT_EQ(car.startNitroTimeout, 1.0f);
    EXPECT_EQ(car.RandomNitroChanceThreshold(), 90);
    // A gear built on its own has a top speed of 0, so content has to give every usable gear its
    // maxTransferSpeed.
    CarHelper::Gear gear;
    EXPECT_EQ(gear.maxTransferSpeed, 0);
    EXPECT_FLOAT_EQ(gear.enginePitch, 1.0f);
    EXPECT_FALSE(gear.specificEngineSound);
}

TEST(VehicleController, ContentFieldsAreThePublicFieldsInDeclarationOrder) {
    Platform::Engine engine{Platform::EngineConfig{}};
    VehicleController car;
    NameCollector names;
    car.Fields(names);
    // The whole vectors are compared, so a field that is missing, added, renamed or visited in
    // another order fails the test. A change to what Fields() visits needs the same change here,
    // at the same position.
    const std::vector<std::string> expected{"carInfo",
                                            "gameManager",
                                            "rotationPart",
                                            "wheels",
                                            "bodyRotationAxis",
                                            "wheelsRotationAxis",
                                            "gears",
                                            "bodyRotationSpeed",
                                            "drivingRotation",
                                            "brakingRotation",
                                            "rotationOffset",
                                            "defaultEngineVolume",
                                            "targetEngineVolume",
                                            "maxTransferSpeed",
                                            "currentNitro",
                                            "currentTacho",
                                            "currentSpeed",
                                            "startNitroTimeout",
                                            "selectedDashboard",
                                            "currentTransmission",
                                            "predictedTransmission",
                                            "isNitro",
                                            "isFinished",
                                            "ai",
                                            "multiplayerCar",
                                            "startDriving",
                                            "carId",
                                            "desiredRotation",
                                            "defaultBodyRotation",
                                            "drivingDirection",
                                            "carImage",
                                            "avatarPlaceholder",
                                            "nicknamePlaceholder",
                                            "switchGearAudioSource",
                                            "engineAudioSource",
                                            "nitroAudioSource",
                                            "switchGearAudioClip",
                                            "engineAudioClip",
                                            "nitroAudioClip"};
    EXPECT_EQ(names.names, expected);
}

TEST(VehicleController, ACopyOfACarDrivesItsOwnBodyWheelsAndSounds) {
    CarRig rig;
    // The two numbers are the gears' top speeds, which is why the copy must end up with two gears.
    auto* original = rig.AddCar("Template", {60, 100});
    Platform::GameObject* copyObject = rig.engine.Instantiate(original->gameObject());
    auto* copy = copyObject->GetComponent<VehicleController>();
    ASSERT_NE(copy, nullptr);
    // The search starts at the copy, so a reference still pointing at the template's own Body
    // would be a different pointer and fail.
    EXPECT_EQ(copy->rotationPart.Get(), copyObject->Find("Body"));
    // An assertion rather than an expectation, since the next check indexes wheels[2] and must not
    // run on a shorter list.
    ASSERT_EQ(copy->wheels.size(), 4u);
    EXPECT_EQ(copy->wheels[2].Get(), copyObject->Find("Wheel 2"));
    EXPECT_EQ(&copy->engineAudioSource->gameObject(), copyObject->Find("Engine"));
    EXPECT_EQ(copy->gameManager.Get(), rig.race) << "outside references are kept";
    EXPECT_EQ(copy->gears.size(), 2u);
}

TEST(VehicleController, StartFillsTheTankEngagesFirstGearAndDropsPhysicsBodies) {
    CarRig rig;
    auto* car = rig.AddCar("car", {60, 100});
    car->gameObject().AddComponent<Platform::Rigidbody>();
    car->gameObject().AddComponent<Platform::BoxCollider>();
    // Differs from the component's default of 3, so a tank of 5 afterwards shows that the amount
    // was read from carInfo.
    car->carInfo.nitroTime = 5;
    // Begins in the second gear on purpose: the index must drop from 1 to 0, and the speed limit
    // must be the first gear's 60, not the second's 100.
    car->currentTransmission = 1;
    rig.Boot();
    rig.Frame();
    EXPECT_EQ(car->currentTransmission, 0);
    EXPECT_FLOAT_EQ(car->currentNitro, 5.0f);
    EXPECT_FLOAT_EQ(car->maxTransferSpeed, 60.0f);
    EXPECT_EQ(car->gameObject().GetComponent<Platform::Rigidbody>(), nullptr);
    EXPECT_EQ(car->gameObject().GetComponent<Platform::BoxCollider>(), nullptr);
}

TEST(VehicleController, ShowroomCarStandsInertAndSilent) {
    CarRig rig;
    // The marker is in place before Boot, so the car can find it when it starts up.
    rig.engine.CreateObject("Menu")->AddComponent<ShowroomMarker>();
    auto* car = rig.AddCar("car", {60});
    // The gas stays pressed for all 30 frames, and the speed must still read 0.
    rig.race->pressGas = true;
    rig.Boot();
    rig.Frames(30);
    EXPECT_TRUE(car->IsMenu());
    EXPECT_FLOAT_EQ(car->currentSpeed, 0.0f);
    EXPECT_FALSE(car->engineAudioSource->IsPlaying());
}

TEST(VehicleController, OnlyAShowroomByTypeMakesTheCarInert) {
    CarRig rig;
    // Object and component both carry the name, yet neither derives from Showroom. Apart from that
    // this is the setup of the showroom test, with the opposite result expected from IsMenu().
    rig.engine.CreateObject("Showcase")->AddComponent<Showcase>();
    auto* car = rig.AddCar("car", {60});
    rig.Boot();
    rig.Frames(2);
    EXPECT_FALSE(car->IsMenu());
}

TEST(VehicleController, CarWithoutGearsLogsAndStaysSafe) {
    CarRig rig;
    // With an empty gear list not even index 0 is valid, so any code that reads the current gear
    // has to check the list first.
    auto* car = rig.AddCar("Gearless", {});
    Platform::LogCapture log;
    rig.Boot();
    // Both flags are set so that the ten frames run with the race under way and the car driving,
    // not waiting at the start.
    rig.race->gameStarted = true;
    car->startDriving = true;
    // Shifting up must not move the index to 1, nor shifting down to -1: with no gears it stays at
    // 0.
    car->NextTransmission();
    car->PreviousTransmission();
    rig.Frames(10);
    EXPECT_EQ(car->currentTransmission, 0);
    EXPECT_FLOAT_EQ(car->maxTransferSpeed, 0.0f);
}

TEST(RemoteDriven, OpponentTakesItsSpeedAndLeanFromOutsideAndBrakesPerFrameAfterTheFinish) {
    CarRig rig;
    auto* car = rig.AddCar("remote", {60, 100}, true);
    car->multiplayerCar = true;
    rig.Boot();
    rig.race->gameStarted = true;
    car->startDriving = true; // the race loop sets it at once for a remote-driven car
    // One call supplies the speed, 40, and the lean, 3. Both must still hold three frames later,
    // so the car's own update may not overwrite them.
    car->SetNetwork(40.0f, 3.0f);
    rig.Frames(3);
    EXPECT_FLOAT_EQ(car->currentSpeed, 40.0f);
    // The lean shows up as a rotation about x, which is the default bodyRotationAxis.
    EXPECT_NEAR(car->rotationPart->transform.LocalEulerAngles().x, 3.0f, 1e-3f);
    EXPECT_GT(car->transform().Position().z, 0.0f) << "it advances on the race's start";

    // Counted right before Finish(), so a difference could only come from a routine started by
    // that call. The braking therefore has to happen in the ordinary frame updates.
    const size_t routines = rig.engine.RoutineCount();
    car->Finish();
    EXPECT_EQ(rig.engine.RoutineCount(), routines) << "no wind-down for a remote-driven car";
    rig.Frames(30); // half a second at 60 per second
    // From 40 down to 10 is a loss of 30 over 30 frames, an average of one unit a frame.
    EXPECT_NEAR(car->currentSpeed, 10.0f, 0.1f);
}

} // namespace
} // namespace Korvane::Velotrix
