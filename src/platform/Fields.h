// Field reflection: every component and content record lists its fields once, in declaration order,
// through Fields(FieldVisitor&). Content loading, copying with reference remapping, the content
// check and walks over fields by kind (the UI panels) are all visitors over that one list.
// Includes only the standard library and GLM. Used by every component and record.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Platform {

class Object;
class GameObject;
class Component;

// Colour with four floats, each 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

// Names of an enumeration's values, in value order starting at 0 (content may use names or numbers).
struct EnumInfo {
    std::vector<std::string_view> names;
};
template <class E> struct EnumNames; // specialise with: static inline const EnumInfo info{{"A","B"}};

// A handle to a game object or component that knows when its target is gone.
class RefBase {
public:
    // Inline: game code dereferences handles many times a physics step.
    Object* GetObject() const { return token_.expired() ? nullptr : ptr_; }
    bool IsSet() const { return GetObject() != nullptr; }
    void Reset();
    // Points at target (or clears for null); false when target is not of the referenced kind.
    bool Assign(Object* target);
    // Points at the first matching thing on this game object (the object itself, or its component).
    bool AssignFrom(GameObject* holder);
    std::type_index TargetType() const { return targetType_; }

protected:
    explicit RefBase(std::type_index t, bool (*accepts)(const Object*)) : targetType_(t), accepts_(accepts) {}
    Object* ptr_ = nullptr;
    std::weak_ptr<int> token_;
    std::type_index targetType_;
    bool (*accepts_)(const Object*);
};

template <class T> class Ref : public RefBase {
public:
    Ref() : RefBase(typeid(T), &AcceptsT) {}
    Ref(T* target) : Ref() { Assign(target); } // NOLINT: implicit on purpose, like a pointer
    T* Get() const { return static_cast<T*>(GetObject()); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* o) const { return Get() == o; }

private:
    static bool AcceptsT(const Object* o) { return dynamic_cast<const T*>(o) != nullptr; }
};

// A shared, read-only asset loaded by name (pictures, sounds, record assets).
class AssetBase {
public:
    virtual ~AssetBase() = default;
    std::string name;
};

// Field holding a shared asset. An empty handle means "none".
class AssetRefBase {
public:
    virtual ~AssetRefBase() = default;
    virtual std::type_index AssetType() const = 0;
    virtual bool AssignBase(std::shared_ptr<const AssetBase> a) = 0;
    virtual const AssetBase* GetBase() const = 0;
};

template <class T> class AssetRef : public AssetRefBase {
public:
    AssetRef() = default;
    AssetRef(std::shared_ptr<const T> a) : asset_(std::move(a)) {} // NOLINT
    const T* Get() const { return asset_.get(); }
    const T* operator->() const { return asset_.get(); }
    explicit operator bool() const { return asset_ != nullptr; }
    bool operator==(const AssetRef& o) const { return asset_ == o.asset_; }
    const std::shared_ptr<const T>& Shared() const { return asset_; }
    std::type_index AssetType() const override { return typeid(T); }
    bool AssignBase(std::shared_ptr<const AssetBase> a) override {
        if (!a) {
            asset_.reset();
            return true;
        }
        auto t = std::dynamic_pointer_cast<const T>(a);
        if (!t) return false;
        asset_ = std::move(t);
        return true;
    }
    const AssetBase* GetBase() const override { return asset_.get(); }

private:
    std::shared_ptr<const T> asset_;
};

class FieldVisitor;

// Access to a nested record or a list element, without the visitor knowing its C++ type.
class RecordAccess {
public:
    virtual ~RecordAccess() = default;
    virtual void VisitFields(FieldVisitor& v) = 0;
    virtual std::type_index Type() const = 0;
};

class ListAccess {
public:
    virtual ~ListAccess() = default;
    virtual size_t Size() const = 0;
    virtual void Resize(size_t n) = 0;
    // Visits element i as a field named "[i]".
    virtual void VisitElement(size_t i, FieldVisitor& v) = 0;
    virtual std::type_index ElementType() const = 0;
};

// One callback per kind of field. Defaults do nothing, so a visitor overrides only what it needs.
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void Value(std::string_view, int32_t&) {}
    virtual void Value(std::string_view, float&) {}
    virtual void Value(std::string_view, bool&) {}
    virtual void Value(std::string_view, std::string&) {}
    virtual void Value(std::string_view, glm::vec2&) {}
    virtual void Value(std::string_view, glm::vec3&) {}
    virtual void Value(std::string_view, glm::quat&) {}
    virtual void Value(std::string_view, Color&) {}
    virtual void Enum(std::string_view, int32_t&, const EnumInfo&) {}
    virtual void Reference(std::string_view, RefBase&) {}
    virtual void Asset(std::string_view, AssetRefBase&) {}
    virtual void Record(std::string_view, RecordAccess&) {}
    virtual void List(std::string_view, ListAccess&) {}
};

template <class T>
concept HasFields = requires(T& t, FieldVisitor& v) {
    t.Fields(v);
};

template <class T> void Field(FieldVisitor& v, std::string_view name, T& value);

template <class T> class RecordAccessT final : public RecordAccess {
public:
    explicit RecordAccessT(T& r) : r_(r) {}
    void VisitFields(FieldVisitor& v) override { r_.Fields(v); }
    std::type_index Type() const override { return typeid(T); }

private:
    T& r_;
};

template <class T> class ListAccessT final : public ListAccess {
public:
    explicit ListAccessT(std::vector<T>& l) : l_(l) {}
    size_t Size() const override { return l_.size(); }
    void Resize(size_t n) override { l_.resize(n); }
    void VisitElement(size_t i, FieldVisitor& v) override {
        const std::string name = "[" + std::to_string(i) + "]";
        Field(v, name, l_[i]);
    }
    std::type_index ElementType() const override { return typeid(T); }

private:
    std::vector<T>& l_;
};

// Fixed-size arrays are lists whose length content cannot change.
template <class T, size_t N> class ArrayAccessT final : public ListAccess {
public:
    explicit ArrayAccessT(T (&a)[N]) : a_(a) {}
    size_t Size() const override { return N; }
    void Resize(size_t) override {}
    void VisitElement(size_t i, FieldVisitor& v) override {
        const std::string name = "[" + std::to_string(i) + "]";
        Field(v, name, a_[i]);
    }
    std::type_index ElementType() const override { return typeid(T); }

private:
    T (&a_)[N];
};

template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type {};

// Dispatches one field to the visitor by its C++ type.
template <class T> void Field(FieldVisitor& v, std::string_view name, T& value) {
    if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, float> || std::is_same_v<T, bool> ||
                  std::is_same_v<T, std::string> || std::is_same_v<T, glm::vec2> || std::is_same_v<T, glm::vec3> ||
                  std::is_same_v<T, glm::quat> || std::is_same_v<T, Color>) {
        v.Value(name, value);
    } else if constexpr (std::is_enum_v<T>) {
        static_assert(sizeof(T) == sizeof(int32_t), "enumerations are 32-bit");
        int32_t raw = static_cast<int32_t>(value);
        v.Enum(name, raw, EnumNames<T>::info);
        value = static_cast<T>(raw);
    } else if constexpr (std::is_base_of_v<RefBase, T>) {
        v.Reference(name, value);
    } else if constexpr (std::is_base_of_v<AssetRefBase, T>) {
        v.Asset(name, value);
    } else if constexpr (IsVector<T>::value) {
        ListAccessT<typename T::value_type> access(value);
        v.List(name, access);
    } else if constexpr (std::is_array_v<T>) {
        ArrayAccessT<std::remove_extent_t<T>, std::extent_v<T>> access(value);
        v.List(name, access);
    } else if constexpr (HasFields<T>) {
        RecordAccessT<T> access(value);
        v.Record(name, access);
    } else {
        static_assert(sizeof(T) == 0, "field type has no reflection");
    }
}

// A record held by shared pointer (shared between owners, e.g. reward tables): visited as the record.
template <class T> struct Shared {
    std::shared_ptr<T> ptr = std::make_shared<T>();
    T* operator->() const { return ptr.get(); }
    T& operator*() const { return *ptr; }
    void Fields(FieldVisitor& v) { ptr->Fields(v); }
};

} // namespace Platform
