/*
 * Builds a Model from the bytes of a binary glTF file, or gives up with a reason in why. FromGlb
 * lets tinygltf parse the container, then copies materials, meshes and nodes in file order, so the
 * file's index numbers stay valid in the result. ReadPrimitive turns each triangle list into
 * interleaved vertices, indices and bounds, fetching its numbers through ReadAccessor, which does
 * the range checks. Last come the roots and a walk from them that refuses anything but a tree of
 * limited depth. The queries at the end rely on these checked indices.
 */
#include "platform/Model.h"

#include <glm/gtx/matrix_decompose.hpp>
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace Platform {

namespace {
// The bytes of an accessor's elements, each `width` floats (or one index), checked against its
// buffer view and buffer so a broken file cannot read outside them.
bool ReadAccessor(const tinygltf::Model& m, int index, int width, std::vector<float>* floats,
                  std::vector<uint32_t>* ints, std::string* why) {
    // The comma form stores the message and then returns false; the same shape is used for the
    // failures below. Callers must pass a why that is not null, and either floats or ints.
    if (index < 0 || size_t(index) >= m.accessors.size()) return *why = "an accessor that is not there", false;
    const tinygltf::Accessor& a = m.accessors[size_t(index)];
    if (a.bufferView < 0 || size_t(a.bufferView) >= m.bufferViews.size())
        return *why = "accessor " + std::to_string(index) + " has no buffer view", false;
    const tinygltf::BufferView& view = m.bufferViews[size_t(a.bufferView)];
    if (view.buffer < 0 || size_t(view.buffer) >= m.buffers.size())
        return *why = "buffer view " + std::to_string(a.bufferView) + " has no buffer", false;
    const std::vector<unsigned char>& data = m.buffers[size_t(view.buffer)].data;
    const int componentSize = tinygltf::GetComponentSizeInBytes(uint32_t(a.componentType));
    const int components = tinygltf::GetNumComponentsInType(uint32_t(a.type));
    if (componentSize <= 0 || components != width)
        return *why = "accessor " + std::to_string(index) + " has the wrong element type", false;
    if (floats && a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT)
        return *why = "accessor " + std::to_string(index) + " is not of floats", false;
    const size_t element = size_t(componentSize) * size_t(components);
    // A stride of 0 means the elements are packed. Three floats take 12 bytes; in a view that
    // interleaves them with normals the stride may be 24, and the next element then starts 24
    // bytes on.
    const size_t stride = view.byteStride ? view.byteStride : element;
    const size_t start = view.byteOffset + a.byteOffset;
    // The last element needs only its own size, not a whole stride: 3 elements of 12 bytes at
    // stride 24 end 24 * 2 + 12 = 60 bytes after start. The test for a count above 0 comes first
    // because count - 1 would wrap round on an empty accessor.
    if (a.count > 0 && (start + stride * (a.count - 1) + element > view.byteOffset + view.byteLength ||
                        view.byteOffset + view.byteLength > data.size()))
        return *why = "accessor " + std::to_string(index) + " reaches outside its buffer", false;
    for (size_t i = 0; i < a.count; ++i) {
        const unsigned char* p = data.data() + start + stride * i;
        for (int c = 0; c < components; ++c, p += componentSize) {
            if (floats) {
                float f;
                // Copied byte by byte, since the file does not promise an address aligned for a
                // float.
                std::memcpy(&f, p, sizeof f);
                floats->push_back(f);
            } else if (a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) {
                ints->push_back(*p);
            } else if (a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
                uint16_t s;
                std::memcpy(&s, p, sizeof s);
                ints->push_back(s);
            } else if (a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
                uint32_t u;
                std::memcpy(&u, p, sizeof u);
                ints->push_back(u);
            } else {
                return *why = "accessor " + std::to_string(index) + " holds indices of a signed type", false;
            }
        }
    }
    return true;
}

// Missing colour channels become 1 and a missing fourth one becomes alpha, so a three-number
// factor such as {0.5, 0.2, 0.1} with alpha 1 gives (0.5, 0.2, 0.1, 1).
Color ColorOf(const std::vector<double>& v, float alpha) {
    return {v.size() > 0 ? float(v[0]) : 1, v.size() > 1 ? float(v[1]) : 1, v.size() > 2 ? float(v[2]) : 1,
            v.size() > 3 ? float(v[3]) : alpha};
}

// Fills out step by step, so after a false return it may be half built; FromGlb then drops the
// whole model.
bool ReadPrimitive(const tinygltf::Model& m, const tinygltf::Primitive& p, Model::Primitive& out, std::string* why) {
    if (p.mode != TINYGLTF_MODE_TRIANGLES) return *why = "a primitive that is not a list of triangles", false;
    auto pos = p.attributes.find("POSITION");
    if (pos == p.attributes.end()) return *why = "a primitive without POSITION", false;
    std::vector<float> positions, normals;
    if (!ReadAccessor(m, pos->second, 3, &positions, nullptr, why)) return false;
    const size_t count = positions.size() / 3;
    if (auto n = p.attributes.find("NORMAL"); n != p.attributes.end())
        if (!ReadAccessor(m, n->second, 3, &normals, nullptr, why)) return false;
    if (!normals.empty() && normals.size() != positions.size())
        return *why = "a primitive whose NORMAL and POSITION differ in count", false;
    if (p.indices >= 0) {
        if (!ReadAccessor(m, p.indices, 1, nullptr, &out.indices, why)) return false;
    } else {
        // Without an index list the vertices are taken in order, three to a triangle: 0, 1, 2,
        // then 3, 4, 5.
        for (uint32_t i = 0; i < count; ++i) out.indices.push_back(i);
    }
    if (out.indices.size() % 3 != 0) return *why = "a primitive whose indices are not whole triangles", false;
    // This has to come before the normals are worked out, because that step uses the indices to
    // reach into positions.
    for (uint32_t i : out.indices)
        if (i >= count) return *why = "a primitive with an index past its vertices", false;
    // A file without normals gets each vertex the sum of its triangles' (smooth where shared).
    if (normals.empty()) {
        normals.assign(positions.size(), 0.0f);
        for (size_t t = 0; t + 2 < out.indices.size(); t += 3) {
            const uint32_t ia = out.indices[t], ib = out.indices[t + 1], ic = out.indices[t + 2];
            auto at = [&](uint32_t i) {
                return glm::vec3(positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2]);
            };
            // The cross product is left at its full length, twice the triangle's area, so larger
            // triangles weigh more in the sum. For (0,0,0), (1,0,0), (0,1,0) it is (0,0,1); with
            // sides twice as long it is (0,0,4). The direction follows the order of the corners.
            const glm::vec3 n = glm::cross(at(ib) - at(ia), at(ic) - at(ia));
            for (uint32_t i : {ia, ib, ic})
                for (int c = 0; c < 3; ++c) normals[i * 3 + size_t(c)] += n[c];
        }
    }
    out.vertices.reserve(count * 8);
    // The bounds start inside out, so the first vertex sets both corners. With no vertices they
    // would stay that way, which is why an empty primitive gets zeros after the loop.
    out.boundsMin = glm::vec3(std::numeric_limits<float>::max());
    out.boundsMax = glm::vec3(-std::numeric_limits<float>::max());
    for (size_t i = 0; i < count; ++i) {
        const glm::vec3 v(positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2]);
        glm::vec3 n(normals[i * 3], normals[i * 3 + 1], normals[i * 3 + 2]);
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return *why = "a primitive with a position that is not a number", false;
        const float len = glm::length(n);
        // A normal of zero length, as from a triangle with no area, or one that is not finite
        // cannot be normalised, so it becomes straight up.
        n = len > 0 && std::isfinite(len) ? n / len : glm::vec3(0, 1, 0);
        // Eight floats a vertex: position, normal and two zeros. Whoever reads the buffer depends
        // on this layout, as does the reserve above.
        out.vertices.insert(out.vertices.end(), {v.x, v.y, v.z, n.x, n.y, n.z, 0, 0});
        out.boundsMin = glm::min(out.boundsMin, v);
        out.boundsMax = glm::max(out.boundsMax, v);
    }
    if (count == 0) out.boundsMin = out.boundsMax = glm::vec3(0);
    // A material number outside the file's list becomes -1 instead of failing the load.
    out.material = p.material >= 0 && size_t(p.material) < m.materials.size() ? p.material : -1;
    return true;
}
} // namespace

std::shared_ptr<Model> Model::FromGlb(const std::string& bytes, std::string* why) {
    tinygltf::TinyGLTF loader;
    // Models carry colours, not pictures: any image in the file is left undecoded.
    loader.SetImageLoader([](tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*,
                             int, void*) { return true; },
                          nullptr);
    tinygltf::Model m;
    std::string err, warn;
    if (!loader.LoadBinaryFromMemory(&m, &err, &warn, reinterpret_cast<const unsigned char*>(bytes.data()),
                                     unsigned(bytes.size()))) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
        *why = "not a glTF 2.0 binary model" + (err.empty() ? std::string() : ": " + err);
        return nullptr;
    }
    auto model = std::make_shared<Model>();
    // One entry for each material of the file, in its order, because a primitive keeps the file's
    // material number.
    for (const tinygltf::Material& mat : m.materials) {
        Material& out = model->materials.emplace_back();
        out.name = mat.name;
        out.color = ColorOf(mat.pbrMetallicRoughness.baseColorFactor, 1);
        out.emission = ColorOf(mat.emissiveFactor, 1);
        out.blend = mat.alphaMode == "BLEND";
        out.doubleSided = mat.doubleSided;
        const double smooth = std::clamp(1.0 - mat.pbrMetallicRoughness.roughnessFactor, 0.0, 1.0);
        // Gloss is the square of one minus roughness: roughness 0.5 gives 0.25, 0.2 gives 0.64 and
        // 1 gives 0. The clamp keeps a roughness outside 0 to 1 from leaving that range.
        out.gloss = float(smooth * smooth);
        // Alpha counts only under "BLEND"; in other modes, "MASK" included, the colour is made
        // opaque.
        if (!out.blend) out.color.a = 1;
    }
    for (size_t i = 0; i < m.meshes.size(); ++i) {
        Mesh& out = model->meshes.emplace_back();
        out.name = m.meshes[i].name;
        for (const tinygltf::Primitive& p : m.meshes[i].primitives) {
            std::string problem;
            // The primitive is added first and filled in place, so a failure leaves it in the
            // mesh; returning null discards the model with it.
            if (!ReadPrimitive(m, p, out.primitives.emplace_back(), &problem)) {
                *why = "mesh " + std::to_string(i) + " (\"" + out.name + "\"): " + problem;
                return nullptr;
            }
        }
    }
    for (size_t i = 0; i < m.nodes.size(); ++i) {
        const tinygltf::Node& n = m.nodes[i];
        Node& out = model->nodes.emplace_back();
        out.name = n.name;
        // A mesh number outside the list leaves the node without a mesh, whereas a bad child
        // number below fails the load.
        out.mesh = n.mesh >= 0 && size_t(n.mesh) < m.meshes.size() ? n.mesh : -1;
        if (n.matrix.size() == 16) {
            glm::mat4 matrix;
            // Both glTF and glm store matrices column by column, so number 13 lands in
            // matrix[3][1], the y of the translation. Skew and perspective from the split are
            // thrown away.
            for (int c = 0; c < 16; ++c) matrix[c / 4][c % 4] = float(n.matrix[size_t(c)]);
            glm::vec3 skew;
            glm::vec4 perspective;
            glm::decompose(matrix, out.scale, out.rotation, out.translation, skew, perspective);
        } else {
            if (n.translation.size() == 3)
                out.translation = {float(n.translation[0]), float(n.translation[1]), float(n.translation[2])};
            // The glm::quat constructor takes w first, hence index 3 in front. Normalising evens
            // out rounding in the file, so the rotation does not scale.
            if (n.rotation.size() == 4) // glTF writes x, y, z, w
                out.rotation = glm::normalize(
                    glm::quat(float(n.rotation[3]), float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2])));
            if (n.scale.size() == 3) out.scale = {float(n.scale[0]), float(n.scale[1]), float(n.scale[2])};
        }
        for (int c : n.children) {
            if (c < 0 || size_t(c) >= m.nodes.size()) {
                *why = "node " + std::to_string(i) + " (\"" + n.name + "\") has a child that is not there";
                return nullptr;
            }
            out.children.push_back(c);
        }
    }
    // A file that names no default scene uses its first one.
    const int sceneIndex = m.defaultScene >= 0 ? m.defaultScene : 0;
    if (size_t(sceneIndex) < m.scenes.size()) {
        model->roots = m.scenes[size_t(sceneIndex)].nodes;
    } else {
        // No scene: every node that is no other's child is a root.
        std::vector<bool> child(m.nodes.size());
        // The child numbers were checked while the nodes were copied, so they can index the vector
        // directly.
        for (const Node& n : model->nodes)
            for (int c : n.children) child[size_t(c)] = true;
        for (size_t i = 0; i < child.size(); ++i)
            if (!child[i]) model->roots.push_back(int(i));
    }
    // Each node once in the tree: a node under two parents, or under itself, would be built forever;
    // and no deeper than a model needs, so building its objects never runs out of stack.
    constexpr int kMaxDepth = 64;
    std::vector<int> seen(model->nodes.size());
    bool tooDeep = false;
    // Depth first from each root, with one seen list shared by all roots, so a node reached from
    // two roots is refused as well. The scene's root numbers are first checked here; one out of
    // range also returns false.
    std::function<bool(int, int)> visit = [&](int n, int depth) {
        // The assignment sets the flag and its negation returns false, so the message can tell
        // depth from a broken tree. Roots count as depth 1: 64 levels pass and the 65th fails.
        if (depth > kMaxDepth) return !(tooDeep = true);
        if (n < 0 || size_t(n) >= seen.size() || seen[size_t(n)]++) return false;
        for (int c : model->nodes[size_t(n)].children)
            if (!visit(c, depth + 1)) return false;
        return true;
    };
    for (int r : model->roots)
        if (!visit(r, 1)) {
            *why = tooDeep ? "nodes nested deeper than " + std::to_string(kMaxDepth)
                           : "the node tree is not a tree (a node under two parents, or under itself)";
            return nullptr;
        }
    return model;
}

// Returns the index of the first node with that name in file order, so later duplicates are not
// found; -1 when there is none.
int Model::FindNode(const std::string& nodeName) const {
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == nodeName) return int(i);
    return -1;
}

// Goes by nodes rather than meshes, so a mesh that no node uses adds nothing. A mesh of 36 indices
// is 12 triangles; used by four nodes it adds 48.
size_t Model::TriangleCount() const {
    size_t n = 0; // a mesh drawn by four wheels counts four times
    for (const Node& node : nodes)
        if (node.mesh >= 0)
            for (const Primitive& p : meshes[size_t(node.mesh)].primitives) n += p.indices.size() / 3;
    return n;
}

} // namespace Platform
