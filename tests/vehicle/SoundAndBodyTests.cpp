// Engine sound (set-up, predicted gear, pitch, dip, wind-down) and body motion (lean, wheels, labels).
#include "CarAccess.h"
#include "CarRig.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace Korvane::Velotrix {
namespace {

using Access = VehicleControllerTestAccess;
using Testing::CarRig;

// Only the limits are set; the other fields of each gear keep their defaults.
std::vector<CarHelper::Gear> Gears(std::initializer_list<int32_t> limits) {
    std::vector<CarHelper::Gear> out;
    for (int32_t l : limits) {
        CarHelper::Gear g;
        g.maxTransferSpeed = l;
        out.push_back(g);
    }
    return out;
}

// A speed below the first limit gives gear 0, one above the last limit gives the last gear, and
// one between the limits of gears i and i + 1 gives i, but only from i = 1 up. So 120 gives 1,
// while 80 keeps whatever was there before. The comparisons are strict, so a speed exactly on a
// limit, such as 60 or 100, changes nothing either.
TEST(PredictedGear, PicksTheBandTheSpeedLiesInAndKeepsItsValueOtherwise) {
    const auto gears = Gears({60, 100, 140});
    struct Case {
        float speed;
        int32_t before, after;
    } cases[] = {{80, 2, 2}, {80, 0, 0}, {120, 0, 1}, {150, 0, 2}, {50, 2, 0}, {60, 2, 2}, {100, 0, 0}};
    for (const auto& c : cases) {
        int32_t predicted = c.before;
        CarHelper::CalculatePredictedTransmission(gears, c.speed, predicted);
        EXPECT_EQ(predicted, c.after) << c.speed;
    }
    // 3 is no index of this list, so finding it afterwards shows that the value was not written.
    int32_t single = 3;
    CarHelper::CalculatePredictedTransmission(Gears({60}), 80, single);
    EXPECT_EQ(single, 3) << "one gear: only a speed below its limit predicts it";
    int32_t overlapping = 3;
    // 70 is below gear 0's limit of 100 and above the last gear's 50, so both rules match and the
    // later one decides.
    CarHelper::CalculatePredictedTransmission(Gears({100, 50}), 70, overlapping);
    EXPECT_EQ(overlapping, 1) << "gears out of order: of two bands that hold the speed, the higher gear wins";
}

// With engaged and predicted gears two or more apart, the pitch is the predicted gear's divided by
// 1.2; otherwise it is the engaged gear's, divided by 1.2 only near the red line. The division
// happens once: 0 against 2 near the red line is still 1.2 / 1.2, not 1.2 / 1.44.
TEST(Pitch, FollowsThePredictedGearWhenTwoApartAndDropsNearTheRedLine) {
    CarRig rig;
    auto* car = rig.AddCar("car", {60, 100, 140, 180}); // pitches 1.0, 1.1, 1.2, 1.3
    struct Case {
        int32_t engaged, predicted;
        bool nearRedLine;
        float pitch;
    } cases[] = {
        {0, 2, false, 1.2f / 1.2f}, {0, 2, true, 1.2f / 1.2f},  {1, 2, false, 1.1f},
        {1, 2, true, 1.1f / 1.2f},  {3, 0, false, 1.0f / 1.2f}, {2, 2, true, 1.2f / 1.2f},
    };
    for (const auto& c : cases) {
        car->currentTransmission = c.engaged;
        car->predictedTransmission = c.predicted;
        EXPECT_NEAR(CarHelper::CalculatePitch(*car, c.nearRedLine), c.pitch, 1e-5f) << c.engaged << "/" << c.predicted;
    }
}

TEST(EngineSound, SetUpLoopsTheEngineAtHalfVolumeAndRaisesThePlayersPriority) {
    CarRig rig;
    auto loop = std::make_shared<Platform::AudioClip>();
    loop->samples.assign(4410, 0.0f); // a tenth of a second, looped
    const std::shared_ptr<const Platform::AudioClip> engineClip = loop;
    auto* player = rig.AddCar("player", {60});
    auto* opponent = rig.AddCar("opponent", {60}, true);
    player->engineAudioClip = engineClip;
    player->switchGearAudioClip = std::shared_ptr<const Platform::AudioClip>(std::make_shared<Platform::AudioClip>());
    // Taken away before Boot, because the sound set-up runs there and has to cope with the missing
    // source.
    opponent->nitroAudioSource.Reset(); // an absent source is skipped
    rig.Boot();
    auto& engine = *player->engineAudioSource;
    EXPECT_EQ(engine.clip.Get(), engineClip.get());
    EXPECT_TRUE(engine.loop);
    EXPECT_TRUE(engine.IsPlaying());
    EXPECT_FLOAT_EQ(player->defaultEngineVolume, 0.8f);
    // The engine starts at half of the default volume, 0.8 * 0.5, while the default itself is kept
    // whole for later use.
    EXPECT_FLOAT_EQ(engine.volume, 0.4f);
    // Only the player's engine gets the 50 on top of the base 128; the opponent's stays at the
    // base.
    EXPECT_EQ(engine.priority, 128 + 50);
    EXPECT_EQ(opponent->engineAudioSource->priority, 128);
    EXPECT_EQ(player->switchGearAudioSource->clip.Get(), player->switchGearAudioClip.Get());
}

TEST(EngineSound, PitchMovesOneStepTowardItsTargetAndDipsAfterAnUpShift) {
    CarRig rig;
    auto* car = rig.AddCar("car", {60, 100, 140});
    rig.Boot();
    auto& engine = *car->engineAudioSource;
    engine.pitch = 1.5f;
    car->currentSpeed = 30;
    Access::UpdateEngineSound(*car, -95, -100); // within 20 degrees of the red line
    // The target is gear 0's pitch of 1.0 over 1.2, as the needle is 5 degrees from the red line.
    // One step covers 2 per cent of the gap, from 1.5 to about 1.4867.
    EXPECT_NEAR(engine.pitch, 1.5f + (1.0f / 1.2f - 1.5f) * 0.02f, 1e-6f);

    car->NextTransmission();
    ASSERT_TRUE(car->LowerEngineSound());
    for (int i = 0; i < 5; ++i) {
        const float p = engine.pitch;
        Access::UpdateEngineSound(*car, 0, -100);
        // During the dip the target is the current pitch over 1.1, worked out afresh on each step,
        // so the pitch shrinks by the same factor of about 0.9964 each time and does not settle on
        // a fixed value. The rate is 4 per cent, twice the usual one.
        EXPECT_NEAR(engine.pitch, p + (p / 1.1f - p) * 0.04f, 1e-6f) << "step " << i;
    }
}

TEST(EngineSound, DipEndsSevenTenthsOfASecondAfterTheUpShift) {
    CarRig rig;
    auto* car = rig.AddCar("car", {60, 100, 140});
    rig.Boot();
    car->currentSpeed = 30;
    car->NextTransmission();
    int steps = 0;
    // The cap on steps turns a dip that never ends into a failed check instead of a hung test.
    while (car->LowerEngineSound() && steps < 100) {
        car->FixedUpdate();
        ++steps;
    }
    // 35 steps of 0.02 s make 0.7 s and the flag falls only once that is exceeded, hence 36; the
    // margin of one is for float rounding.
    EXPECT_NEAR(steps, 36, 1) << "0.7 s is exceeded after about 36 steps";
}

TEST(EngineSound, WindDownEndsOnExactlyPitchOneAndHalfTheVolume) {
    CarRig rig;
    auto* car = rig.AddCar("car", {60});
    rig.Boot();
    auto& engine = *car->engineAudioSource;
    engine.pitch = 1.8f;
    engine.volume = 1.0f;
    // Finish starts the wind-down as a routine, so its end is seen when the count is back to what
    // it was before. The count must be taken before Finish for that to work.
    const size_t before = rig.engine.RoutineCount();
    car->Finish();
    int frames = 0;
    while (rig.engine.RoutineCount() > before && frames < 2000) {
        rig.Frame();
        ++frames;
    }
    EXPECT_LT(frames, 2000);
    // Compared exactly on purpose: the blend has to write its end values, not stop a little short
    // of them.
    EXPECT_EQ(engine.pitch, 1.0f);
    EXPECT_EQ(engine.volume, 0.5f);
}

// The target is in degrees, and its sign follows drivingRotation: extra lean always goes further
// to the side the car already leans to.
struct LeanCase {
    float drivingRotation, acceleration, speed;
    bool nitro;
    float target;
};

// The extra lean in the table fits half a degree for each 7 of acceleration, either sign, rounded
// to whole steps: 3.4 gives 0, 3.5 gives 0.5 and 14 gives 1. At 96 of 100 the lean is halved, to
// -0.75, and nitro makes it half as large again, -2.25.
TEST(Lean, DrivingTargetDeepensWithAccelerationAndHalvesNearTheLimit) {
    const LeanCase cases[] = {
        {-1.5f, 14, 50, false, -2.5f},   {-1.5f, -14, 50, false, -2.5f},  {-1.5f, 3, 50, false, -1.5f},
        {-1.5f, 3, 96, false, -0.75f},   {-1.5f, 3, 50, true, -2.25f},    {1.5f, 14, 50, false, 2.5f},
        {-1.5f, 3.4f, 50, false, -1.5f}, {-1.5f, 3.5f, 50, false, -2.0f},
    };
    for (const auto& c : cases) {
        CarRig rig;
        auto* car = rig.AddCar("car", {100});
        rig.Boot();
        car->drivingRotation = c.drivingRotation;
        car->maxTransferSpeed = 100;
        car->currentSpeed = c.speed;
        car->isNitro = c.nitro;
        Access::SetAcceleration(*car, c.acceleration);
        Access::DrivingRotation(*car);
        EXPECT_NEAR(car->CurrentAngle(), c.target, 1e-5f) << c.acceleration << " at " << c.speed;
        // The lean lands in x because the body's axis is left at its default; the Z axis is
        // covered further down.
        EXPECT_NEAR(car->desiredRotation.x, c.target, 1e-5f);
    }
}

TEST(Lean, PerfectShiftHalvesTheLeanAgain) {
    CarRig rig;
    auto* car = rig.AddCar("car", {100});
    rig.Boot();
    car->maxTransferSpeed = 100;
    car->currentSpeed = 50;
    Access::SetAcceleration(*car, 14);
    // The stored value is -1.5 * -0.5 = 0.75, and it is subtracted from the driving target of
    // -2.5. The two signs cancel out, so the body leans deeper, to -3.25.
    Access::SetSwitchGearBodyRotation(*car, car->drivingRotation * -0.5f);
    Access::DrivingRotation(*car);
    EXPECT_NEAR(car->CurrentAngle(), -2.5f - 0.75f, 1e-5f);
}

TEST(Lean, NewTargetRestartsTheBlendOnlyWhenItMovesMoreThanATenth) {
    CarRig rig;
    auto* car = rig.AddCar("car", {100});
    car->bodyRotationAxis = CarHelper::BodyRotationAxis::Z;
    rig.Boot();
    car->RotateCarBody(-1.5f);
    // Stands for a blend already under way, so that a restart shows as a fall back to 0.
    Access::SetElapsed(*car, 0.7f);
    // A move of 0.05 replaces the target but lets the running blend go on. Restarting on such
    // small changes would keep the body from ever finishing its blend while the target drifts.
    car->RotateCarBody(-1.55f);
    EXPECT_FLOAT_EQ(car->Elapsed(), 0.7f);
    EXPECT_FLOAT_EQ(car->desiredRotation.z, -1.55f);
    EXPECT_FLOAT_EQ(car->desiredRotation.x, 0.0f);
    // Measured from the last target, -1.55, this moves 0.15, more than a tenth, so the blend
    // starts again.
    car->RotateCarBody(-1.7f);
    EXPECT_FLOAT_EQ(car->Elapsed(), 0.0f);
}

TEST(Lean, BodyBlendsTheShortWayRoundToItsTargetOnTheLeanAxisOnly) {
    CarRig rig;
    auto* car = rig.AddCar("car", {100});
    // Turned before Boot, so that the start-up records 30 as the body's resting angle; the lean
    // must then leave y alone.
    car->rotationPart->transform.SetLocalEulerAngles({0, 30, 0});
    rig.Boot();
    rig.race->gameStarted = true; // no launch rev resetting the target
    EXPECT_NEAR(car->defaultBodyRotation.y, 30.0f, 1e-3f);
    // Blending plain numbers from 0 to 358 would swing the body almost a full turn; the short way
    // is 2 degrees back.
    car->RotateCarBody(-2.0f); // target x = -2, that is 358
    // 150 steps are 3 s, long enough for the blend to settle within 0.01 degrees.
    for (int i = 0; i < 150; ++i) car->FixedUpdate();
    car->Update(); // the frame writes what the steps left
    const glm::vec3 e = car->rotationPart->transform.LocalEulerAngles();
    EXPECT_NEAR(e.x, 358.0f, 0.01f);
    EXPECT_NEAR(e.y, 30.0f, 0.01f);
    EXPECT_NEAR(e.z, 0.0f, 0.01f);
}

TEST(Wheels, TurnThirtyDegreesPerStepAtSpeedHundredOnceRolling) {
    CarRig rig;
    auto* car = rig.AddCar("car", {300});
    rig.Boot();
    car->currentSpeed = 100;
    car->FixedUpdate();
    car->Update();
    // Compared exactly: a wheel that is not rolling must not be turned even by a tiny amount.
    EXPECT_EQ(car->wheels[0]->transform.LocalRotation(), glm::quat(1, 0, 0, 0)) << "not rolling before the start";

    rig.race->gameStarted = true;
    rig.race->playerGoodStart = true;
    // Set again so that the turn is worked out from exactly 100, whatever the earlier step did to
    // the speed. The wheels turn 0.3 degrees per unit of speed on each step.
    car->currentSpeed = 100;
    car->FixedUpdate();
    car->Update();
    for (const auto& w : car->wheels) {
        const glm::quat q = w->transform.LocalRotation();
        EXPECT_NEAR(glm::degrees(glm::angle(q)), 30.0f, 0.01f);
        // The sign is dropped because a quaternion and its negative are the same turn, with
        // opposite axes.
        EXPECT_NEAR(std::fabs(glm::axis(q).x), 1.0f, 1e-4f) << "about the car's right axis";
    }
    rig.race->pause = true;
    const glm::quat before = car->wheels[0]->transform.LocalRotation();
    // The speed is still well above zero here, so only the pause can be what holds the wheels.
    car->FixedUpdate();
    car->Update();
    EXPECT_EQ(car->wheels[0]->transform.LocalRotation(), before);
}

// Along the road the wheels take a shortcut product; it must give what Rotate gives, from any pose
// the wheel starts in, and a car turned off the road takes the general way. Wheels that stand alike
// share one product, and one standing otherwise between them must not pass its result on.
TEST(Wheels, SpinEqualsARotateAboutTheCarsOwnAxisFromAnyStartingPose) {
    using Starts = std::array<glm::vec3, 4>;
    // The first set gives each wheel a pose of its own. The second puts an odd one third, so the
    // fourth wheel has to get the shared product again and not the odd one's result.
    const Starts startSets[] = {{{{0, 0, 0}, {10, 0, 0}, {0, 90, 0}, {15, 30, 45}}},
                                {{{0, 0, 0}, {0, 0, 0}, {15, 30, 45}, {0, 0, 0}}}};
    for (const Starts& starts : startSets)
        for (float carYaw : {0.0f, 30.0f}) {
            CarRig rig;
            auto* car = rig.AddCar("car", {300});
            car->transform().SetLocalEulerAngles({0, carYaw, 0});
            ASSERT_EQ(car->wheels.size(), starts.size());
            for (size_t i = 0; i < car->wheels.size(); ++i) car->wheels[i]->transform.SetLocalEulerAngles(starts[i]);
            rig.Boot();
            rig.race->gameStarted = true;
            rig.race->playerGoodStart = true;
            car->currentSpeed = 100;
            // Worked out before the step, since the step turns the wheels themselves. Each
            // expected pose comes from a plain Rotate by 30 degrees on a separate object, so it
            // does not pass through the shortcut.
            std::vector<glm::quat> expected;
            for (const auto& w : car->wheels) {
                Platform::GameObject copy("copy");
                copy.transform.SetLocalRotation(w->transform.LocalRotation());
                copy.transform.Rotate(car->transform().Right() * 30.0f);
                expected.push_back(copy.transform.LocalRotation());
            }
            car->FixedUpdate();
            car->Update();
            // The dot product of two equal rotations is 1 or -1, as q and -q are the same turn. A
            // tolerance of 1e-6 here allows about 0.16 degrees between them.
            for (size_t i = 0; i < car->wheels.size(); ++i)
                EXPECT_NEAR(std::fabs(glm::dot(car->wheels[i]->transform.LocalRotation(), expected[i])), 1.0f, 1e-6f)
                    << "car yaw " << carYaw << ", wheel " << i;
        }
}

TEST(Labels, OpponentLabelsTurnTheirReadableFaceToTheCamera) {
    // Labels right under the car, and under a name tag on a turned car (the tag's pose is shared).
    for (const bool underTag : {false, true}) {
        CarRig rig;
        auto* car = rig.AddCar("opponent", {100}, true);
        car->transform().SetPosition({4, 0, 20});
        if (underTag) {
            car->transform().SetLocalRotation(Platform::Transform::Euler({0.0f, 30.0f, 0.0f}));
            Platform::GameObject* tag = car->gameObject().CreateChild("Name Tag");
            tag->transform.SetLocalPosition({0.0f, 2.2f, 0.0f});
            // The tag's roll of 10 and the car's yaw of 30 both reach the labels through their
            // parents, so a label that only set a local angle would end up tilted.
            tag->transform.SetLocalRotation(Platform::Transform::Euler({0.0f, 0.0f, 10.0f}));
            for (Platform::Component* label : {static_cast<Platform::Component*>(car->avatarPlaceholder.Get()),
                                               static_cast<Platform::Component*>(car->nicknamePlaceholder.Get())})
                label->gameObject().SetParent(tag);
            // Moves the nickname off the tag's centre, so its direction to the camera differs from
            // the avatar's and one shared rotation for both would not pass.
            car->nicknamePlaceholder->transform().SetLocalPosition({0.5f, 0.3f, 0.0f});
        }
        rig.Boot();
        car->Update(); // once a drawn frame
        const glm::vec3 eye = rig.race->mainCamera->transform().Position();
        for (Platform::Transform* t : {&car->avatarPlaceholder->transform(), &car->nicknamePlaceholder->transform()}) {
            const glm::vec3 toCamera = glm::normalize(eye - t->Position());
            // The face that can be read is the one behind Forward, so a label facing the camera
            // has its Forward pointing straight away from it, which gives -1.
            EXPECT_NEAR(glm::dot(t->Forward(), toCamera), -1.0f, 1e-4f) << "under a tag: " << underTag;
            // Facing the camera leaves the roll about the line of sight open; a level Right and an
            // Up that points upward settle it.
            EXPECT_NEAR(t->Right().y, 0.0f, 1e-4f) << "the label stays level, under a tag: " << underTag;
            EXPECT_GT(t->Up().y, 0.0f) << "the label stays upright, under a tag: " << underTag;
        }
    }
}

} // namespace
} // namespace Korvane::Velotrix
