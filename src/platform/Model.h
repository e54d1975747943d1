// A 3D model read from a glTF 2.0 binary file (models/<name>.glb): its node tree (names and
// transforms), its meshes as triangle lists and its materials' colours. Loaded by Resources,
// shared read-only; the content loader turns its nodes into objects, the backend draws its meshes.
// Includes nothing of the game, SDL or GL.
#pragma once
#include "platform/Widgets.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Platform {

class Model final : public AssetBase {
public:
    struct Material {
        std::string name;
        Color color{1, 1, 1, 1};    // base colour; alpha below 1 is drawn see-through
        Color emission{0, 0, 0, 1}; // light of its own (head and tail lights)
        bool blend = false;         // alpha mode BLEND
        bool doubleSided = false;   // both sides of its faces show
        float gloss = 0;            // 0 matt .. 1 mirror-like: (1 - roughness) squared
    };
    // One primitive of a mesh: vertices of position, normal and texture place (eight floats each),
    // its triangles (three indices each) and the box its positions fill.
    struct Primitive {
        std::vector<float> vertices;
        std::vector<uint32_t> indices;
        int material = -1;
        glm::vec3 boundsMin{0}, boundsMax{0};
    };
    struct Mesh {
        std::string name;
        std::vector<Primitive> primitives;
    };
    struct Node {
        std::string name;
        glm::vec3 translation{0};
        glm::quat rotation{1, 0, 0, 0};
        glm::vec3 scale{1};
        int mesh = -1;
        std::vector<int> children;
    };
    std::string file; // path of the .glb inside the content folder
    std::vector<Material> materials;
    std::vector<Mesh> meshes;
    std::vector<Node> nodes;
    std::vector<int> roots; // the nodes of the file's scene

    // Reads a .glb file's bytes; nullptr with why set (what is wrong, and where) when it cannot be
    // used: not glTF, a broken buffer, a mesh without positions, a node tree with a loop.
    static std::shared_ptr<Model> FromGlb(const std::string& bytes, std::string* why);
    // The first node of that name, or -1.
    int FindNode(const std::string& nodeName) const;
    // The triangles its nodes draw.
    size_t TriangleCount() const;
};

} // namespace Platform
