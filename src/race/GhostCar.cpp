#include "race/GhostCar.h"

#include "platform/Engine.h"
#include "platform/Preferences.h"
#include "platform/Render.h"
#include "vehicle/VehicleController.h"

#include <algorithm>

namespace Korvane::Velotrix {

namespace {

// Copies the meshes of from's subtree under to, object by object with their local poses, each
// see-through. Nothing else is copied: no controller, collider, sound or label.
void CopyMeshes(const Platform::GameObject& from, Platform::GameObject& to) {
    to.transform.localPosition = from.transform.localPosition;
    to.transform.localRotation = from.transform.localRotation;
    to.transform.localScale = from.transform.localScale;
    if (const auto* mesh = from.GetComponent<Platform::MeshRenderer>()) {
        std::unique_ptr<Platform::Component> copy = mesh->Clone();
        auto* seeThrough = static_cast<Platform::MeshRenderer*>(copy.get());
        // Washed toward a pale blue and faintly lit of its own, so it reads as a ghost over dark asphalt too.
        auto wash = [](Platform::Color c) {
            const Platform::Color pale = GhostCar::kTint;
            return Platform::Color{(c.r + pale.r) * 0.5f, (c.g + pale.g) * 0.5f, (c.b + pale.b) * 0.5f,
                                   GhostCar::kAlpha};
        };
        seeThrough->color = wash(seeThrough->color);
        seeThrough->secondColor = wash(seeThrough->secondColor);
        seeThrough->emission = {GhostCar::kTint.r * 0.3f, GhostCar::kTint.g * 0.3f, GhostCar::kTint.b * 0.3f, 1};
        to.AddComponent(std::move(copy));
    }
    for (const auto& child : from.Children()) {
        if (!child->ActiveSelf()) continue;
        if (Platform::GameObject* made = Platform::Engine::Get().CreateObject(child->name, &to))
            CopyMeshes(*child, *made);
    }
}

} // namespace

GhostCar* GhostCar::Spawn(const VehicleController& car, std::vector<float> distances, float step, float startOffset) {
    if (distances.empty()) return nullptr;
    Platform::GameObject* object = Platform::Engine::Get().CreateObject("Ghost");
    if (!object) return nullptr;
    CopyMeshes(car.gameObject(), *object);
    object->transform.SetPosition(car.transform().Position());
    object->transform.SetRotation(car.transform().Rotation());
    auto* ghost = object->AddComponent<GhostCar>();
    ghost->run.step = step;
    ghost->run.startOffset = startOffset;
    ghost->run.distance = std::move(distances);
    // The car moves by its driving direction times each step's advance, so the same sum places the ghost.
    ghost->direction = car.drivingDirection;
    ghost->grid = car.transform().Position() - car.drivingDirection * car.distance;
    ghost->Place();
    return ghost;
}

bool GhostCar::Enabled() {
    Platform::Engine* engine = Platform::Engine::TryGet();
    return !engine || engine->prefs().GetInt(kPreferenceKey, 1) != 0;
}

void GhostCar::SetEnabled(bool on) {
    if (Platform::Engine* engine = Platform::Engine::TryGet()) engine->prefs().SetInt(kPreferenceKey, on ? 1 : 0);
}

void GhostCar::Go() {
    steps_ = 0;
    going_ = true;
    Place();
}

void GhostCar::FixedUpdate() {
    if (!going_) return;
    ++steps_;
    Place();
}

float GhostCar::DistanceAfter(int steps) const {
    const std::vector<float>& d = run.distance;
    if (d.empty()) return 0.0f;
    const size_t last = d.size() - 1;
    const size_t at = static_cast<size_t>(std::max(steps, 0));
    if (at <= last) return d[at];
    // Past the stored run (it ends at the finish): on at its last step's pace.
    const float pace = last > 0 ? d[last] - d[last - 1] : 0.0f;
    return d[last] + pace * static_cast<float>(at - last);
}

void GhostCar::Place() { transform().SetPosition(grid + direction * DistanceAfter(steps_)); }

} // namespace Korvane::Velotrix
