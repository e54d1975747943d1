// Models in glTF 2.0 binary form: an object's "model" becomes objects named and placed as the
// file's nodes, each mesh node drawing its mesh; a file that cannot be used is refused naming it and
// what is wrong; and the content check names the model file and the node a car expected of it.
#include "HandMadeModel.h"
#include "platform/Content.h"
#include "platform/Render.h"
#include "platform/Resources.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace Korvane::Velotrix {
void RegisterGameTypes();
}

namespace {

namespace fs = std::filesystem;
using Platform::GameObject;
using Platform::Model;

fs::path Folder(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("velotrix-models-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "models");
    fs::create_directories(dir / "templates");
    return dir;
}

void Write(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(Models, AModelsNodesBecomeTheObjectsOfItsTemplate) {
    const fs::path dir = Folder("nodes");
    Write(dir / "models/kit.glb", HandMadeModel::Car());
    Write(dir / "templates/Kit.json",
          R"({"name": "Kit", "model": "kit", "components": [{"type": "Paint", "color": "#FF0000"}],
              "children": [{"name": "Horn"}]})");
    Platform::Resources resources(dir);
    GameObject* kit = resources.LoadTemplate("Kit");
    ASSERT_NE(kit, nullptr);
    EXPECT_TRUE(resources.Errors().empty()) << resources.Errors()[0].ToString();

    // The file's root nodes come first, in its order, then the template's own children.
    std::vector<std::string> names;
    for (const auto& c : kit->Children()) names.push_back(c->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Body", "Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR", "Horn"}));
    // A node's translation, rotation and scale, or its matrix, place its object.
    EXPECT_EQ(kit->Find("Body")->transform.LocalPosition(), glm::vec3(0, 0.45f, 0));
    EXPECT_EQ(kit->Find("Body/Shell")->transform.localScale, glm::vec3(1.8f, 0.6f, 4.2f));
    const glm::vec3 wheel = kit->Find("Wheel FL")->transform.LocalPosition();
    EXPECT_NEAR(wheel.x, -0.8f, 1e-6f);
    EXPECT_NEAR(wheel.y, 0.33f, 1e-6f);
    EXPECT_NEAR(wheel.z, 1.3f, 1e-6f);
    // Each mesh node draws its mesh; nodes without one draw nothing.
    const auto* shell = kit->Find("Body/Shell")->GetComponent<Platform::ModelRenderer>();
    const auto* tyre = kit->Find("Wheel RR/Tyre")->GetComponent<Platform::ModelRenderer>();
    ASSERT_TRUE(shell && tyre && kit->Find("Wheel RR/Rim"));
    EXPECT_EQ(kit->Find("Body")->GetComponent<Platform::ModelRenderer>(), nullptr);
    EXPECT_EQ(shell->mesh, 0);
    EXPECT_EQ(tyre->mesh, 1);
    EXPECT_EQ(shell->model.Get(), tyre->model.Get()) << "one model, loaded once";

    const Model& model = *shell->model.Get();
    EXPECT_EQ(model.file, "models/kit.glb");
    ASSERT_EQ(model.materials.size(), 3u);
    EXPECT_EQ(model.materials[0].name, "Paint");
    EXPECT_EQ(model.materials[0].gloss, 0.0f) << "no roughness given: glTF's default, fully rough";
    // Twelve triangles a cube, drawn by the shell, the cabin and eight wheel parts.
    EXPECT_EQ(model.TriangleCount(), 120u);
    // The file has no normals: each corner gets one, pointing out of the cube.
    const Model::Primitive& cube = model.meshes[0].primitives[0];
    ASSERT_EQ(cube.vertices.size(), 8u * 8u);
    for (size_t v = 0; v < 8; ++v) {
        const glm::vec3 p(cube.vertices[v * 8], cube.vertices[v * 8 + 1], cube.vertices[v * 8 + 2]);
        const glm::vec3 n(cube.vertices[v * 8 + 3], cube.vertices[v * 8 + 4], cube.vertices[v * 8 + 5]);
        EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
        EXPECT_GT(glm::dot(n, p), 0.0f) << "corner " << v;
    }
    EXPECT_EQ(cube.boundsMin, glm::vec3(-0.5f));
    EXPECT_EQ(cube.boundsMax, glm::vec3(0.5f));
    fs::remove_all(dir);
}

TEST(Models, AFileThatIsNoUsableModelIsRefusedNamingIt) {
    const std::string json = HandMadeModel::Json(), bin = HandMadeModel::Bin();
    struct Case {
        const char* what;
        std::string bytes;
        const char* reasonPart;
    };
    const Case cases[] = {
        {"not glTF at all", "a text file renamed", "not a glTF 2.0 binary model"},
        {"cut short", HandMadeModel::Car().substr(0, 60), "not a glTF 2.0 binary model"},
        {"an index past the vertices",
         HandMadeModel::Glb(Replaced(json, R"("count": 8, "type": "VEC3")", R"("count": 4, "type": "VEC3")"), bin),
         "index past its vertices"},
        {"an accessor reaching outside its buffer",
         HandMadeModel::Glb(
             Replaced(json, R"("byteOffset": 96, "byteLength": 36)", R"("byteOffset": 120, "byteLength": 36)"), bin),
         "accessor 1 reaches outside its buffer"},
        {"a node under its own child",
         HandMadeModel::Glb(
             Replaced(json, R"("name": "Shell", "mesh": 0,)", R"("name": "Shell", "children": [0], "mesh": 0,)"), bin),
         "not a tree"},
        {"lines instead of triangles",
         HandMadeModel::Glb(
             Replaced(json, R"("indices": 1, "material": 0})", R"("indices": 1, "material": 0, "mode": 1})"), bin),
         "not a list of triangles"},
    };
    // A chain of a hundred nodes, each under the one before.
    std::string chain = R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [)";
    for (int i = 0; i < 100; ++i)
        chain += std::string(i ? "," : "") + R"({"children": [)" + std::to_string(i + 1) + "]}";
    chain += R"(,{"name": "Bottom"}]})";
    chain.insert(chain.size() - 1, R"(, "buffers": [{"byteLength": 4}])");
    const Case deep{"nodes nested a hundred deep", HandMadeModel::Glb(chain, std::string(4, '\0')),
                    "nested deeper than 64"};
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back(deep);
    for (const Case& c : all) {
        SCOPED_TRACE(c.what);
        const fs::path dir = Folder("broken");
        Write(dir / "models/kit.glb", c.bytes);
        Platform::Resources resources(dir);
        resources.SetQuiet(true);
        EXPECT_EQ(resources.LoadModel("kit"), nullptr);
        ASSERT_EQ(resources.Errors().size(), 1u);
        EXPECT_EQ(resources.Errors()[0].file, "models/kit.glb");
        EXPECT_NE(resources.Errors()[0].reason.find(c.reasonPart), std::string::npos)
            << resources.Errors()[0].ToString();
        fs::remove_all(dir);
    }
}

// The shipped content with one car's model taken away, broken or missing a node: the check names
// the model's file and, for every object the car refers to and the model lacks, the node's name.
TEST(Models, TheContentCheckNamesTheModelFileAndTheNodeACarExpects) {
    Korvane::Velotrix::RegisterGameTypes();
    struct Case {
        const char* what;
        bool remove;
        std::string bytes;
        std::vector<std::string> expected; // parts of the report's lines, each in one line
    };
    const Case cases[] = {
        {"the model file is gone",
         true,
         "",
         {"templates/Pipit Hatch.json: model: no model named \"pipit_hatch\"",
          "rotationPart: no object \"Body\" in this template nor a node of that name in models/pipit_hatch.glb",
          "wheels[0]: no object \"Wheel FL\" in this template nor a node of that name in models/pipit_hatch.glb"}},
        {"the model is no glTF file",
         false,
         "broken",
         {"models/pipit_hatch.glb: not a glTF 2.0 binary model",
          "no object \"Wheel RR\" in this template nor a node of that name in models/pipit_hatch.glb"}},
        {"a wheel node has another name",
         false,
         HandMadeModel::Glb(Replaced(HandMadeModel::Json(), "\"Wheel RR\"", "\"Back Right\""), HandMadeModel::Bin()),
         {"templates/Pipit Hatch.json: components[0](VehicleController).wheels[3]: no object \"Wheel RR\" in this "
          "template nor a node of that name in models/pipit_hatch.glb"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path root = fs::temp_directory_path() / ("velotrix-model-check-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::copy(VELOTRIX_CONTENT_DIR, root, fs::copy_options::recursive);
        if (c.remove)
            fs::remove(root / "models/pipit_hatch.glb");
        else
            Write(root / "models/pipit_hatch.glb", c.bytes);
        std::string all;
        for (const auto& e : Platform::CheckContent(root)) all += e.ToString() + "\n";
        EXPECT_FALSE(all.empty()) << "the broken car was let through";
        for (const std::string& part : c.expected) EXPECT_NE(all.find(part), std::string::npos) << part << "\n" << all;
        fs::remove_all(root);
    }
}

} // namespace
