// A small glTF 2.0 binary written by hand, as a modder's modelling program might export a car: one
// cube mesh shared by the body and the wheels (each node scales it), no normals, 8-bit indices, a
// wheel placed by a matrix instead of a translation, and the node names the game looks for.
// Nothing of the game's own model generator is used.
#pragma once
#include <cstdint>
#include <string>

namespace HandMadeModel {

// The glTF JSON of the car; {"nodes"} may be replaced for broken variants.
inline std::string Json() {
    return R"({
  "asset": {"version": "2.0", "generator": "written by hand"},
  "scene": 0,
  "scenes": [{"nodes": [0, 3, 4, 5, 6]}],
  "nodes": [
    {"name": "Body", "translation": [0, 0.45, 0], "children": [1, 2]},
    {"name": "Shell", "mesh": 0, "scale": [1.8, 0.6, 4.2]},
    {"name": "Cabin", "mesh": 0, "translation": [0, 0.5, -0.3], "scale": [1.5, 0.45, 2.0]},
    {"name": "Wheel FL", "matrix": [1,0,0,0, 0,1,0,0, 0,0,1,0, -0.8,0.33,1.3,1], "children": [7, 8]},
    {"name": "Wheel FR", "translation": [0.8, 0.33, 1.3], "children": [9, 10]},
    {"name": "Wheel RL", "translation": [-0.8, 0.33, -1.3], "children": [11, 12]},
    {"name": "Wheel RR", "translation": [0.8, 0.33, -1.3], "children": [13, 14]},
    {"name": "Tyre", "mesh": 1, "scale": [0.25, 0.66, 0.66]},
    {"name": "Rim", "mesh": 2, "scale": [0.27, 0.4, 0.4]},
    {"name": "Tyre", "mesh": 1, "scale": [0.25, 0.66, 0.66]},
    {"name": "Rim", "mesh": 2, "scale": [0.27, 0.4, 0.4]},
    {"name": "Tyre", "mesh": 1, "scale": [0.25, 0.66, 0.66]},
    {"name": "Rim", "mesh": 2, "scale": [0.27, 0.4, 0.4]},
    {"name": "Tyre", "mesh": 1, "scale": [0.25, 0.66, 0.66]},
    {"name": "Rim", "mesh": 2, "scale": [0.27, 0.4, 0.4]}
  ],
  "meshes": [
    {"name": "Cube", "primitives": [{"attributes": {"POSITION": 0}, "indices": 1, "material": 0}]},
    {"name": "Tyre", "primitives": [{"attributes": {"POSITION": 0}, "indices": 1, "material": 1}]},
    {"name": "Rim", "primitives": [{"attributes": {"POSITION": 0}, "indices": 1, "material": 2}]}
  ],
  "materials": [
    {"name": "Paint", "pbrMetallicRoughness": {"baseColorFactor": [0.5, 0.5, 0.5, 1]}},
    {"name": "Rubber", "pbrMetallicRoughness": {"baseColorFactor": [0.05, 0.05, 0.05, 1]}},
    {"name": "Chrome", "pbrMetallicRoughness": {"baseColorFactor": [0.9, 0.9, 0.9, 1]}}
  ],
  "accessors": [
    {"bufferView": 0, "componentType": 5126, "count": 8, "type": "VEC3", "min": [-0.5, -0.5, -0.5], "max": [0.5, 0.5, 0.5]},
    {"bufferView": 1, "componentType": 5121, "count": 36, "type": "SCALAR"}
  ],
  "bufferViews": [
    {"buffer": 0, "byteOffset": 0, "byteLength": 96, "target": 34962},
    {"buffer": 0, "byteOffset": 96, "byteLength": 36, "target": 34963}
  ],
  "buffers": [{"byteLength": 132}]
})";
}

// The cube's corners and its twelve triangles, counter-clockwise seen from outside.
inline std::string Bin() {
    std::string bin;
    for (int i = 0; i < 8; ++i)
        for (int axis = 0; axis < 3; ++axis) {
            const float f = (i >> axis) & 1 ? 0.5f : -0.5f;
            bin.append(reinterpret_cast<const char*>(&f), sizeof f);
        }
    const uint8_t faces[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                               2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    bin.append(reinterpret_cast<const char*>(faces), sizeof faces);
    return bin;
}

// A .glb file of a JSON chunk and a binary chunk.
inline std::string Glb(std::string json, std::string bin) {
    while (json.size() % 4) json += ' ';
    while (bin.size() % 4) bin += '\0';
    std::string out;
    auto put = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
    };
    put(0x46546C67); // "glTF"
    put(2);
    put(uint32_t(12 + 8 + json.size() + 8 + bin.size()));
    put(uint32_t(json.size()));
    put(0x4E4F534A); // "JSON"
    out += json;
    put(uint32_t(bin.size()));
    put(0x004E4942); // "BIN"
    out += bin;
    return out;
}

inline std::string Car() { return Glb(Json(), Bin()); }

} // namespace HandMadeModel
