// Objects, components and transforms: the scene tree.
// A scene owns its root objects, an object owns its children and its components.
// Includes Fields.h and GLM only. Used by every component and by the scene and content code.
//
// Coordinates: +X right, +Y up, +Z forward. Rotations are quaternions; local Euler angles are in
// degrees and mean "turn about Z, then about X, then about Y" (q = qY * qX * qZ), read back in [0, 360).
#pragma once
#include "platform/Fields.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace Platform {

class Scene;
class Component;
class Engine;

// Common base of objects and components: identity and the token that handles watch.
class Object {
public:
    Object() = default;
    Object(const Object&) : token_(std::make_shared<int>(0)) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() = default;
    std::weak_ptr<int> Token() const { return token_; }

private:
    std::shared_ptr<int> token_ = std::make_shared<int>(0);
};

class Transform;

// The transforms whose local pose was written since the last physics step began, kept so a step
// touches only what moves: at its start each kept pose becomes that step's start pose, and at its end
// only the poses written during it are compared with theirs. The current engine keeps one; a
// transform written while none exists is kept nowhere.
class PoseJournal {
public:
    PoseJournal() = default;
    PoseJournal(const PoseJournal&) = delete;
    PoseJournal& operator=(const PoseJournal&) = delete;
    ~PoseJournal(); // transforms still kept are let go

    static PoseJournal* current; // where writes are kept (set by the current engine)

    // A step begins: every kept transform holds its pose as the step's start pose and has not moved.
    void StartStep();
    // A step ended: each transform written during it has moved when its pose differs from the start
    // pose; one shown during the step (newlyShown) is drawn where it is, not blended from its start.
    template <class Fn> void EndStep(Fn&& newlyShown);
    size_t Size() const { return kept_.size(); }

private:
    friend class Transform;
    void Keep(Transform& t);
    void Drop(Transform& t);
    std::vector<Transform*> kept_;
};

class Transform {
public:
    Transform() = default;
    Transform(const Transform&) = delete; // a transform is its object's, kept by its journal
    Transform& operator=(const Transform&) = delete;
    ~Transform();

    const glm::vec3& LocalPosition() const { return position_; }
    const glm::quat& LocalRotation() const { return rotation_; }
    void SetLocalPosition(const glm::vec3& p) {
        Written();
        position_ = p;
    }
    void SetLocalRotation(const glm::quat& q) {
        Written();
        rotation_ = q;
    }
    glm::vec3 localScale{1.0f};

    // Written by the engine around physics steps, for drawing: the local pose before the last step,
    // and whether that step moved the object (then it is drawn blended between the two poses).
    glm::vec3 previousPosition{0.0f};
    glm::quat previousRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool movedInLastStep = false;
    // For an object whose turn a component keeps in its own numbers and writes once a frame: the
    // local rotation before the frame's last physics step and after it, so it is drawn blended
    // between the two as if that step had turned it.
    void SetStepRotations(const glm::quat& before, const glm::quat& after) {
        Written();
        previousRotation = before;
        rotation_ = after;
        movedInLastStep = previousPosition != position_ || before != after;
    }

    glm::vec3 Position() const;
    void SetPosition(const glm::vec3& world);
    glm::quat Rotation() const;
    void SetRotation(const glm::quat& world);
    glm::vec3 LocalEulerAngles() const; // degrees, each in [0, 360)
    void SetLocalEulerAngles(const glm::vec3& degrees);
    glm::vec3 EulerAngles() const; // world rotation as Euler angles
    void SetEulerAngles(const glm::vec3& degrees);
    glm::vec3 Forward() const; // world +Z of this object
    glm::vec3 Right() const;
    glm::vec3 Up() const;
    // Turns the object so its forward axis points at target, with up as close to worldUp as possible.
    void LookAt(const glm::vec3& target, const glm::vec3& worldUp = {0, 1, 0});
    // The parent's pose in the world, worked out once for several children that share it.
    struct ParentPose {
        bool parented = false;
        glm::mat4 toWorld{1.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };
    ParentPose PoseOfParent() const;
    // The world position, with the parent's pose at hand.
    glm::vec3 PositionUnder(const ParentPose& parent) const;
    // Turns the object so its forward axis points along forward (a world direction), with up as close
    // to worldUp as possible, with the parent's pose at hand.
    void LookAlong(const glm::vec3& forward, const ParentPose& parent, const glm::vec3& worldUp = {0, 1, 0});
    // Rotates by Euler angles (degrees) about the object's own axes.
    void Rotate(const glm::vec3& degrees);
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::mat4 LocalToWorld() const;
    // True when no ancestor is turned (world rotation is the local one).
    bool ParentIsUnturned() const;

    static glm::quat Euler(const glm::vec3& degrees);
    // q * turn, cheaper when the turn is about one axis only (as Euler gives for one angle).
    static glm::quat TurnedBy(const glm::quat& q, const glm::quat& turn);
    static glm::vec3 ToEuler(const glm::quat& q); // degrees in [0, 360)

private:
    friend class GameObject; // an object ties its transform to itself when it is made
    friend class PoseJournal;
    friend class Engine; // stamps the lists of shown objects
    // The first write since the last step began keeps the pose as it was, the step's start pose.
    void Written() {
        if (!journal_ && PoseJournal::current) PoseJournal::current->Keep(*this);
    }

    glm::vec3 position_{0.0f};
    glm::quat rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    GameObject* owner_ = nullptr;
    PoseJournal* journal_ = nullptr; // the journal keeping this transform, if any
    size_t slot_ = 0;                // its place there
    uint64_t listedIn_ = 0;          // the engine's last list of shown objects that held it
    uint64_t shownIn_ = 0;           // the list from which on it has been shown without a break
};

template <class Fn> void PoseJournal::EndStep(Fn&& newlyShown) {
    for (Transform* t : kept_) {
        if (newlyShown(*t)) {
            t->previousPosition = t->position_;
            t->previousRotation = t->rotation_;
            t->movedInLastStep = false;
            continue;
        }
        t->movedInLastStep = t->previousPosition != t->position_ || t->previousRotation != t->rotation_;
    }
}

class GameObject final : public Object {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    Transform transform;

    bool ActiveSelf() const { return activeSelf_; }
    // Active in the scene: this object and all its ancestors are active and not marked for
    // destruction, and it lies in a scene.
    bool ActiveInHierarchy() const;
    // Changes the own flag; objects that become active in the scene run their creation step.
    void SetActive(bool active);

    GameObject* Parent() const { return parent_; }
    // Moves the object under a new parent (nullptr: scene root). Keeps the local pose.
    void SetParent(GameObject* parent);
    size_t ChildCount() const { return children_.size(); }
    GameObject* Child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    const std::vector<std::unique_ptr<GameObject>>& Children() const { return children_; }
    // Finds a descendant by path of names separated by '/' ("Body/Wheel FL"); nullptr if absent.
    GameObject* Find(std::string_view path) const;
    // The path of names from the top of the tree ("Canvas/Main Menu/Start").
    std::string Path() const;
    Scene* GetScene() const { return scene_; }
    bool IsDestroyed() const { return destroyed_; }

    // Counts every change to the shape of any object tree (parents, active flags, components,
    // destruction marks); the engine rebuilds its per-phase lists when it moves.
    static uint64_t TreeChanges() { return treeChanges_; }

    template <class T, class... Args> T* AddComponent(Args&&... args);
    Component* AddComponent(std::unique_ptr<Component> c);
    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Adds an empty child object named name.
    GameObject* CreateChild(std::string childName);
    // Takes a detached object (with its subtree) as the last child.
    GameObject* AddChild(std::unique_ptr<GameObject> child);

private:
    friend class Scene;  // takes roots in and out: marks their subtrees' scene and the tree as changed
    friend class Engine; // walks components for the steps; destroys objects at the end of a frame
    void AttachChild(std::unique_ptr<GameObject> child);
    std::unique_ptr<GameObject> DetachChild(GameObject* child);
    void SetSceneRecursive(Scene* scene);
    static void TreeChanged() { ++treeChanges_; }

    inline static uint64_t treeChanges_ = 0;
    bool activeSelf_ = true;
    bool destroyed_ = false;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

class Routine;

// Base of all behaviour. The engine calls the steps below only while the object is active in a scene:
// Awake once when first active, Start once before its first frame, FixedUpdate every physics step,
// Update every frame, OnDestroy once when destroyed (if Awake ran).
class Component : public Object {
public:
    ~Component() override;
    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const { return owner_->transform; }
    bool enabled = true;
    bool IsActiveAndEnabled() const { return enabled && owner_ && owner_->ActiveInHierarchy(); }

    // Content type name ("VehicleController"); the registry makes copies and blank instances by it.
    virtual const char* TypeName() const = 0;
    virtual std::unique_ptr<Component> Clone() const = 0;
    // Lists the serialised fields in declaration order.
    virtual void Fields(FieldVisitor&) {}

    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void OnDestroy() {}
    // Whether the component's class (or one between it and Component) defines Update and
    // FixedUpdate; the engine leaves the others out of those phases (VELOTRIX_COMPONENT says it).
    struct DefinedSteps {
        bool update = true, fixedUpdate = true;
    };
    virtual DefinedSteps Steps() const { return {}; }

    // Starts a routine owned by this component; its first segment runs at once.
    void StartRoutine(Routine routine);
    // Ends every routine this component started.
    void StopAllRoutines();

    bool Awoken() const { return awoken_; }
    bool Started() const { return started_; }

private:
    friend class GameObject; // sets the owner when the component is added
    friend class Engine;     // runs the creation, start and destruction steps once each (the two flags)
    GameObject* owner_ = nullptr;
    bool awoken_ = false;
    bool started_ = false;
};

// A copy of an object tree with all its components, outside every scene (no creation step runs).
// References inside the copied tree point at the copies; references elsewhere are kept.
std::unique_ptr<GameObject> CopyObjectTree(const GameObject& original);

// Declares the boilerplate of a concrete component: its content name and its copy.
#define VELOTRIX_COMPONENT(Type)                                                                                       \
public:                                                                                                                \
    static constexpr const char* kTypeName = #Type;                                                                    \
    const char* TypeName() const override { return kTypeName; }                                                        \
    std::unique_ptr<::Platform::Component> Clone() const override { return std::make_unique<Type>(*this); }            \
    ::Platform::Component::DefinedSteps Steps() const override {                                                       \
        using Inherited = void (::Platform::Component::*)();                                                           \
        return {!std::is_same_v<decltype(&Type::Update), Inherited>,                                                   \
                !std::is_same_v<decltype(&Type::FixedUpdate), Inherited>};                                             \
    }

// p * t. A turn about one axis has only two non-zero parts, so the product needs half the
// multiplications; the sums that remain are the full product's, in the same order.
inline glm::quat Transform::TurnedBy(const glm::quat& p, const glm::quat& t) {
    const float c = t.w;
    if (t.y == 0.0f && t.z == 0.0f) {
        const float s = t.x;
        return {p.w * c - p.x * s, p.w * s + p.x * c, p.y * c + p.z * s, p.z * c - p.y * s};
    }
    if (t.x == 0.0f && t.z == 0.0f) {
        const float s = t.y;
        return {p.w * c - p.y * s, p.x * c - p.z * s, p.w * s + p.y * c, p.z * c + p.x * s};
    }
    if (t.x == 0.0f && t.y == 0.0f) {
        const float s = t.z;
        return {p.w * c - p.z * s, p.x * c + p.y * s, p.y * c - p.x * s, p.w * s + p.z * c};
    }
    return p * t;
}

template <class T, class... Args> T* GameObject::AddComponent(Args&&... args) {
    return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
}

template <class T> T* GameObject::GetComponent() const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy() && scene_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (const auto& child : children_) {
        if (!includeInactive && !child->ActiveSelf()) continue;
        if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T> std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    std::function<void(const GameObject&)> walk = [&](const GameObject& o) {
        if (!includeInactive && !o.ActiveSelf()) return;
        for (const auto& c : o.components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (const auto& child : o.children_) walk(*child);
    };
    walk(*this);
    return out;
}

} // namespace Platform
