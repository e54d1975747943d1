// The small cube map a scene's glossy surfaces (paint, glass) mirror: its sky as the camera's
// colours and the sun describe it (a gradient from the horizon up, ground below, the sun's disc and
// glow, a garage's lamps overhead), made on the processor when a scene first needs it, in a few
// levels of rising roughness, so a surface's gloss picks how sharp a reflection it shows.
// Plain numbers only: the scene renderer uploads the levels as the mip levels of a cube texture.
#pragma once
#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <vector>

namespace Platform {

struct EnvironmentSky {
    glm::vec3 horizon{0.5f}, zenith{0.5f}, ground{0.25f};
    glm::vec3 toSun{0, 1, 0}; // unit length, towards the sun
    glm::vec3 sunColor{1};
    float sunSize = 0;  // degrees across the disc; 0: no sun
    glm::vec3 lamps{0}; // strip lamps overhead (a garage's); black: none
    bool operator==(const EnvironmentSky&) const = default;
};

// The sky's own colour seen along dir (unit length), before any blurring.
glm::vec3 SkyColour(const EnvironmentSky& sky, glm::vec3 dir);

// The unit direction through place (s, t), each 0..1, of a cube face in GL's order (+X, -X, +Y, -Y,
// +Z, -Z), as the cube texture lookup maps them; and back: the face and place a direction falls on.
glm::vec3 CubeDirection(int face, float s, float t);
int CubeFace(glm::vec3 dir, float* s, float* t);

struct EnvironmentMap {
    static constexpr int kSize = 32;  // texels across a face of the sharpest level
    static constexpr int kLevels = 4; // 32, 16, 8 and 4 texels across
    // The lobe each level is blurred with: cosine to this power round the mirrored direction.
    static constexpr std::array<float, kLevels> kSharpness{400, 64, 16, 4};
    struct Level {
        int size = 0;
        std::array<std::vector<uint8_t>, 6> faces; // RGBA, rows from t = 0, colours clamped to 1
    };
    std::vector<Level> levels;

    // Every level of sky's map, each texel the mean of the sky over its level's lobe.
    static EnvironmentMap Make(const EnvironmentSky& sky);
    // The texel of a level that dir (unit length) falls on, 0..1 each.
    glm::vec3 Texel(int level, glm::vec3 dir) const;
};

} // namespace Platform
