// Scenes and templates place copies of templates with overrides ({"template": ..., "set": {...}}).
#include "ContentTestTypes.h"

#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Platform;
using namespace ContentTest;
namespace fs = std::filesystem;

namespace {

// A content folder with a tree and a car template; each test adds its scene.
struct TemplateInstances : ::testing::Test {
    // Types are registered before any content that names them is loaded. The folder name holds the
    // process id and the test's name, so tests running at the same time do not share files.
    void SetUp() override {
        RegisterTestTypes();
        dir = fs::temp_directory_path() / ("velotrix-instances-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        // The root wheel has radius 1 and the Crown's has 2, so a test can tell which of the two
        // an override reached.
        Write("templates/Tree.json", R"({"name": "Tree", "position": [0, 0, 0], "rotation": [0, 30, 0],
            "components": [{"type": "TestWheel", "radius": 1}],
            "children": [{"name": "Crown", "position": [0, 3, 0], "components": [{"type": "TestWheel", "radius": 2}]}]})");
        // References are paths from the template's root: "." is the root itself, "Body" a child,
        // and "Body/Wheel" stands for the TestWheel component on that object.
        Write("templates/Car.json", R"({"components": [{"type": "TestVehicle", "title": "Roadster", "self": ".",
            "body": "Body", "frontWheel": "Body/Wheel"}],
            "children": [{"name": "Body", "children": [{"name": "Wheel", "components": [{"type": "TestWheel"}]}]}]})");
    }
    void TearDown() override { fs::remove_all(dir); }
    void Write(const std::string& file, const std::string& text) {
        // Creates templates/ or scenes/ on first use, since opening a stream does not create
        // folders.
        fs::create_directories((dir / file).parent_path());
        std::ofstream(dir / file) << text;
    }
    // Loads the scene {"objects": [objects]} as the only scene; returns the engine's errors as lines.
    std::vector<std::string> Load(const std::string& objects) {
        // Both files are overwritten on each call, so a test may load several scenes one after
        // another.
        Write("scenes.json", R"({"scenes": ["Track"]})");
        Write("scenes/Track.json", "{\"objects\": [" + objects + "]}");
        // Assigning the new engine alone would not do: it would be constructed while the old one
        // still lives, as the pointer lets go of the old one only afterwards.
        engine.reset(); // one engine at a time
        engine = std::make_unique<Engine>(EngineConfig{dir, {}, {}});
        engine->SetSceneNames(LoadSceneList(engine->resources()));
        // Loading is expected to succeed even when an object in the scene is wrong; mistakes show
        // up only in the returned lines, which the caller has to check.
        EXPECT_TRUE(engine->LoadFirstScene(0));
        std::vector<std::string> out;
        for (const auto& e : engine->resources().Errors()) out.push_back(e.ToString());
        return out;
    }
    // The reference belongs to the current engine, so it must not be kept across another Load.
    Scene& scene() { return engine->ActiveScene(); }

    fs::path dir;
    std::unique_ptr<Engine> engine;
    LogCapture log;
};

TEST_F(TemplateInstances, EachPlacementIsItsOwnCopyWithItsOverrides) {
    // Three placements of one template: one that only moves it, one that overrides fields on the
    // root and on a child, and one that is inactive and brings a child of its own.
    const auto errors = Load(R"(
        {"template": "Tree", "position": [6, 0, 40]},
        {"template": "Tree", "name": "Big Tree", "position": [-6, 0, 80], "scale": [2, 2, 2],
         "set": {"TestWheel.radius": 5, "Crown:TestWheel.radius": 7}},
        {"template": "Tree", "name": "Bare", "active": false, "rotation": [0, 0, 0],
         "children": [{"name": "Nest", "components": [{"type": "TestWheel", "radius": 0.1}]}]})");
    ASSERT_TRUE(errors.empty()) << log.Text();
    // Crown and Nest must hang below their trees and not count as roots.
    ASSERT_EQ(scene().Roots().size(), 3u);

    GameObject* plain = scene().Find("Tree");
    ASSERT_NE(plain, nullptr); // the template's name when the placement gives none
    // The placement's position takes the place of the template's [0, 0, 0].
    EXPECT_EQ(plain->transform.LocalPosition(), glm::vec3(6, 0, 40));
    EXPECT_NEAR(plain->transform.LocalEulerAngles().y, 30.0f, 1e-3f); // the template's rotation kept
    EXPECT_FLOAT_EQ(plain->GetComponent<TestWheel>()->radius, 1);
    EXPECT_FLOAT_EQ(plain->Find("Crown")->GetComponent<TestWheel>()->radius, 2);
    EXPECT_EQ(plain->Find("Crown")->transform.LocalPosition(), glm::vec3(0, 3, 0));

    GameObject* big = scene().Find("Big Tree");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->transform.localScale, glm::vec3(2, 2, 2));
    // A key without a path reaches the root's component, while "Crown:" picks the child. The same
    // field therefore ends as 5 here and 7 there.
    EXPECT_FLOAT_EQ(big->GetComponent<TestWheel>()->radius, 5);
    EXPECT_FLOAT_EQ(big->Find("Crown")->GetComponent<TestWheel>()->radius, 7);

    GameObject* bare = scene().Find("Bare");
    ASSERT_NE(bare, nullptr);
    EXPECT_FALSE(bare->ActiveSelf());
    // A rotation of zero that is written out counts as given: it replaces the template's 30
    // degrees, unlike the first tree, which leaves the field out.
    EXPECT_NEAR(bare->transform.LocalEulerAngles().y, 0.0f, 1e-3f);
    ASSERT_NE(bare->Find("Nest"), nullptr); // children added to the copy
    // The placement's own children join those of the template and do not replace them.
    ASSERT_NE(bare->Find("Crown"), nullptr);

    // The template itself is untouched by the placements' overrides.
    GameObject* original = engine->resources().LoadTemplate("Tree");
    // Read after all placements were made, so the 5 and 7 set on Big Tree would show here if
    // copies shared their components with the template.
    EXPECT_FLOAT_EQ(original->GetComponent<TestWheel>()->radius, 1);
    EXPECT_FLOAT_EQ(original->Find("Crown")->GetComponent<TestWheel>()->radius, 2);
}

TEST_F(TemplateInstances, ReferencesInsideTheCopyPointAtTheCopyAndOverridesMayNameLaterObjects) {
    // Player comes before Garage, so "Garage/Spare" names an object that is not built yet when
    // Player is read. References can only be resolved once the whole scene stands.
    const auto errors = Load(R"(
        {"template": "Car", "name": "Player", "set": {"TestVehicle.title": "Mine", "TestVehicle.spare": "Garage/Spare"}},
        {"template": "Car", "name": "Opponent"},
        {"name": "Garage", "children": [{"name": "Spare"}]})");
    ASSERT_TRUE(errors.empty()) << log.Text();
    GameObject* player = scene().Find("Player");
    GameObject* opponent = scene().Find("Opponent");
    // Stops here if either car is missing, as both pointers are used below.
    ASSERT_TRUE(player && opponent);
    auto* mine = player->GetComponent<TestVehicle>();
    auto* theirs = opponent->GetComponent<TestVehicle>();
    EXPECT_EQ(mine->title, "Mine");
    EXPECT_EQ(theirs->title, "Roadster");
    EXPECT_EQ(mine->self.Get(), player);
    EXPECT_EQ(mine->body.Get(), player->Find("Body"));
    // Pointers are compared, not values: each car must hold the wheel below its own Body. A
    // reference copied as it stands would leave both cars pointing at one wheel.
    EXPECT_EQ(mine->frontWheel.Get(), player->Find("Body/Wheel")->GetComponent<TestWheel>());
    EXPECT_EQ(theirs->frontWheel.Get(), opponent->Find("Body/Wheel")->GetComponent<TestWheel>());
    EXPECT_EQ(mine->spare.Get(), scene().Find("Garage/Spare"));
    // Neither the template nor this placement sets spare, so it stays empty although the other
    // copy has one.
    EXPECT_FALSE(theirs->spare);
}

TEST_F(TemplateInstances, TemplatesPlaceOtherTemplatesButNeverThemselves) {
    // Row has no name of its own and its placement gives none either, so the object takes the
    // template's name, by which it is found below.
    Write("templates/Row.json", R"({"children": [{"template": "Tree", "position": [0, 0, 0]},
        {"template": "Tree", "name": "Second", "position": [0, 0, 8]}]})");
    Write("templates/Loop.json", R"({"children": [{"template": "Loop"}]})");
    // Both stand in one scene to show that the refused Loop does not keep Row from being built.
    const auto errors = Load(R"({"template": "Row", "position": [4, 0, 0]}, {"template": "Loop"})");
    GameObject* row = scene().Find("Row");
    ASSERT_NE(row, nullptr);
    // The path goes through a template placed by a template, so the inner Tree must have come with
    // its own child.
    ASSERT_NE(row->Find("Second/Crown"), nullptr);
    EXPECT_FLOAT_EQ(row->Find("Second")->transform.LocalPosition().z, 8);
    // The whole list is compared, order included: first the cycle where it is found, then the
    // field that asked for the copy. An additional error from the scene would fail the test too.
    const std::vector<std::string> expected{
        "templates/Loop.json: the template places a copy of itself",
        "templates/Loop.json: children[0].template: cannot place the template \"Loop\""};
    EXPECT_EQ(errors, expected) << log.Text();
}

TEST_F(TemplateInstances, EveryMistakeNamesTheFileAndTheField) {
    struct Case {
        const char* object;
        const char* error;
    };
    // Each object holds one mistake. The expected line gives the file, the path to the field
    // counted from objects[0], and the reason; for an override, the key as written follows "set.".
    const Case cases[] = {
        {R"({"template": 3})", "scenes/Track.json: objects[0].template: expected the name of a template"},
        {R"({"template": "Nothing"})", "scenes/Track.json: objects[0].template: no template named \"Nothing\""},
        {R"({"template": "Tree", "components": []})", "scenes/Track.json: objects[0].components: unknown field"},
        {R"({"template": "Tree", "position": [1, 2]})", "scenes/Track.json: objects[0].position: expected [x, y, z]"},
        {R"({"template": "Tree", "set": [1]})",
         "scenes/Track.json: objects[0].set: expected {\"Component.field\": value, \"Child/Path:Component.field\": value}"},
        {R"({"template": "Tree", "set": {"radius": 2}})",
         "scenes/Track.json: objects[0].set.radius: expected \"Component.field\" or \"Child/Path:Component.field\""},
        {R"({"template": "Tree", "set": {"Leaves:TestWheel.radius": 2}})",
         "scenes/Track.json: objects[0].set.Leaves:TestWheel.radius: the template has no object \"Leaves\""},
        {R"({"template": "Tree", "set": {"TestVehicle.title": "x"}})",
         "scenes/Track.json: objects[0].set.TestVehicle.title: no TestVehicle component on \"Tree\""},
        {R"({"template": "Tree", "set": {"Crown:TestWheel.size": 2}})",
         "scenes/Track.json: objects[0].set.Crown:TestWheel.size: unknown field"},
        {R"({"template": "Tree", "set": {"TestWheel.radius": "big"}})",
         "scenes/Track.json: objects[0].set.TestWheel.radius: expected a number"},
    };
    for (const Case& c : cases) {
        // Every row gets a new scene file and a new engine, so the errors searched are those of
        // this object.
        const auto errors = Load(c.object);
        // The line must match in full but may stand anywhere in the list, so further errors do not
        // fail the row.
        EXPECT_NE(std::find(errors.begin(), errors.end(), c.error), errors.end()) << c.object << "\n"
                                                                                  << ::testing::PrintToString(errors);
    }
}

} // namespace
