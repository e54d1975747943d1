#include "platform/Physics.h"

#include "platform/Scene.h"

#include <cmath>
#include <glm/gtc/matrix_inverse.hpp>

namespace Platform {

void BoxCollider::Fields(FieldVisitor& v) {
    Field(v, "center", center);
    Field(v, "size", size);
}

void Rigidbody::Fields(FieldVisitor& v) { Field(v, "mass", mass); }

namespace {
// Distance along the world ray (origin, straight down) at which it enters the box, if it does
// within maxDistance. The ray is carried into the box's local frame, where the box is axis-aligned;
// the frame is affine, so the ray parameter there is still the world distance.
std::optional<float> EnterDistance(const BoxCollider& box, const glm::vec3& origin, float maxDistance) {
    const glm::mat4 toWorld = box.transform().LocalToWorld();
    if (std::abs(glm::determinant(glm::mat3(toWorld))) < 1e-12f) return std::nullopt; // flattened box
    const glm::mat4 toLocal = glm::inverse(toWorld);
    const glm::vec3 o = glm::vec3(toLocal * glm::vec4(origin, 1.0f));
    const glm::vec3 d = glm::vec3(toLocal * glm::vec4(0.0f, -1.0f, 0.0f, 0.0f));
    const glm::vec3 half = glm::abs(box.size) * 0.5f;
    const glm::vec3 lo = box.center - half, hi = box.center + half;
    float enter = -INFINITY, leave = INFINITY;
    for (int axis = 0; axis < 3; ++axis) {
        if (std::abs(d[axis]) < 1e-12f) {
            if (o[axis] < lo[axis] || o[axis] > hi[axis]) return std::nullopt; // parallel and outside
            continue;
        }
        float t0 = (lo[axis] - o[axis]) / d[axis], t1 = (hi[axis] - o[axis]) / d[axis];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    // A ray that starts inside a box does not hit it (as with a ground probe started in a wall).
    if (enter > leave || enter < 0 || enter > maxDistance) return std::nullopt;
    return enter;
}
} // namespace

std::optional<RaycastHit> Physics::RaycastDown(const Scene& scene, const glm::vec3& origin, float maxDistance) {
    std::optional<RaycastHit> best;
    scene.ForEachObject([&](GameObject& o) {
        if (!o.ActiveInHierarchy()) return;
        for (const auto& c : o.Components()) {
            auto* box = dynamic_cast<BoxCollider*>(c.get());
            if (!box || !box->enabled) continue;
            auto t = EnterDistance(*box, origin, maxDistance);
            if (!t || (best && *t >= best->distance)) continue;
            best = RaycastHit{origin + glm::vec3(0, -*t, 0), *t, box};
        }
    });
    return best;
}

} // namespace Platform
