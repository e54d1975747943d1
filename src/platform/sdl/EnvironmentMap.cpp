/*
 * Turns a sky description into a small blurred cube map held as bytes. Make walks the texels of
 * each level, asks CubeDirection which way each one faces, and averages SkyColour over a bundle of
 * directions round it, wider as the level's sharpness falls. Texel goes the other way, using
 * CubeFace to find the stored texel for a direction, so the two face functions must stay inverses
 * of each other.
 */
#include "platform/sdl/EnvironmentMap.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Platform {

glm::vec3 SkyColour(const EnvironmentSky& sky, glm::vec3 dir) {
    // The same gradient as the sky drawn behind the scene; the ground comes in just below the horizon.
    glm::vec3 c = dir.y >= 0 ? glm::mix(sky.horizon, sky.zenith, std::sqrt(dir.y))
                             : glm::mix(sky.horizon, sky.ground, glm::smoothstep(0.0f, 0.1f, -dir.y));
    if (sky.sunSize > 0) {
        // The drawn sun: a disc, and a glow out to six discs' radius.
        const float radius = glm::radians(sky.sunSize * 0.5f);
        // The angle from the sun's centre as a fraction of the glow's reach, so the disc ends at
        // 1/6. With sunSize 6 the disc's radius is 3 degrees and the glow ends at 18. The clamp
        // matters because a dot product rounded just above 1 would make acos return NaN.
        const float r = std::acos(std::clamp(glm::dot(dir, sky.toSun), -1.0f, 1.0f)) / (6 * radius);
        if (r < 1) {
            const float glow = (1 - r) * (1 - r);
            const float disc = 1 - glm::smoothstep(0.85f / 6, 1.0f / 6, r);
            c += sky.sunColor * (0.45f * glow * glow + 1.5f * disc);
        }
    }
    if (sky.lamps != glm::vec3(0) && dir.y > 0.2f) {
        // Three strip lamps across the ceiling, seen as a car under the middle one sees them.
        const glm::vec2 p = glm::vec2(dir.x, dir.z) / dir.y;
        for (float z : {-1.0f, 0.0f, 1.0f})
            if (std::abs(p.y - z) < 0.15f && std::abs(p.x) < 1.5f) c = sky.lamps;
    }
    return c;
}

glm::vec3 CubeDirection(int face, float s, float t) {
    // From 0..1 to -1..1 across the face: s = t = 0.5 on face 0 gives (1, 0, 0), its centre.
    const float sc = 2 * s - 1, tc = 2 * t - 1;
    glm::vec3 d;
    switch (face) {
    case 0:
        d = {1, -tc, -sc};
        break;
    case 1:
        d = {-1, -tc, sc};
        break;
    case 2:
        d = {sc, 1, tc};
        break;
    case 3:
        d = {sc, -1, -tc};
        break;
    case 4:
        d = {sc, -tc, 1};
        break;
    default:
        d = {-sc, -tc, -1};
        break;
    }
    return glm::normalize(d);
}

// The axis of largest magnitude picks the face, with ties going to x, then y. Dividing by that
// magnitude undoes the normalizing in CubeDirection, so d may have any length but zero.
int CubeFace(glm::vec3 d, float* s, float* t) {
    const glm::vec3 a = glm::abs(d);
    int face;
    float sc, tc, ma;
    if (a.x >= a.y && a.x >= a.z) {
        face = d.x >= 0 ? 0 : 1;
        sc = d.x >= 0 ? -d.z : d.z;
        tc = -d.y;
        ma = a.x;
    } else if (a.y >= a.z) {
        face = d.y >= 0 ? 2 : 3;
        sc = d.x;
        tc = d.y >= 0 ? d.z : -d.z;
        ma = a.y;
    } else {
        face = d.z >= 0 ? 4 : 5;
        sc = d.z >= 0 ? d.x : -d.x;
        tc = -d.y;
        ma = a.z;
    }
    *s = 0.5f * (sc / ma + 1);
    *t = 0.5f * (tc / ma + 1);
    return face;
}

namespace {
// Mirrors the 32 bits and scales them by 2^-32, which spreads successive numbers evenly: 1 gives
// 0.5, 2 gives 0.25 and 3 gives 0.75.
float RadicalInverse(uint32_t bits) {
    bits = (bits << 16u) | (bits >> 16u);
    bits = ((bits & 0x55555555u) << 1u) | ((bits & 0xAAAAAAAAu) >> 1u);
    bits = ((bits & 0x33333333u) << 2u) | ((bits & 0xCCCCCCCCu) >> 2u);
    bits = ((bits & 0x0F0F0F0Fu) << 4u) | ((bits & 0xF0F0F0F0u) >> 4u);
    bits = ((bits & 0x00FF00FFu) << 8u) | ((bits & 0xFF00FF00u) >> 8u);
    return float(bits) * 2.3283064365386963e-10f;
}

uint8_t Byte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
} // namespace

EnvironmentMap EnvironmentMap::Make(const EnvironmentSky& sky) {
    EnvironmentMap map;
    for (int level = 0; level < kLevels; ++level) {
        Level& out = map.levels.emplace_back();
        out.size = kSize >> level;
        const float power = kSharpness[size_t(level)];
        // The lobe's directions round its pole, spread by its cosine power so that each counts
        // the same: a few for the sharpest level (it only smooths the texel), more for the wide ones.
        const int samples = level == 0 ? 16 : 64;
        // Built once per level round +z, then turned to each texel's direction below.
        std::vector<glm::vec3> lobe;
        for (int k = 0; k < samples; ++k) {
            // A higher power pulls the samples towards the pole: the outermost one leans about 68
            // degrees at power 4 with 64 samples, but only about 7.5 at power 400 with 16.
            const float cosTheta = std::pow((float(k) + 0.5f) / float(samples), 1.0f / (power + 1));
            const float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
            const float phi = glm::two_pi<float>() * RadicalInverse(uint32_t(k));
            lobe.push_back({sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta});
        }
        for (int face = 0; face < 6; ++face) {
            std::vector<uint8_t>& texels = out.faces[size_t(face)];
            texels.resize(size_t(out.size) * size_t(out.size) * 4);
            for (int j = 0; j < out.size; ++j)
                for (int i = 0; i < out.size; ++i) {
                    const glm::vec3 n =
                        CubeDirection(face, (float(i) + 0.5f) / float(out.size), (float(j) + 0.5f) / float(out.size));
                    // A frame round the texel's direction, turned by a different angle for each
                    // texel so the lobe's pattern does not repeat as stripes.
                    const glm::vec3 helper = std::abs(n.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
                    const glm::vec3 u0 = glm::normalize(glm::cross(helper, n)), v0 = glm::cross(n, u0);
                    // Face, row and column pack into one distinct number because no level is more
                    // than 64 texels across.
                    const float turn = glm::two_pi<float>() * RadicalInverse(uint32_t((face * 64 + j) * 64 + i) * 7u);
                    const glm::vec3 u = u0 * std::cos(turn) + v0 * std::sin(turn), v = glm::cross(n, u);
                    glm::vec3 sum(0);
                    for (const glm::vec3& l : lobe) sum += SkyColour(sky, glm::normalize(u * l.x + v * l.y + n * l.z));
                    sum /= float(samples);
                    uint8_t* px = &texels[(size_t(j) * size_t(out.size) + size_t(i)) * 4];
                    px[0] = Byte(sum.x);
                    px[1] = Byte(sum.y);
                    px[2] = Byte(sum.z);
                    px[3] = 255;
                }
        }
    }
    return map;
}

glm::vec3 EnvironmentMap::Texel(int level, glm::vec3 dir) const {
    const Level& l = levels[size_t(std::clamp(level, 0, int(levels.size()) - 1))];
    float s, t;
    const int face = CubeFace(dir, &s, &t);
    // A place of exactly 1 would fall one past the edge: at 32 texels across, 32 is brought back
    // to 31.
    const int i = std::clamp(int(s * float(l.size)), 0, l.size - 1),
              j = std::clamp(int(t * float(l.size)), 0, l.size - 1);
    const uint8_t* px = &l.faces[size_t(face)][(size_t(j) * size_t(l.size) + size_t(i)) * 4];
    return glm::vec3(px[0], px[1], px[2]) / 255.0f;
}

} // namespace Platform
