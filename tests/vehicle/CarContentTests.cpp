// A car authored as a content template: its fields load by name, its references land on the
// template's own objects, and a copy of it drives in a race.
#include "CarRig.h"

#include "platform/Content.h"
#include "vehicle/VehicleTypes.h"

#include <gtest/gtest.h>

namespace Korvane::Velotrix {
namespace {

// Object references are written as paths below the template's root, such as "Body/Wheel FL". One
// axis is given by name and the other by number, so both spellings have to load without an error.
constexpr const char* kCarTemplate = R"({
  "name": "Roadster",
  "components": [{
    "type": "VehicleController",
    "carId": "roadster",
    "carInfo": {"MaxSpeed": 240, "Acceleration": 120, "Power": 1100, "nitroTime": 4, "Mass": 1000},
    "gears": [{"maxTransferSpeed": 70, "enginePitch": 0.9}, {"maxTransferSpeed": 130, "enginePitch": 1.1}],
    "rotationPart": "Body",
    "wheels": ["Body/Wheel FL", "Body/Wheel FR"],
    "bodyRotationAxis": "Z",
    "wheelsRotationAxis": 0,
    "drivingRotation": -2,
    "selectedDashboard": 0,
    "engineAudioSource": "Engine",
    "nicknamePlaceholder": "Name"
  }],
  "children": [
    {"name": "Body", "children": [{"name": "Wheel FL"}, {"name": "Wheel FR"}]},
    {"name": "Engine", "components": [{"type": "AudioSource", "volume": 0.6}]},
    {"name": "Name", "components": [{"type": "Text"}]}
  ]
})";

// Follows one car through three stages: the parsed tree is checked field by field, a copy is made
// and booted, and the copy is driven. The types must be registered before the loader meets
// "VehicleController".
TEST(CarContent, TemplateLoadsByFieldNameAndItsCopyRaces) {
    RegisterVehicleTypes();
    Testing::CarRig rig;
    std::vector<Platform::ContentError> errors;
    Platform::ContentLoader loader(rig.engine.resources(), "templates/Roadster.json", errors);
    std::unique_ptr<Platform::GameObject> tree = loader.LoadTree(nlohmann::json::parse(kCarTemplate));
    ASSERT_NE(tree, nullptr);
    // Reported without stopping, so one run shows all content errors at once.
    for (const auto& e : errors) ADD_FAILURE() << e.ToString();

    const auto* authored = tree->GetComponent<VehicleController>();
    ASSERT_NE(authored, nullptr);
    EXPECT_EQ(authored->carId, "roadster");
    EXPECT_EQ(authored->carInfo.Power, 1100);
    ASSERT_EQ(authored->gears.size(), 2u);
    EXPECT_FLOAT_EQ(authored->gears[0].enginePitch, 0.9f);
    EXPECT_EQ(authored->bodyRotationAxis, CarHelper::BodyRotationAxis::Z);
    EXPECT_EQ(authored->wheels[1].Get(), tree->Find("Body/Wheel FR"));

    Platform::GameObject* spawned = rig.engine.Instantiate(*tree);
    auto* car = spawned->GetComponent<VehicleController>();
    // The template has neither the race nor a direction, so both are set on the copy before the
    // rig boots.
    car->gameManager = rig.race;
    car->drivingDirection = {0, 0, 1};
    rig.Boot();
    // The copy's reference must lead to its own body; one still aimed at the template's body would
    // turn an object outside the race.
    EXPECT_EQ(car->rotationPart.Get(), spawned->Find("Body"));
    // Derived at start-up from the template: 70 from the first gear, 4 from nitroTime and 0.6 from
    // the volume of the "Engine" child's audio source.
    EXPECT_FLOAT_EQ(car->maxTransferSpeed, 70.0f);
    EXPECT_FLOAT_EQ(car->currentNitro, 4.0f);
    EXPECT_FLOAT_EQ(car->defaultEngineVolume, 0.6f);

    rig.race->gameStarted = true;
    car->startDriving = true;
    rig.Frames(60);
    // q = 1100 / 1000 = 1: (0.6 + 10) / 1.5 per step in first gear, capped by the 70 limit.
    EXPECT_GT(car->currentSpeed, 60.0f);
    // Speed alone could rise with the car standing still; this shows it moved along the driving
    // direction set above.
    EXPECT_GT(car->transform().Position().z, 5.0f);
    const float lean = car->rotationPart->transform.LocalEulerAngles().z; // leaning forward: just below 360
    // Angles read from 0 to 360, so the authored lean of -2 would show as 358. The window accepts
    // leans between -10 and -0.1 and so rejects an upright body.
    EXPECT_GT(lean, 350.0f);
    EXPECT_LT(lean, 359.9f);
}

} // namespace
} // namespace Korvane::Velotrix
