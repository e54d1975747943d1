// The meshes made in code: the shared-vertex meshes draw exactly the triangles of the plain lists,
// and every closed mesh is wound one way round seen from outside, so culling its inner faces
// leaves no hole.
#include "platform/sdl/SceneRenderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <map>

using namespace Platform;

namespace {
// Every mesh the renderer uploads: each kind, and the coarse sphere drawn for small spheres.
struct Form {
    MeshKind kind;
    bool coarse;
};
const Form kForms[] = {{MeshKind::Box, false},     {MeshKind::Cylinder, false}, {MeshKind::Plane, false},
                       {MeshKind::Checker, false}, {MeshKind::Sphere, false},   {MeshKind::Wedge, false},
                       {MeshKind::Sphere, true}};

using Bits = std::array<uint32_t, 8>;
Bits VertexBits(const float* v) {
    Bits b;
    std::memcpy(b.data(), v, sizeof b);
    return b;
}

glm::vec3 Position(const SceneRenderer::MeshData& m, uint32_t index) {
    const float* v = &m.vertices[size_t(index) * 8];
    return {v[0], v[1], v[2]};
}
} // namespace

TEST(SceneMesh, SharedVerticesDrawTheSameTrianglesBitForBit) {
    for (const auto [kind, coarse] : kForms) {
        SCOPED_TRACE(testing::Message() << int(kind) << (coarse ? " coarse" : ""));
        const std::vector<float> list = SceneRenderer::Triangles(kind, coarse);
        const SceneRenderer::MeshData m = SceneRenderer::Shared(kind, coarse);
        ASSERT_EQ(list.size() % 24, 0u);
        ASSERT_EQ(m.indices.size() * 8, list.size());
        EXPECT_LT(m.vertices.size(), list.size()) << "no vertex was shared";
        for (uint32_t i : m.indices) ASSERT_LT(size_t(i) * 8, m.vertices.size());
        for (size_t t = 0; t < m.indices.size(); t += 3) {
            // The same corners; only the last two may have changed places (to turn the winding).
            const Bits want[3] = {VertexBits(&list[t * 8]), VertexBits(&list[t * 8 + 8]),
                                  VertexBits(&list[t * 8 + 16])};
            Bits got[3];
            for (int c = 0; c < 3; ++c) got[c] = VertexBits(&m.vertices[size_t(m.indices[t + size_t(c)]) * 8]);
            EXPECT_EQ(got[0], want[0]) << "triangle " << t / 3;
            const bool same = got[1] == want[1] && got[2] == want[2];
            const bool swapped = got[1] == want[2] && got[2] == want[1];
            EXPECT_TRUE(same || swapped) << "triangle " << t / 3;
        }
    }
}

// Each edge of a closed mesh's triangles (with area) is walked once each way: the mesh has no gap
// and no face turned the wrong way. Positions are compared to a ten-thousandth, as the seams of a
// round mesh meet at points computed from 0 and from a full turn. And every face looks away from
// the mesh's middle the way the mesh's winding says.
TEST(SceneMesh, ClosedMeshesAreWoundOneWayRoundWithoutGaps) {
    for (const auto [kind, coarse] : kForms) {
        if (!SceneRenderer::Closed(kind)) continue;
        SCOPED_TRACE(testing::Message() << int(kind) << (coarse ? " coarse" : ""));
        const SceneRenderer::MeshData m = SceneRenderer::Shared(kind, coarse);
        glm::vec3 middle(0);
        for (size_t i = 0; i < m.vertices.size() / 8; ++i) middle += Position(m, uint32_t(i));
        middle /= float(m.vertices.size() / 8);
        auto key = [&](uint32_t index) {
            const glm::vec3 p = Position(m, index) * 10000.0f;
            return std::array<long, 3>{std::lround(p.x), std::lround(p.y), std::lround(p.z)};
        };
        std::map<std::pair<std::array<long, 3>, std::array<long, 3>>, int> edges;
        for (size_t t = 0; t < m.indices.size(); t += 3) {
            const glm::vec3 a = Position(m, m.indices[t]), b = Position(m, m.indices[t + 1]),
                            c = Position(m, m.indices[t + 2]);
            const glm::vec3 face = glm::cross(b - a, c - a);
            if (glm::length(face) < 1e-6f) continue; // a point of a sphere's pole
            const float outward = glm::dot(face, (a + b + c) / 3.0f - middle);
            EXPECT_EQ(outward < 0, m.clockwise) << "triangle " << t / 3;
            for (int e = 0; e < 3; ++e) {
                const auto from = key(m.indices[t + size_t(e)]), to = key(m.indices[t + size_t((e + 1) % 3)]);
                if (from != to) ++edges[{from, to}];
            }
        }
        for (const auto& [edge, count] : edges) {
            EXPECT_EQ(count, 1) << "an edge walked twice the same way";
            const auto back = edges.find({edge.second, edge.first});
            EXPECT_TRUE(back != edges.end() && back->second == 1) << "an edge with one face only";
        }
    }
}

// The coarse sphere stands in for the full one where a sphere is small: the same ball of radius 0.5
// with outward normals, a quarter of the triangles, and wound the same way round, since the culled
// side chosen for a sphere serves both.
TEST(SceneMesh, TheCoarseSphereIsTheSameBallWithAQuarterOfTheTriangles) {
    const SceneRenderer::MeshData full = SceneRenderer::Shared(MeshKind::Sphere);
    const SceneRenderer::MeshData coarse = SceneRenderer::Shared(MeshKind::Sphere, true);
    EXPECT_EQ(coarse.indices.size() * 4, full.indices.size());
    EXPECT_EQ(coarse.clockwise, full.clockwise);
    for (size_t i = 0; i < coarse.vertices.size() / 8; ++i) {
        const glm::vec3 p = Position(coarse, uint32_t(i));
        const float* n = &coarse.vertices[i * 8 + 3];
        EXPECT_NEAR(glm::length(p), 0.5f, 1e-5f) << "vertex " << i;
        EXPECT_NEAR(glm::distance(glm::vec3(n[0], n[1], n[2]), p * 2.0f), 0.0f, 1e-5f) << "vertex " << i;
    }
}
