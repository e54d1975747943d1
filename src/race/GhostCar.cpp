#include "race/GhostCar.h"

#include "platform/Engine.h"
#include "platform/Preferences.h"
#include "platform/Render.h"
#include "vehicle/VehicleController.h"

#include <algorithm>

namespace Korvane::Velotrix {

namespace {

// Copies what is drawn of from's subtree under to, object by object with their local poses: meshes,
// models and the paint. Nothing else: no controller, collider, sound or label.
void CopyMeshes(const Platform::GameObject& from, Platform::GameObject& to) {
    to.transform.SetLocalPosition(from.transform.LocalPosition());
    to.transform.SetLocalRotation(from.transform.LocalRotation());
    to.transform.localScale = from.transform.localScale;
    for (const auto& c : from.Components())
        if (dynamic_cast<const Platform::MeshRenderer*>(c.get()) ||
            dynamic_cast<const Platform::ModelRenderer*>(c.get()) || dynamic_cast<const Platform::Paint*>(c.get()))
            to.AddComponent(c->Clone());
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
    // Washed toward a pale blue and faintly lit of its own, so it reads as a ghost over dark asphalt too.
    auto* tint = object->AddComponent<Platform::Tint>();
    tint->color = {kTint.r, kTint.g, kTint.b, kAlpha};
    tint->wash = 0.5f;
    tint->emission = {kTint.r * 0.3f, kTint.g * 0.3f, kTint.b * 0.3f, 1};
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
