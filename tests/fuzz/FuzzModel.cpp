// libFuzzer target: a model file (.glb) made of the input. Read on its own, it is either refused with a
// reason or every index in it (nodes, meshes, materials, vertices) points inside it. Placed in a content
// folder under a template that builds its nodes (and paints its "Paint" material), the check never
// crashes and names a file for every problem. Seeds: a hand-made car and a single triangle.
#include "FuzzSupport.h"
#include "platform/Content.h"
#include "platform/Model.h"

#include <cstdint>

namespace Korvane::Velotrix {
void RegisterGameTypes();
}

namespace {

void CheckModel(const Platform::Model& model) {
    const auto inside = [](int i, size_t n) { return i >= 0 && size_t(i) < n; };
    for (int r : model.roots) FUZZ_CHECK(inside(r, model.nodes.size()));
    for (const Platform::Model::Node& node : model.nodes) {
        FUZZ_CHECK(node.mesh == -1 || inside(node.mesh, model.meshes.size()));
        for (int c : node.children) FUZZ_CHECK(inside(c, model.nodes.size()));
    }
    for (const Platform::Model::Mesh& mesh : model.meshes)
        for (const Platform::Model::Primitive& p : mesh.primitives) {
            FUZZ_CHECK(p.vertices.size() % 8 == 0);
            FUZZ_CHECK(p.indices.size() % 3 == 0);
            for (uint32_t i : p.indices) FUZZ_CHECK(i < p.vertices.size() / 8);
            FUZZ_CHECK(p.material == -1 || inside(p.material, model.materials.size()));
        }
    (void)model.TriangleCount();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (Korvane::Velotrix::RegisterGameTypes(), true);
    (void)registered;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string why;
    if (const auto model = Platform::Model::FromGlb(bytes, &why))
        CheckModel(*model);
    else
        FUZZ_CHECK(!why.empty());

    const auto dir = Fuzz::FreshFolder("model");
    std::filesystem::copy(std::filesystem::path(VELOTRIX_TEST_DIR) / "content", dir,
                          std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(dir / "templates");
    std::filesystem::create_directories(dir / "models");
    Fuzz::WriteBytes(dir / "templates/Fuzzed.json",
                     R"({"name": "Fuzzed", "model": "fuzzed", "components": [{"type": "Paint"}]})");
    Fuzz::WriteBytes(dir / "models/fuzzed.glb", bytes);
    for (const auto& e : Platform::CheckContent(dir)) {
        FUZZ_CHECK(!e.file.empty());
        FUZZ_CHECK(e.ToString().find('\n') == std::string::npos);
    }
    return 0;
}
