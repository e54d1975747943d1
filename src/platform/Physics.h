// Box colliders and the one query the game needs: a ray cast straight down.
#pragma once
#include "platform/GameObject.h"

#include <optional>

namespace Platform {

class Scene;

class BoxCollider final : public Component {
    VELOTRIX_COMPONENT(BoxCollider)
public:
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};
    void Fields(FieldVisitor& v) override;
};

// Rigid bodies exist only so content can carry them; nothing simulates them.
class Rigidbody final : public Component {
    VELOTRIX_COMPONENT(Rigidbody)
public:
    float mass = 1;
    void Fields(FieldVisitor& v) override;
};

struct RaycastHit {
    glm::vec3 point{0.0f};
    float distance = 0;
    BoxCollider* collider = nullptr;
};

class Physics {
public:
    // Casts a ray from origin straight down (-Y) up to maxDistance against the active box colliders of
    // the scene (boxes are treated in their object's world frame); returns the nearest hit.
    static std::optional<RaycastHit> RaycastDown(const Scene& scene, const glm::vec3& origin, float maxDistance = 1e6f);
};

} // namespace Platform
