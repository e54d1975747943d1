// RaceEffects: what a race shows of what the drivers did, as presentation beside the race: tyre
// smoke at each car's launch (a wisp after a perfect start, more after a good one, a cloud when
// the launch was not judged), a flame at each car's exhaust while its nitro burns, and a brief kick
// of the race camera at each of the player's perfect shifts.
// It reads the race controller and the cars and writes only objects of its own and the race
// camera's field of view and offset: no value that decides the race, and no draw from the shared
// random source (the smoke varies by a sequence of its own).
// Includes the engine's object model and meshes; placed on a race scene's controller object.
#pragma once
#include "platform/GameObject.h"
#include "platform/Render.h"

#include <cstdint>
#include <vector>

namespace Korvane::Velotrix {

class GameManager;
class VehicleController;

class RaceEffects final : public Platform::Component {
    VELOTRIX_COMPONENT(RaceEffects)
public:
    // --- Authored ---
    Platform::AssetRef<Platform::Picture> smokePicture; // a soft round puff; none: no smoke
    Platform::Color smokeColor{0.85f, 0.85f, 0.86f, 0.55f};
    glm::vec3 launchPuffs{1, 3, 5}; // puffs per driven wheel after a perfect, a good and an unjudged launch
    float smokeLife = 0.9f;         // seconds a puff lives
    float smokeSize = 1.6f;         // a puff's width at the end of its life, world units
    Platform::Color flameColor{1.0f, 0.55f, 0.18f, 0.8f};
    float flameLength = 0.9f;               // world units behind the exhaust
    glm::vec3 exhaust{0.45f, 0.3f, -0.95f}; // behind the rear axle, when the car has no "Exhaust" object
    float shiftKick = 7;                    // degrees the race camera's view widens at a perfect shift
    float shiftKickTime = 0.45f;            // seconds until it is back

    void Fields(Platform::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    // The kick's share (0..1) at t seconds of a kick lasting length: a fast rise, a slower fall.
    static float KickAt(float t, float length);
    // Puffs per driven wheel for a car's launch: perfect, good or neither.
    int PuffsFor(bool perfect, bool good) const;

private:
    struct Puff {
        Platform::GameObject* object = nullptr;
        Platform::MeshRenderer* renderer = nullptr;
        glm::vec3 drift{0.0f};
        float age = 0, spin = 0, scale = 1;
        bool live = false;
    };
    struct CarLook {
        Platform::Ref<VehicleController> car;
        Platform::Ref<Platform::GameObject> flame;
        std::vector<Platform::Ref<Platform::GameObject>> drivenWheels;
        float emitLeft = 0; // seconds of launch smoke still to come
        float emitEvery = 0, emitClock = 0;
        float puffScale = 1;
    };
    void Build(GameManager& race);
    void BuildCar(CarLook& look, VehicleController* car);
    void StartSmoke(CarLook& look, bool perfect, bool good);
    void Emit(const CarLook& look, float frameTime);
    void MovePuffs(float frameTime, const glm::vec3& eye);
    void ShowFlame(CarLook& look, float time);
    void Kick(GameManager& race, float frameTime);
    float Next(); // 0..1 from the effects' own sequence

    Platform::Ref<GameManager> race_;
    CarLook player_, opponent_;
    std::vector<Puff> puffs_;
    size_t nextPuff_ = 0;
    bool built_ = false, started_ = false;
    uint32_t seed_ = 0x2545F491u;
    float clock_ = 0;
    // The camera kick: the camera's own pose while it runs.
    int32_t shiftsSeen_ = 0;
    float kickAge_ = -1;
    float baseFieldOfView_ = 0;
    glm::vec3 baseCameraPosition_{0.0f};
};

} // namespace Korvane::Velotrix
