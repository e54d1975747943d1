// Component and record types used by the content loading tests and their fixture folders.
#pragma once
#include "platform/Audio.h"
#include "platform/Resources.h"
#include "platform/Widgets.h"

#include <string>
#include <vector>

namespace ContentTest {

using namespace Platform;

enum class Gearbox : int32_t { Manual, Automatic, Sequential };

} // namespace ContentTest

template <> struct Platform::EnumNames<ContentTest::Gearbox> {
    // The names stand in the order of the enumerators, so a name's position is its value:
    // "Automatic" is 1. A new gearbox has to be added at the same place in both lists.
    static inline const EnumInfo info{{"Manual", "Automatic", "Sequential"}};
};

namespace ContentTest {

struct GearRecord {
    float ratio = 1;
    float enginePitch = 1;
    // Pairs each name used in content with its member. A member left out here is unknown to the
    // visitor.
    void Fields(FieldVisitor& v) {
        Field(v, "ratio", ratio);
        Field(v, "enginePitch", enginePitch);
    }
};

struct TuningRecord {
    int32_t stage = 0;
    std::vector<int32_t> costs;
    // A field of a class type next to a number and a list, so one record covers nested values.
    Color paint;
    void Fields(FieldVisitor& v) {
        Field(v, "stage", stage);
        Field(v, "costs", costs);
        Field(v, "paint", paint);
    }
};

class TestWheel final : public Component {
    VELOTRIX_COMPONENT(TestWheel)
public:
    float radius = 0.5f;
    void Fields(FieldVisitor& v) override { Field(v, "radius", radius); }
};

// Declared ahead because TestVehicle holds a reference to a catalogue, while the catalogue is
// defined after it.
class TestCatalogue;

class TestVehicle final : public Component {
    VELOTRIX_COMPONENT(TestVehicle)
public:
    std::string title;
    int32_t doors = 4;
    float mass = 1000;
    bool hasNitro = false;
    Gearbox gearbox = Gearbox::Manual;
    Gearbox fallbackGearbox = Gearbox::Manual;
    std::vector<GearRecord> gears;
    TuningRecord tuning;
    Color tint;
    // glm takes w first, so this is the identity rotation.
    glm::quat spin{1, 0, 0, 0};
    glm::vec2 offset{0.0f};
    glm::vec3 extents{1.0f};
    // A fixed array, unlike the vectors above: its length of 2 is part of the type.
    float ratios[2] = {0, 0};
    Ref<GameObject> self;
    Ref<GameObject> body;
    Ref<TestWheel> frontWheel;
    std::vector<Ref<TestWheel>> wheels;
    Ref<GameObject> spare;
    Ref<TestWheel> spareRim;
    AssetRef<Picture> badge;
    AssetRef<AudioClip> horn;
    AssetRef<TestCatalogue> catalogue;
    // Defined below TestCatalogue, where the type behind the catalogue reference is complete.
    void Fields(FieldVisitor& v) override;
};

class TestCatalogue final : public RecordAsset {
public:
    // The static name can be read without an instance, and TypeName gives the same text through a
    // base pointer.
    static constexpr const char* kTypeName = "TestCatalogue";
    const char* TypeName() const override { return kTypeName; }
    int32_t startMoney = 0;
    std::vector<Ref<GameObject>> cars;
    AssetRef<Picture> logo;
    // A reference to the asset's own type, which allows a catalogue to point at itself.
    AssetRef<TestCatalogue> self;
    void Fields(FieldVisitor& v) override {
        Field(v, "startMoney", startMoney);
        Field(v, "cars", cars);
        Field(v, "logo", logo);
        Field(v, "self", self);
    }
};

// Inline because the definition stands in a header that several test files may include.
inline void TestVehicle::Fields(FieldVisitor& v) {
    Field(v, "title", title);
    Field(v, "doors", doors);
    Field(v, "mass", mass);
    Field(v, "hasNitro", hasNitro);
    Field(v, "gearbox", gearbox);
    Field(v, "fallbackGearbox", fallbackGearbox);
    Field(v, "gears", gears);
    Field(v, "tuning", tuning);
    Field(v, "tint", tint);
    Field(v, "spin", spin);
    Field(v, "offset", offset);
    Field(v, "extents", extents);
    Field(v, "ratios", ratios);
    Field(v, "self", self);
    Field(v, "body", body);
    Field(v, "frontWheel", frontWheel);
    Field(v, "wheels", wheels);
    Field(v, "spare", spare);
    Field(v, "spareRim", spareRim);
    Field(v, "badge", badge);
    Field(v, "horn", horn);
    Field(v, "catalogue", catalogue);
}

// Call this before loading content that names these types. The records and the enum need no entry,
// as they are reached through the fields of the types registered here.
inline void RegisterTestTypes() {
    TypeRegistry::Get().RegisterComponent<TestWheel>();
    TypeRegistry::Get().RegisterComponent<TestVehicle>();
    TypeRegistry::Get().RegisterAsset<TestCatalogue>();
}

} // namespace ContentTest
