/*
 * Draws launch smoke, nitro flames and a camera kick from flags and counters that the race and its
 * cars keep. Start fills a pool of hidden puffs; once both cars are there, Update finds their rear
 * wheels, gives each car a flame, then watches for the start signal and times the smoke. Puffs are
 * emitted before MovePuffs runs in the same frame, because that step gives a new puff its size,
 * opacity and rotation. Both cars share the pool and its ring index. All timing adds up game frame
 * time, so a pause freezes the effects.
 */
#include "race/RaceEffects.h"

#include "platform/Engine.h"
#include "race/GameManager.h"
#include "vehicle/VehicleController.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace Korvane::Velotrix {

using Platform::Engine;
using Platform::GameObject;
using Platform::MeshRenderer;

namespace {
constexpr size_t kPuffs = 40; // enough for both cars' worst launch at once
} // namespace

void RaceEffects::Fields(Platform::FieldVisitor& v) {
    Platform::Field(v, "smokePicture", smokePicture);
    Platform::Field(v, "smokeColor", smokeColor);
    Platform::Field(v, "launchPuffs", launchPuffs);
    Platform::Field(v, "smokeLife", smokeLife);
    Platform::Field(v, "smokeSize", smokeSize);
    Platform::Field(v, "flameColor", flameColor);
    Platform::Field(v, "flameLength", flameLength);
    Platform::Field(v, "exhaust", exhaust);
    Platform::Field(v, "shiftKick", shiftKick);
    Platform::Field(v, "shiftKickTime", shiftKickTime);
}

// A xorshift step: a seed other than zero never becomes zero, while zero would stay zero for good.
// The top 24 bits fit a float exactly, so the result may be 0 but never reaches 1.
float RaceEffects::Next() {
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    return float(seed_ >> 8) / float(1u << 24);
}

// Rises in a straight line over the first 15%, then falls along a square. With length 0.45 the
// peak of 1 comes at 0.0675 s, and halfway through the fall, at about 0.259 s, the share is 0.25.
// The negated tests also turn NaN and a zero length into 0.
float RaceEffects::KickAt(float t, float length) {
    if (!(t > 0.0f) || !(t < length)) return 0.0f;
    const float rise = 0.15f * length;
    if (t < rise) return t / rise;
    const float u = (t - rise) / (length - rise);
    return (1.0f - u) * (1.0f - u);
}

int RaceEffects::PuffsFor(bool perfect, bool good) const {
    const float n = perfect ? launchPuffs.x : good ? launchPuffs.y : launchPuffs.z;
    // The cap shares the pool among two driven wheels on each of two cars: 4 wheels with 10 puffs
    // each make the 40. A negative authored count becomes 0, which means no smoke.
    return std::clamp(int(std::lround(n)), 0, int(kPuffs / 4));
}

void RaceEffects::Start() {
    if (!smokePicture) return;
    Engine& engine = Engine::Get();
    GameObject* holder = engine.CreateObject("Tyre Smoke");
    for (size_t i = 0; i < kPuffs; ++i) {
        GameObject* o = engine.CreateObject("Puff", holder);
        auto* mr = o->AddComponent<MeshRenderer>();
        mr->mesh = Platform::MeshKind::Plane;
        mr->texture = smokePicture;
        mr->color = smokeColor;
        o->SetActive(false);
        puffs_.push_back({o, mr});
    }
}

void RaceEffects::BuildCar(CarLook& look, VehicleController* car) {
    look.car = car;
    if (!car) return;
    GameObject& root = car->gameObject();
    // The driven wheels are the two rearmost; the exhaust sits behind them unless the car places one.
    std::vector<std::pair<float, GameObject*>> byZ;
    for (const auto& w : car->wheels)
        if (w) byZ.emplace_back(root.transform.InverseTransformPoint(w->transform.Position()).z, w.Get());
    // Rearmost first, by z in the car's own space: of wheels at 1.3, -1.3, 1.3 and -1.3, the two
    // at -1.3 come to the front.
    std::sort(byZ.begin(), byZ.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < byZ.size() && i < 2; ++i) look.drivenWheels.emplace_back(byZ[i].second);
    GameObject* flame = Engine::Get().CreateObject("Nitro Flame", &root);
    GameObject* marked = root.Find("Exhaust");
    if (!marked) marked = root.Find("Body/Exhaust 0"); // a model's first tail pipe
    // A marked exhaust is matched in world space, the fallback in the car's space: there an
    // authored z of -0.95 behind a rearmost wheel at -1.3 puts the flame at -2.25.
    if (marked)
        flame->transform.SetPosition(marked->transform.Position());
    else
        flame->transform.SetLocalPosition(exhaust + glm::vec3(0, 0, byZ.empty() ? -1.3f : byZ.front().first));
    // The core must be added before the glow, as ShowFlame tells them apart by their order among
    // the components.
    auto* core = flame->AddComponent<MeshRenderer>();
    core->mesh = Platform::MeshKind::Sphere;
    core->color = {1.0f, 0.92f, 0.7f, 1};
    core->emission = {0.9f, 0.75f, 0.45f, 1};
    auto* glow = flame->AddComponent<MeshRenderer>();
    glow->mesh = Platform::MeshKind::Sphere;
    glow->color = flameColor;
    glow->emission = {flameColor.r, flameColor.g * 0.8f, flameColor.b * 0.5f, 1};
    flame->SetActive(false);
    look.flame = flame;
}

void RaceEffects::Build(GameManager& race) {
    built_ = true;
    BuildCar(player_, race.playerController.Get());
    BuildCar(opponent_, race.opponentController.Get());
    shiftsSeen_ = race.perfectShifts;
}

void RaceEffects::StartSmoke(CarLook& look, bool perfect, bool good) {
    const int puffs = PuffsFor(perfect, good);
    if (puffs == 0 || look.drivenWheels.empty()) return;
    // A clean launch leaves a short wisp; an unjudged one spins the tyres for most of a second.
    look.emitLeft = perfect ? 0.25f : good ? 0.45f : 0.7f;
    // Five puffs over 0.7 s give one per wheel every 0.14 s. The early return above keeps a count
    // of 0 out of this division.
    look.emitEvery = look.emitLeft / float(puffs);
    look.emitClock = 0;
    look.puffScale = perfect ? 0.8f : good ? 1.0f : 1.25f;
}

// Takes the next puff of the ring for each driven wheel, so a full pool gives up its oldest puff
// early. The pool must not be empty, since the index is taken modulo its size.
void RaceEffects::Emit(const CarLook& look, float) {
    const VehicleController* car = look.car.Get();
    if (!car) return;
    const glm::vec3 back = -car->transform().Forward();
    for (const auto& wheel : look.drivenWheels) {
        if (!wheel) continue;
        Puff& p = puffs_[nextPuff_];
        nextPuff_ = (nextPuff_ + 1) % puffs_.size();
        glm::vec3 at = wheel->transform.Position();
        at.y = car->transform().Position().y + 0.25f;
        // A world point is set as the local position, which agrees only while the holder keeps an
        // identity transform.
        p.object->transform.SetLocalPosition(at);
        p.drift = back * (1.0f + Next()) + glm::vec3((Next() - 0.5f) * 1.2f, 0.4f + 0.4f * Next(), 0);
        p.spin = Next() * 6.2832f;
        p.scale = look.puffScale * (0.8f + 0.4f * Next());
        p.age = 0;
        p.live = true;
        p.object->SetActive(true);
    }
}

void RaceEffects::MovePuffs(float frameTime, const glm::vec3& eye) {
    for (Puff& p : puffs_) {
        if (!p.live) continue;
        p.age += frameTime;
        const float t = p.age / std::max(smokeLife, 0.05f);
        if (t >= 1.0f) {
            p.live = false;
            p.object->SetActive(false);
            continue;
        }
        Platform::Transform& tr = p.object->transform;
        tr.SetLocalPosition(tr.LocalPosition() + p.drift * frameTime);
        // Drag: a frame of 0.1 s keeps 85% of the drift, and the floor at 0 stops a frame longer
        // than 2/3 s from reversing it.
        p.drift *= std::max(0.0f, 1.0f - 1.5f * frameTime);
        const float size = smokeSize * p.scale * (0.3f + 0.7f * std::sqrt(t));
        p.renderer->size = {size, 1, size};
        p.renderer->color.a = smokeColor.a * std::pow(1.0f - t, 1.5f) * std::min(1.0f, p.age / 0.08f);
        // A flat puff turned to face the eye, spun so that no two look alike.
        const glm::vec3 toEye = eye - tr.LocalPosition();
        const float length = glm::length(toEye);
        const glm::vec3 up{0, 1, 0};
        const glm::quat face = length > 1e-3f ? glm::quat(up, toEye / length) : glm::quat(1, 0, 0, 0);
        // The spin comes first, about the plane's own normal, then the turn to the eye; in the
        // other order the puff would tilt away from the eye.
        tr.SetLocalRotation(face * glm::angleAxis(p.spin, up));
    }
}

void RaceEffects::ShowFlame(CarLook& look, float time) {
    const VehicleController* car = look.car.Get();
    GameObject* flame = look.flame.Get();
    if (!car || !flame) return;
    const bool burning = car->isNitro && !car->isFinished;
    if (flame->ActiveSelf() != burning) flame->SetActive(burning);
    if (!burning) return;
    // It flickers: its length follows two quick waves of the game's clock.
    const float length = flameLength * (0.85f + 0.12f * std::sin(time * 47.0f) + 0.08f * std::sin(time * 113.0f));
    int i = 0;
    for (const auto& c : flame->Components()) {
        auto* mr = dynamic_cast<MeshRenderer*>(c.get());
        if (!mr) continue;
        const float width = i == 0 ? 0.13f : 0.3f, reach = i == 0 ? length * 0.7f : length;
        mr->size = {width, width, reach};
        // Moved back by half its reach, so the front end stays at the exhaust while the length
        // flickers.
        mr->offset = {0, 0, -reach * 0.5f};
        ++i;
    }
}

void RaceEffects::Kick(GameManager& race, float frameTime) {
    Platform::Camera* camera = race.mainCamera.Get();
    if (!camera) return;
    Platform::Transform& pose = camera->transform();
    if (race.perfectShifts > shiftsSeen_) {
        shiftsSeen_ = race.perfectShifts;
        // The resting view is stored only when no kick is running. A shift during a kick restarts
        // it from the same base; storing the displaced view instead would make the camera creep
        // with each such shift.
        if (kickAge_ < 0) {
            baseFieldOfView_ = camera->fieldOfView;
            baseCameraPosition_ = pose.LocalPosition();
        }
        kickAge_ = 0;
    }
    if (kickAge_ < 0) return;
    kickAge_ += frameTime;
    const float k = KickAt(kickAge_, shiftKickTime);
    if (kickAge_ >= shiftKickTime) {
        kickAge_ = -1;
        camera->fieldOfView = baseFieldOfView_;
        pose.SetLocalPosition(baseCameraPosition_);
        return;
    }
    // The view widens and the camera drops back a little, as if the car leapt ahead.
    camera->fieldOfView = baseFieldOfView_ + shiftKick * k;
    pose.SetLocalPosition(baseCameraPosition_ + glm::vec3(0, -0.04f, -0.3f) * k);
}

void RaceEffects::Update() {
    if (!race_) race_ = gameObject().GetComponent<GameManager>();
    if (!race_) race_ = Engine::Get().FindComponent<GameManager>();
    GameManager* race = race_.Get();
    if (!race) return;
    if (!built_) {
        if (!race->playerController || !race->opponentController) return;
        Build(*race);
    }
    const float frameTime = Engine::Get().time().deltaTime;
    clock_ += frameTime;
    // StartRace sets gameStarted and judges the launch in one call, so the judgement is already
    // there when the flag is seen.
    if (!started_ && race->gameStarted) {
        started_ = true;
        StartSmoke(player_, race->playerPerfectStart, race->playerGoodStart);
        if (!race->opponentController->multiplayerCar) StartSmoke(opponent_, race->opponentPerfectStart, false);
    }
    for (CarLook* look : {&player_, &opponent_}) {
        if (!puffs_.empty() && look->emitLeft > 0 && frameTime > 0) {
            look->emitClock -= frameTime;
            look->emitLeft -= frameTime;
            // A long frame emits several rounds at once: at an interval of 0.14 s, a first frame
            // of 0.3 s gives three. The 0.01 floor makes sure that the loop ends.
            while (look->emitClock <= 0) {
                Emit(*look, frameTime);
                look->emitClock += std::max(look->emitEvery, 0.01f);
            }
        }
        ShowFlame(*look, clock_);
    }
    glm::vec3 eye{0.0f};
    if (const Platform::Camera* camera = race->mainCamera.Get()) eye = camera->transform().Position();
    MovePuffs(frameTime, eye);
    Kick(*race, frameTime);
}

} // namespace Korvane::Velotrix
