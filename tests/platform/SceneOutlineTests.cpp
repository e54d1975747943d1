// The content check reads scenes as outlines instead of building them: what it finds, and the fields
// it sees, must be those of the built scene, placed templates and their overrides included.
#include "ContentTestTypes.h"

#include "platform/Content.h"
#include "platform/Log.h"
#include "platform/Scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Platform;
using namespace ContentTest;
namespace fs = std::filesystem;

namespace {

const fs::path kFixtures = fs::path(VELOTRIX_TEST_DIR) / "platform" / "fixtures";

// A reference that resolved to nothing becomes "none", so a missing target is compared like any
// other value instead of being dereferenced.
std::string Radius(const TestWheel* w) { return w ? std::to_string(w->radius) : "none"; }
std::string Name(const GameObject* o) { return o ? o->name : "none"; }

// One line per component: where it is and the values the check's rules and ranges would read.
std::string Describe(const Component& c, const std::string& path) {
    // A component of any other type is described by its path alone, which still checks that it
    // exists and where.
    std::string line = path;
    if (const auto* w = dynamic_cast<const TestWheel*>(&c)) line += " radius " + Radius(w);
    // References are written as the target's radius or name, not its address, because the built
    // and the outlined scene hold different objects.
    if (const auto* v = dynamic_cast<const TestVehicle*>(&c)) {
        line += " doors " + std::to_string(v->doors) + " front " + Radius(v->frontWheel.Get()) + " body " +
                Name(v->body.Get()) + " spare " + Name(v->spare.Get()) + " rim " + Radius(v->spareRim.Get()) +
                " wheels";
        // Wheels are written in list order, with "none" holding the place of an unresolved one, so
        // a shifted or dropped entry shows up.
        for (const auto& w : v->wheels) line += " " + Radius(w.Get());
    }
    return line;
}

// Lists an object's own components before those of its children, depth first. The result is
// compared element by element, so the outline's walk has to visit components in this same order.
void DescribeBuilt(const GameObject& o, std::vector<std::string>& out) {
    for (const auto& c : o.Components()) out.push_back(Describe(*c, o.Path() + "." + c->TypeName()));
    for (const auto& child : o.Children()) DescribeBuilt(*child, out);
}

std::vector<std::string> Strings(const std::vector<ContentError>& errors) {
    std::vector<std::string> out;
    for (const auto& e : errors) out.push_back(e.ToString());
    return out;
}

// Gives each test its own copy of the content, with the test component types registered before
// anything is loaded. The copy lets tests add templates and scenes without touching the fixtures.
struct SceneOutlines : ::testing::Test {
    void SetUp() override {
        RegisterTestTypes();
        fs::remove_all(dir);
        fs::copy(kFixtures / "content_ok", dir, fs::copy_options::recursive);
        // A template whose inner object refers to its root, which a placement then changes.
        std::ofstream(dir / "templates" / "Rig.json") << R"({"name": "Rig",
            "components": [{"type": "TestWheel", "radius": 0.1}],
            "children": [{"name": "Seat", "components": [{"type": "TestVehicle", "frontWheel": ".", "body": "."}]}]})";
    }
    void TearDown() override { fs::remove_all(dir); }
    LogCapture log;
    const fs::path dir = fs::temp_directory_path() / ("velotrix-outline-" + std::to_string(::getpid()));
};

// Loads each scene twice, once built and once outlined, and requires the same errors and the same
// component descriptions from both.
TEST_F(SceneOutlines, FindAndSeeWhatTheBuiltSceneHas) {
    struct Case {
        const char* what;
        const char* scene;
        bool clean;
    };
    // In the clean case overrides must show through references: Driver's front wheel reads 0.9
    // from Left Car's override, and Seat inside Big Rig reads radius 0.6 and body "Big Rig", not
    // the template's 0.1 and "Rig". The second case breaks override paths, value types, template
    // names and reference paths.
    const Case cases[] = {
        {"placements, their overrides, and references into them",
         R"({"objects": [
              {"name": "Driver Wheel", "components": [{"type": "TestWheel", "radius": 1.5}]},
              {"template": "Car", "name": "Left Car",
               "set": {"TestVehicle.doors": 5, "TestVehicle.frontWheel": "Driver Wheel",
                       "Body/Wheel FR:TestWheel.radius": 0.9}},
              {"template": "Rig", "name": "Big Rig", "set": {"TestWheel.radius": 0.6}},
              {"template": "Car", "name": "Right Car", "position": [3, 0, 0],
               "children": [{"template": "Wheel", "name": "Trailer", "set": {"Rim:TestWheel.radius": 0.7}}]},
              {"name": "Driver", "components": [{"type": "TestVehicle",
               "frontWheel": "Left Car/Body/Wheel FR", "body": "Left Car", "spare": "Right Car/Body",
               "spareRim": "Right Car/Trailer/Rim",
               "wheels": ["Right Car/Body/Wheel FR", "Right Car/Trailer", "Left Car/Body/Wheel FL"]}]}
            ]})",
         true},
        {"mistakes in placements and in references into them",
         R"({"objects": [
              {"template": "Car",
               "set": {"Body/Nowhere:TestWheel.radius": 1, "Body:TestWheel.radius": 1, "TestVehicle.doors": "four",
                       "Body/Wheel FL:TestWheel.radius": "big", "TestVehicle.body": "Nobody", "doors": 3}},
              {"template": "Missing"},
              {"template": "Wheel", "name": "Loose", "set": {"TestWheel.radius": 0.25}, "colour": "red"},
              {"name": "Driver", "components": [{"type": "TestVehicle",
               "frontWheel": "Car/Body", "body": "Car/Body/Nowhere", "spare": "Nobody/Body",
               "spareRim": "Loose/Rim/Deeper", "wheels": ["Loose", "Car/Body/Wheel FL", "Car"]}]}
            ]})",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same scene file. The temporary stream closes at the end of this
        // statement, so the text is complete on disk before either load reads it.
        std::ofstream(dir / "scenes" / "Placed.json") << c.scene;

        Resources building(dir);
        building.SetQuiet(true);
        Scene scene("Placed", 0);
        // Must succeed for the faulty scene too: its mistakes are collected in Errors() and the
        // rest of the scene is still there to compare.
        ASSERT_TRUE(LoadSceneContent(building, "Placed", scene));
        std::vector<std::string> built;
        for (const auto& root : scene.Roots()) DescribeBuilt(*root, built);

        // A second Resources keeps the errors of the two loads apart, and the outline cannot lean
        // on anything the build has already loaded.
        Resources outlining(dir);
        outlining.SetQuiet(true);
        SceneOutline outline;
        ASSERT_TRUE(OutlineSceneContent(outlining, "Placed", outline));
        std::vector<std::string> outlined;
        // The path is used as Walk hands it over, so it must already have the form DescribeBuilt
        // puts together: object path, a dot, then the component's type name.
        outline.Walk(
            [&](Component& component, const std::string& path) { outlined.push_back(Describe(component, path)); });

        // Compares wording and order as well as the number of errors.
        EXPECT_EQ(Strings(outlining.Errors()), Strings(building.Errors()));
        // Equal lists could both be empty, so this also pins whether the scene should give errors
        // at all.
        EXPECT_EQ(building.Errors().empty(), c.clean) << ::testing::PrintToString(Strings(building.Errors()));
        EXPECT_EQ(outlined, built);
    }
}

} // namespace
