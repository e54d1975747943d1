/*
 * Holds the transform arithmetic, the journal of previous poses, the ownership tree of game
 * objects, the component and handle basics, and the copying of whole trees. A transform stores its
 * pose relative to the parent; world values are worked out by walking up the parents on demand,
 * and world setters convert back to local ones. A parent owns its children, so reparenting takes
 * the object out of its old owner and hands it to the new one, with the scene pointer passed down
 * the subtree. Switching an object on or adding a component asks the engine to wake the tree, but
 * only when the object is in a scene and active all the way up.
 */
#include "platform/GameObject.h"

#include "platform/Engine.h"
#include "platform/Scene.h"

#include <cassert>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>
#include <map>

namespace Platform {

// ---------------------------------------------------------------- Transform

namespace {
// Brings an angle into 0 up to but not including 360: -90 gives 270, and 725 gives 5.
float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    // fmod of a value just below 0 can round up to 360
    return d >= 360.0f ? 0.0f : d;
}
} // namespace

// Applied to a vector, the z turn acts first, then x, then y. ToEuler relies on this order, so the
// two must change together.
glm::quat Transform::Euler(const glm::vec3& deg) {
    const glm::vec3 r = glm::radians(deg);
    // An axis turned by 0 contributes the identity: skipping it saves a sine, a cosine and a product
    // (a wheel spins about one axis, a needle or a lean turns about one).
    glm::quat q(1.0f, 0.0f, 0.0f, 0.0f);
    bool turned = false;
    auto apply = [&](float angle, const glm::vec3& axis) {
        if (angle == 0.0f) return;
        const glm::quat a = glm::angleAxis(angle, axis);
        // The first turned axis is taken as it is, which saves multiplying by the identity.
        q = turned ? q * a : a;
        turned = true;
    };
    apply(r.y, glm::vec3(0, 1, 0));
    apply(r.x, glm::vec3(1, 0, 0));
    apply(r.z, glm::vec3(0, 0, 1));
    return q; // qY * qX * qZ
}

glm::vec3 Transform::ToEuler(const glm::quat& q) {
    // Rotation matrix M = Ry * Rx * Rz; glm stores columns, so M(row, col) = m[col][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // For this order of turns M(1, 2) is -sin(x), so the x angle can be read from it alone.
    const float m12 = m[2][1];
    float x, y, z;
    // Near 90 degrees cos(x) goes to 0 and the terms used for y and z vanish with it. The limit
    // also keeps rounding from passing asin a value beyond 1, which would give NaN.
    if (std::abs(m12) < 0.9999999f) {
        x = std::asin(-m12);
        // These two terms are sin(y)cos(x) and cos(y)cos(x); the common factor cos(x) is positive
        // here and drops out of atan2. The z line works the same way.
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else { // looking straight up or down: put all of the turn in y
        x = m12 < 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        // At x = 90 only the difference y - z can be recovered: angles (90, 50, 20) come back as
        // (90, 30, 0), which is the same rotation.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

// ---------------------------------------------------------------- pose journal

PoseJournal* PoseJournal::current = nullptr;

// Transforms may outlive the journal; clearing their back pointers stops their destructors from
// calling Drop on a journal that is gone.
PoseJournal::~PoseJournal() {
    for (Transform* t : kept_) t->journal_ = nullptr;
    if (current == this) current = nullptr;
}

// Must run before the pose changes and while t is in no journal: a second call would overwrite the
// saved pose with a later one and list t twice.
void PoseJournal::Keep(Transform& t) {
    t.previousPosition = t.position_;
    t.previousRotation = t.rotation_;
    t.journal_ = this;
    t.slot_ = kept_.size();
    kept_.push_back(&t);
}

// Removes in constant time by moving the last entry into the hole, so the order is not kept:
// dropping A from A, B, C leaves C, B. The moved entry needs its new slot number, or its own Drop
// would hit the wrong place. If t is itself the last entry, the assignments change nothing and the
// pop removes it.
void PoseJournal::Drop(Transform& t) {
    Transform* last = kept_.back();
    kept_[t.slot_] = last;
    last->slot_ = t.slot_;
    kept_.pop_back();
    t.journal_ = nullptr;
}

// Brings the previous pose up to the current one for what was kept, so a transform that now rests
// has no motion left to blend. Clearing journal_ lets it be kept again in the new step.
void PoseJournal::StartStep() {
    for (Transform* t : kept_) {
        t->previousPosition = t->position_;
        t->previousRotation = t->rotation_;
        t->movedInLastStep = false;
        t->journal_ = nullptr;
    }
    kept_.clear();
}

Transform::~Transform() {
    // Otherwise the journal would keep a pointer to a destroyed transform.
    if (journal_) journal_->Drop(*this);
}

glm::mat4 Transform::LocalToWorld() const {
    // translate * rotate * scale written out: the rotation's columns scaled, the position last.
    // The full products add only zeros to these terms, so the values are the same.
    const glm::mat3 r = glm::mat3_cast(rotation_);
    glm::mat4 local(1.0f);
    local[0] = glm::vec4(r[0] * localScale.x, 0.0f);
    local[1] = glm::vec4(r[1] * localScale.y, 0.0f);
    local[2] = glm::vec4(r[2] * localScale.z, 0.0f);
    local[3] = glm::vec4(position_, 1.0f);
    // The parent's matrix stands on the left, so a point is taken through the local pose first and
    // then up the chain to the root.
    if (owner_ && owner_->Parent()) return owner_->Parent()->transform.LocalToWorld() * local;
    return local;
}

glm::vec3 Transform::Position() const {
    if (!owner_ || !owner_->Parent()) return position_;
    return owner_->Parent()->transform.TransformPoint(position_);
}

void Transform::SetPosition(const glm::vec3& world) {
    if (!owner_ || !owner_->Parent()) {
        SetLocalPosition(world);
        return;
    }
    SetLocalPosition(owner_->Parent()->transform.InverseTransformPoint(world));
}

namespace {
// Compares exactly on purpose: a tolerance would drop very small turns from the products built on
// this test.
bool IsIdentity(const glm::quat& q) { return q.w == 1.0f && q.x == 0.0f && q.y == 0.0f && q.z == 0.0f; }

// The same product, recursively, for chains with more turned ancestors than the walk below keeps.
glm::quat DeepRotation(const GameObject* o) {
    return o->Parent() ? DeepRotation(o->Parent()) * o->transform.LocalRotation() : o->transform.LocalRotation();
}

// World rotation of the parent chain above a transform: the product of the ancestors' local
// rotations from the top down, walked once without recursion. Unturned ancestors (most of a UI
// tree) are left out of the product, and a chain of them gives the identity.
glm::quat ParentRotation(const GameObject* parent) {
    constexpr int kMax = 32;
    const glm::quat* turned[kMax];
    int n = 0;
    for (const GameObject* p = parent; p; p = p->Parent()) {
        if (IsIdentity(p->transform.LocalRotation())) continue;
        // Only turned ancestors count towards the limit. The partial list is abandoned and the
        // whole chain is computed again from parent.
        if (n == kMax) return DeepRotation(parent);
        turned[n++] = &p->transform.LocalRotation();
    }
    if (n == 0) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    // The list runs from the nearest ancestor to the topmost, so it is multiplied from its end:
    // three entries give turned[2] * turned[1] * turned[0].
    glm::quat r = *turned[n - 1];
    for (int i = n - 2; i >= 0; --i) r = r * *turned[i];
    return r;
}
} // namespace

// The transform's own rotation is not looked at, and an object without a parent gives true.
bool Transform::ParentIsUnturned() const {
    for (const GameObject* p = owner_ ? owner_->Parent() : nullptr; p; p = p->Parent())
        if (!IsIdentity(p->transform.LocalRotation())) return false;
    return true;
}

glm::quat Transform::Rotation() const {
    if (!owner_ || !owner_->Parent()) return rotation_;
    const glm::quat parent = ParentRotation(owner_->Parent());
    return IsIdentity(parent) ? rotation_ : parent * rotation_;
}

void Transform::SetRotation(const glm::quat& world) {
    if (!owner_ || !owner_->Parent()) {
        SetLocalRotation(glm::normalize(world));
        return;
    }
    // World is parent * local, so local is inverse(parent) * world: under a parent turned 90
    // degrees about y, a world turn of 120 about y is stored as 30.
    const glm::quat parent = ParentRotation(owner_->Parent());
    SetLocalRotation(glm::normalize(IsIdentity(parent) ? world : glm::inverse(parent) * world));
}

glm::vec3 Transform::LocalEulerAngles() const { return ToEuler(rotation_); }
void Transform::SetLocalEulerAngles(const glm::vec3& d) { SetLocalRotation(Euler(d)); }
glm::vec3 Transform::EulerAngles() const { return ToEuler(Rotation()); }
void Transform::SetEulerAngles(const glm::vec3& d) { SetRotation(Euler(d)); }

glm::vec3 Transform::Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::Right() const { return Rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::Up() const { return Rotation() * glm::vec3(0, 1, 0); }

// Lets a caller work out the parent's matrix and rotation once and use them for both the position
// and the turn, as LookAt does. For a root, parented stays false and the other members must not be
// relied on.
Transform::ParentPose Transform::PoseOfParent() const {
    if (!owner_ || !owner_->Parent()) return {};
    const GameObject* parent = owner_->Parent();
    return {true, parent->transform.LocalToWorld(), ParentRotation(parent)};
}

glm::vec3 Transform::PositionUnder(const ParentPose& parent) const {
    return parent.parented ? glm::vec3(parent.toWorld * glm::vec4(position_, 1.0f)) : position_;
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    const ParentPose parent = PoseOfParent();
    LookAlong(target - PositionUnder(parent), parent, worldUp);
}

void Transform::LookAlong(const glm::vec3& forward, const ParentPose& parent, const glm::vec3& worldUp) {
    const float length2 = glm::dot(forward, forward);
    // The limit is on the squared length, so a target closer than about 1e-6 units gives no
    // direction and the rotation stays as it was.
    if (length2 < 1e-12f) return;
    const glm::vec3 f = forward / std::sqrt(length2);
    // Straight up or down along worldUp, the up axis is taken from +Z instead.
    const float along = glm::dot(f, worldUp);
    // Squaring covers both up and down and spares normalising worldUp. The limit 0.9999 is the
    // cosine of about 0.8 degrees; closer than that the cross product below would be too short to
    // give a dependable right axis.
    const glm::vec3 up = along * along > 0.9999f * 0.9999f * glm::dot(worldUp, worldUp) ? glm::vec3(0, 0, 1) : worldUp;
    // Basis with +Z forward, +Y up, +X right (right = up x forward).
    const glm::vec3 r = glm::normalize(glm::cross(up, f));
    glm::mat3 m;
    m[0] = r;
    // Needs no normalising, because f and r are perpendicular unit vectors.
    m[1] = glm::cross(f, r);
    m[2] = f;
    const glm::quat world = glm::quat_cast(m);
    // SetRotation with the parent's rotation at hand.
    const bool unturned = !parent.parented || IsIdentity(parent.rotation);
    SetLocalRotation(glm::normalize(unturned ? world : glm::inverse(parent.rotation) * world));
}

void Transform::Rotate(const glm::vec3& degrees) {
    SetLocalRotation(glm::normalize(TurnedBy(rotation_, Euler(degrees))));
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(LocalToWorld() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    // Requires a non-zero scale on each axis up the whole chain, since a matrix flattened by a 0
    // has no inverse. SetPosition depends on this for the parent's chain.
    return glm::vec3(glm::inverse(LocalToWorld()) * glm::vec4(world, 1.0f));
}

// ---------------------------------------------------------------- GameObject

GameObject::GameObject(std::string n) : name(std::move(n)) { transform.owner_ = this; }

GameObject::~GameObject() {
    TreeChanged();
    // Children first, then components, in reverse order of creation.
    children_.clear();
    while (!components_.empty()) components_.pop_back();
}

bool GameObject::ActiveInHierarchy() const {
    // An object outside a scene counts as inactive whatever its flags, which is why a tree can be
    // built or copied without waking its components.
    if (!scene_) return false;
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_ || o->destroyed_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    TreeChanged();
    // Under an inactive parent only the flag changes; the waking is left to the moment that parent
    // is switched on.
    if (active && ActiveInHierarchy())
        if (Engine* e = Engine::TryGet()) e->AwakeTree(*this);
}

void GameObject::SetSceneRecursive(Scene* scene) {
    TreeChanged();
    scene_ = scene;
    for (auto& c : children_) c->SetSceneRecursive(scene);
}

void GameObject::AttachChild(std::unique_ptr<GameObject> child) {
    child->parent_ = this;
    // Overwrites the scene pointer of the whole subtree, with null too when this object is in no
    // scene.
    child->SetSceneRecursive(scene_);
    children_.push_back(std::move(child));
}

std::unique_ptr<GameObject> GameObject::DetachChild(GameObject* child) {
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (it->get() == child) {
            std::unique_ptr<GameObject> out = std::move(*it);
            children_.erase(it);
            // The scene pointer is left set on purpose: SetParent still reads it to make a
            // detached child a root of the same scene.
            out->parent_ = nullptr;
            TreeChanged();
            return out;
        }
    }
    return nullptr;
}

// The local pose is not converted, so under a new parent the object's world pose follows that
// parent. Naming the current parent again does nothing and keeps the order among siblings.
void GameObject::SetParent(GameObject* parent) {
    if (parent == parent_) return;
    for (GameObject* p = parent; p; p = p->parent_)
        if (p == this) return; // would make a cycle
    std::unique_ptr<GameObject> self;
    if (parent_) {
        self = parent_->DetachChild(this);
    } else if (scene_) {
        self = scene_->RemoveRoot(this);
    }
    assert(self && "SetParent: the object must belong to a scene or a parent");
    // Where assert is compiled out, this is what stops a null pointer from being attached.
    if (!self) return;
    if (parent) {
        parent->AttachChild(std::move(self));
    } else if (scene_) {
        scene_->AddRoot(std::move(self));
    }
}

GameObject* GameObject::Find(std::string_view path) const {
    if (path.empty() || path == ".") return const_cast<GameObject*>(this);
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (const auto& c : children_) {
        if (c->name == head && !c->destroyed_) {
            if (slash == std::string_view::npos) return c.get();
            // A miss does not end the search: for "Body/Wheel", if the first child named Body has
            // no Wheel, the next child named Body is tried.
            if (GameObject* found = c->Find(path.substr(slash + 1))) return found;
        }
    }
    return nullptr;
}

// Starts with the root's own name, whereas Find matches from the children down, so that first name
// must be cut off before the path is given to the root's Find.
std::string GameObject::Path() const { return parent_ ? parent_->Path() + "/" + name : name; }

Component* GameObject::AddComponent(std::unique_ptr<Component> c) {
    c->owner_ = this;
    c->awoken_ = false;
    c->started_ = false;
    // Taken before the move, and still valid when the vector grows, because only the owning
    // pointers are relocated.
    Component* raw = c.get();
    components_.push_back(std::move(c));
    TreeChanged();
    if (ActiveInHierarchy())
        if (Engine* e = Engine::TryGet()) e->AwakeTree(*this);
    return raw;
}

GameObject* GameObject::CreateChild(std::string childName) {
    return AddChild(std::make_unique<GameObject>(std::move(childName)));
}

GameObject* GameObject::AddChild(std::unique_ptr<GameObject> child) {
    GameObject* raw = child.get();
    AttachChild(std::move(child));
    return raw;
}

// ---------------------------------------------------------------- Component

Component::~Component() {
    // Routines are tied to their component and must not run on after it. TryGet allows for a
    // component destroyed when there is no engine.
    if (Engine* e = Engine::TryGet()) e->StopAllRoutines(*this);
}

void Component::StartRoutine(Routine routine) { Engine::Get().StartRoutine(*this, std::move(routine)); }

void Component::StopAllRoutines() {
    if (Engine* e = Engine::TryGet()) e->StopAllRoutines(*this);
}

// ---------------------------------------------------------------- Ref

void RefBase::Reset() {
    ptr_ = nullptr;
    token_.reset();
}

bool RefBase::Assign(Object* target) {
    if (!target) {
        Reset();
        return true;
    }
    // A refused target leaves the handle pointing where it did before; only null clears it.
    if (!accepts_(target)) return false;
    ptr_ = target;
    token_ = target->Token();
    return true;
}

bool RefBase::AssignFrom(GameObject* holder) {
    if (!holder) {
        Reset();
        return true;
    }
    // The object itself goes before its components, and those are tried in the order they were
    // added. With no match the handle is unchanged.
    if (accepts_(holder)) return Assign(holder);
    for (const auto& c : holder->Components())
        if (accepts_(c.get())) return Assign(c.get());
    return false;
}

namespace {
// Points references inside a copied tree at the copies.
class RemapVisitor final : public FieldVisitor {
public:
    explicit RemapVisitor(const std::map<const Object*, Object*>& map) : map_(map) {}
    void Reference(std::string_view, RefBase& ref) override {
        // An unset handle, or one to something outside the copied tree, is not in the map and
        // stays as it is.
        auto it = map_.find(ref.GetObject());
        if (it != map_.end()) ref.Assign(it->second);
    }
    void Record(std::string_view, RecordAccess& r) override { r.VisitFields(*this); }
    void List(std::string_view, ListAccess& l) override {
        for (size_t i = 0; i < l.Size(); ++i) l.VisitElement(i, *this);
    }

private:
    // Held by reference, so the map must outlive the visitor.
    const std::map<const Object*, Object*>& map_;
};

std::unique_ptr<GameObject> CopyTree(const GameObject& src, std::map<const Object*, Object*>& map,
                                     std::vector<Component*>& copies) {
    auto dst = std::make_unique<GameObject>(src.name);
    // Only records the pair: handles cannot be redirected yet, because their targets may lie in
    // branches still to be copied.
    map[&src] = dst.get();
    dst->SetActive(src.ActiveSelf());
    dst->transform.SetLocalPosition(src.transform.LocalPosition());
    dst->transform.SetLocalRotation(src.transform.LocalRotation());
    dst->transform.localScale = src.transform.localScale;
    for (const auto& c : src.Components()) {
        std::unique_ptr<Component> copy = c->Clone();
        map[c.get()] = copy.get();
        copies.push_back(copy.get());
        dst->AddComponent(std::move(copy)); // not in a scene yet: no creation step here
    }
    for (const auto& child : src.Children()) {
        // Skipped children get no map entry either, so copied handles are not redirected for them.
        if (child->IsDestroyed()) continue;
        dst->AddChild(CopyTree(*child, map, copies));
    }
    return dst;
}
} // namespace

std::unique_ptr<GameObject> CopyObjectTree(const GameObject& original) {
    std::map<const Object*, Object*> map;
    std::vector<Component*> copies;
    std::unique_ptr<GameObject> root = CopyTree(original, map, copies);
    // Runs once the map is complete, so a component in the first branch can refer to one in the
    // last and still be pointed at its copy.
    RemapVisitor remap(map);
    for (Component* c : copies) c->Fields(remap);
    return root;
}

} // namespace Platform
