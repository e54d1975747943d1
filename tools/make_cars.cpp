// Builds the six shop cars as glTF 2.0 binary models (.glb) and writes them to a folder.
//   make_cars [output folder]      (default: content/models)
// Every car comes from the short description in kCars below, so a run always writes the same bytes.
//
// A body is lofted: a few key sections along the car (from the tail to the nose: where it stands,
// its lower and upper edge above the ground and its half width) are joined by a smooth curve and
// cut round the wheels into arches; each section is a rounded rectangle, narrower at its top. The
// cabin is lofted the same way over the body from the rear window's foot to the windscreen's foot;
// its roof is painted and the rest is glass. Wheels are a tyre and a rim with spokes, each its own
// node under the wheel's node, so the wheel's node turns them both.
//
// Axes and units are the game's: metres, +Y up, the car faces +Z, its left side at -X, the origin
// on the ground under the middle of the car. The nodes the game looks for: "Body" (what leans, with
// everything of the body under it), "Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR" (each at its
// wheel's centre, holding "Tyre" and "Rim"), "Exhaust 0".. (the tail pipes' mouths, under Body) and
// "Shadow" (the soft patch on the ground). The material "Paint" takes the colour a car's content
// gives it.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "ToolCommandLine.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct Vec3 {
    float x = 0, y = 0, z = 0;
};
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Normalized(Vec3 a) {
    const float l = std::sqrt(Dot(a, a));
    return l > 0 ? a * (1 / l) : Vec3{0, 1, 0};
}

// ---------------------------------------------------------------------------------------------
// The description of a car.

// A section across the body (or cabin) at z: its lower and upper edge above the ground and its
// half width at the middle of its height.
struct Section {
    float z, bottom, top, halfWidth;
    float fender = 0; // how much higher the top stands at the sides than in the middle (over a wheel)
};

struct Lamp {
    float x, y, width, height; // centre across and above the ground, size
};

struct CarShape {
    const char* file;
    float bodyY;                              // the Body node's height: the pivot it leans about
    float wheelRadius, tyreWidth, wheelX;     // wheel size and the wheels' centre across
    float frontAxle, rearAxle;                // along the car
    std::vector<Section> body;                // tail to nose
    float tumblehome;                         // how much narrower a section is at its top (0..1)
    std::vector<Section> cabin;               // rear window foot, roof rear, roof front, windscreen foot
    std::vector<Lamp> headLights, tailLights; // on the nose and on the tail (one side; mirrored)
    std::vector<Vec3> exhausts;               // tail pipe mouths
    bool wing = false;                        // a rear wing on two struts
    bool scoop = false;                       // a bonnet scoop
    int spokes = 5;
};

// Hatchback: short, tall, a steep tail, a long roof.
// Saloon: three boxes, a notch between the rear window and the boot.
// Muscle car: a long flat bonnet with a scoop, a short fastback, a square tail.
// Sports car: long low bonnet, cabin set back, a sloping fastback.
// Supercar: cab forward, a wedge nose, a long engine deck, very low.
// Hypercar: lowest and longest, a bubble cabin, a big rear wing.
const std::vector<CarShape> kCars = {
    {"pipit_hatch",
     0.31f,
     0.31f,
     0.22f,
     0.77f,
     1.28f,
     -1.17f,
     {{-1.90f, 0.22f, 0.78f, 0.80f},
      {-1.80f, 0.18f, 0.86f, 0.85f},
      {-1.20f, 0.16f, 0.88f, 0.86f},
      {0.60f, 0.16f, 0.86f, 0.86f},
      {1.55f, 0.17f, 0.74f, 0.85f},
      {1.86f, 0.22f, 0.62f, 0.80f},
      {1.92f, 0.28f, 0.52f, 0.72f}},
     0.12f,
     {{-1.78f, 0.80f, 0.86f, 0.74f},
      {-1.62f, 0.80f, 1.42f, 0.66f},
      {-0.10f, 0.80f, 1.44f, 0.67f},
      {0.62f, 0.80f, 0.86f, 0.78f}},
     {{0.56f, 0.58f, 0.34f, 0.12f}},
     {{0.68f, 0.66f, 0.22f, 0.22f}},
     {{0.55f, 0.22f, -1.92f}}},
    {"solenne_saloon",
     0.33f,
     0.33f,
     0.23f,
     0.815f,
     1.45f,
     -1.35f,
     {{-2.40f, 0.28f, 0.86f, 0.84f},
      {-2.30f, 0.22f, 0.92f, 0.89f},
      {-1.60f, 0.18f, 0.92f, 0.90f},
      {0.60f, 0.18f, 0.86f, 0.91f},
      {1.90f, 0.19f, 0.78f, 0.90f},
      {2.32f, 0.24f, 0.64f, 0.84f},
      {2.40f, 0.30f, 0.54f, 0.76f}},
     0.14f,
     {{-1.30f, 0.88f, 0.92f, 0.80f},
      {-0.80f, 0.88f, 1.45f, 0.68f},
      {0.25f, 0.88f, 1.46f, 0.69f},
      {1.05f, 0.86f, 0.88f, 0.82f}},
     {{0.62f, 0.60f, 0.40f, 0.11f}},
     {{0.62f, 0.70f, 0.42f, 0.14f}},
     {{-0.60f, 0.20f, -2.42f}}},
    {"ramhorn_v8",
     0.36f,
     0.36f,
     0.30f,
     0.845f,
     1.50f,
     -1.35f,
     {{-2.46f, 0.24f, 1.00f, 0.92f},
      {-2.40f, 0.20f, 1.02f, 0.97f},
      {-1.90f, 0.18f, 0.95f, 0.98f},
      {0.40f, 0.18f, 0.94f, 0.98f},
      {2.20f, 0.18f, 0.93f, 0.97f},
      {2.44f, 0.20f, 0.90f, 0.95f},
      {2.48f, 0.24f, 0.84f, 0.90f}},
     0.10f,
     {{-1.65f, 0.90f, 0.94f, 0.80f},
      {-1.15f, 0.90f, 1.42f, 0.68f},
      {-0.45f, 0.90f, 1.43f, 0.70f},
      {0.15f, 0.90f, 0.93f, 0.84f}},
     {{0.78f, 0.66f, 0.18f, 0.16f}, {0.52f, 0.66f, 0.18f, 0.16f}},
     {{0.50f, 0.76f, 0.60f, 0.12f}},
     {{-0.72f, 0.20f, -2.48f}, {-0.58f, 0.20f, -2.48f}, {0.58f, 0.20f, -2.48f}, {0.72f, 0.20f, -2.48f}},
     false,
     true},
    {"falcata_sport",
     0.33f,
     0.33f,
     0.26f,
     0.815f,
     1.35f,
     -1.15f,
     {{-2.22f, 0.30f, 0.70f, 0.86f},
      {-2.12f, 0.22f, 0.78f, 0.92f},
      {-1.40f, 0.16f, 0.76f, 0.93f},
      {0.20f, 0.15f, 0.72f, 0.93f},
      {1.60f, 0.15f, 0.66f, 0.92f},
      {2.12f, 0.17f, 0.50f, 0.86f},
      {2.22f, 0.22f, 0.40f, 0.78f}},
     0.16f,
     {{-2.10f, 0.68f, 0.72f, 0.72f},
      {-0.85f, 0.70f, 1.17f, 0.62f},
      {-0.40f, 0.70f, 1.18f, 0.63f},
      {0.35f, 0.68f, 0.72f, 0.80f}},
     {{0.60f, 0.40f, 0.38f, 0.07f}},
     {{0.60f, 0.62f, 0.38f, 0.10f}},
     {{-0.38f, 0.22f, -2.24f}, {0.38f, 0.22f, -2.24f}}},
    {"stravos_super",
     0.34f,
     0.34f,
     0.30f,
     0.88f,
     1.40f,
     -1.25f,
     {{-2.27f, 0.24f, 0.72f, 0.92f},
      {-2.16f, 0.16f, 0.76f, 0.99f},
      {-1.20f, 0.12f, 0.80f, 1.00f},
      {0.10f, 0.12f, 0.68f, 1.00f},
      {1.40f, 0.12f, 0.58f, 0.98f},
      {2.10f, 0.12f, 0.42f, 0.92f},
      {2.27f, 0.14f, 0.30f, 0.80f}},
     0.20f,
     {{-2.00f, 0.76f, 0.80f, 0.74f},
      {-0.55f, 0.70f, 1.05f, 0.60f},
      {0.00f, 0.64f, 1.06f, 0.60f},
      {1.25f, 0.50f, 0.54f, 0.86f}},
     {{0.66f, 0.34f, 0.46f, 0.05f}},
     {{0.50f, 0.54f, 0.70f, 0.06f}},
     {{-0.14f, 0.20f, -2.28f}, {0.14f, 0.20f, -2.28f}},
     false,
     false,
     6},
    {"zephon_hyper",
     0.35f,
     0.35f,
     0.32f,
     0.895f,
     1.50f,
     -1.30f,
     {{-2.38f, 0.22f, 0.66f, 0.95f},
      {-2.28f, 0.14f, 0.72f, 1.02f},
      {-1.40f, 0.10f, 0.74f, 1.03f},
      {-0.20f, 0.10f, 0.60f, 1.03f},
      {1.30f, 0.10f, 0.56f, 1.02f},
      {2.20f, 0.10f, 0.36f, 0.94f},
      {2.40f, 0.12f, 0.24f, 0.80f}},
     0.22f,
     {{-1.70f, 0.72f, 0.74f, 0.50f},
      {-0.70f, 0.64f, 1.04f, 0.50f},
      {-0.30f, 0.60f, 1.05f, 0.50f},
      {0.95f, 0.48f, 0.52f, 0.70f}},
     {{0.70f, 0.26f, 0.50f, 0.04f}},
     {{0.48f, 0.54f, 0.90f, 0.05f}},
     {{-0.20f, 0.18f, -2.40f}, {-0.07f, 0.18f, -2.40f}, {0.07f, 0.18f, -2.40f}, {0.20f, 0.18f, -2.40f}},
     true,
     false,
     7},
};

// ---------------------------------------------------------------------------------------------
// Meshes: shared vertices, one list of triangles per material.

enum Material { kPaint, kGlass, kTrim, kTyre, kRim, kHeadLight, kTailLight, kShadow, kMaterials };

struct MeshPart {
    std::vector<Vec3> positions, normals;
    std::map<int, std::vector<uint32_t>> triangles; // by material
    uint32_t Add(Vec3 p, Vec3 n) {
        positions.push_back(p);
        normals.push_back(Normalized(n));
        return uint32_t(positions.size() - 1);
    }
    // A triangle turned so that it faces the way its corners' normals point (counter-clockwise seen
    // from there, as glTF wants).
    void Triangle(int material, uint32_t a, uint32_t b, uint32_t c) {
        const Vec3 face = Cross(positions[b] - positions[a], positions[c] - positions[a]);
        const Vec3 n = normals[a] + normals[b] + normals[c];
        auto& list = triangles[material];
        if (Dot(face, n) >= 0)
            list.insert(list.end(), {a, b, c});
        else
            list.insert(list.end(), {a, c, b});
    }
    void Quad(int material, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Triangle(material, a, b, c);
        Triangle(material, a, c, d);
    }
};

// A box with flat faces (lights, trim, the wing).
void Box(MeshPart& m, int material, Vec3 centre, Vec3 size) {
    const Vec3 h = size * 0.5f;
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a)
        for (float s : {-1.0f, 1.0f}) {
            const Vec3 n = axes[a] * s, u = axes[(a + 1) % 3], w = axes[(a + 2) % 3];
            const float hn = a == 0 ? h.x : a == 1 ? h.y : h.z;
            const float hu = (a + 1) % 3 == 0 ? h.x : (a + 1) % 3 == 1 ? h.y : h.z;
            const float hw = (a + 2) % 3 == 0 ? h.x : (a + 2) % 3 == 1 ? h.y : h.z;
            const Vec3 c = centre + n * hn;
            const uint32_t i0 = m.Add(c - u * hu - w * hw, n), i1 = m.Add(c + u * hu - w * hw, n);
            const uint32_t i2 = m.Add(c + u * hu + w * hw, n), i3 = m.Add(c - u * hu + w * hw, n);
            m.Quad(material, i0, i1, i2, i3);
        }
}

// A point of the rounded-rectangle section at angle t (0 at the right, counter-clockwise seen
// from the nose): a superellipse of exponent 4, its upper half narrowed by tumblehome.
Vec3 SectionPoint(const Section& s, float t, float tumblehome) {
    const float c = std::cos(t), sn = std::sin(t);
    const float x = std::copysign(std::pow(std::abs(c), 0.5f), c);
    const float y = std::copysign(std::pow(std::abs(sn), 0.5f), sn);
    const float mid = (s.bottom + s.top) * 0.5f, half = (s.top - s.bottom) * 0.5f;
    const float narrow = 1 - tumblehome * std::max(0.0f, y);
    const float fender = s.fender * std::max(0.0f, y) * std::min(1.0f, x * x * x * x * 2.2f);
    return {x * s.halfWidth * narrow, mid + y * half + fender, s.z};
}

// Joins sections into a closed skin with end caps; material(i, j) picks each quad's material
// (i along the car, j round the section).
template <class Pick>
void Loft(MeshPart& m, const std::vector<Section>& sections, int ring, float tumblehome, Pick material) {
    const size_t n = sections.size();
    std::vector<std::vector<Vec3>> p(n, std::vector<Vec3>(size_t(ring)));
    for (size_t i = 0; i < n; ++i)
        for (int j = 0; j < ring; ++j)
            p[i][size_t(j)] = SectionPoint(sections[i], 2 * kPi * float(j) / float(ring), tumblehome);
    std::vector<std::vector<uint32_t>> index(n, std::vector<uint32_t>(size_t(ring)));
    for (size_t i = 0; i < n; ++i) {
        const Vec3 centre{0, (sections[i].bottom + sections[i].top) * 0.5f, sections[i].z};
        for (int j = 0; j < ring; ++j) {
            const Vec3 along = p[std::min(i + 1, n - 1)][size_t(j)] - p[i > 0 ? i - 1 : 0][size_t(j)];
            const Vec3 round = p[i][size_t((j + 1) % ring)] - p[i][size_t((j + ring - 1) % ring)];
            Vec3 normal = Normalized(Cross(round, along));
            if (Dot(normal, p[i][size_t(j)] - centre) < 0) normal = normal * -1;
            index[i][size_t(j)] = m.Add(p[i][size_t(j)], normal);
        }
    }
    for (size_t i = 0; i + 1 < n; ++i)
        for (int j = 0; j < ring; ++j) {
            const size_t k = size_t((j + 1) % ring);
            m.Quad(material(i, j), index[i][size_t(j)], index[i + 1][size_t(j)], index[i + 1][k], index[i][k]);
        }
    for (size_t end : {size_t(0), n - 1}) { // flat caps, fanned from the middle
        const Vec3 normal{0, 0, end == 0 ? -1.0f : 1.0f};
        const uint32_t middle = m.Add({0, (sections[end].bottom + sections[end].top) * 0.5f, sections[end].z}, normal);
        std::vector<uint32_t> rim;
        for (int j = 0; j < ring; ++j) rim.push_back(m.Add(p[end][size_t(j)], normal));
        for (int j = 0; j < ring; ++j)
            m.Triangle(material(end == 0 ? 0 : n - 2, j), middle, rim[size_t(j)], rim[size_t((j + 1) % ring)]);
    }
}

// Catmull-Rom through the key sections, `steps` sections per span.
std::vector<Section> Smooth(const std::vector<Section>& keys, int steps) {
    std::vector<Section> out;
    auto at = [&](int i) { return keys[size_t(std::clamp(i, 0, int(keys.size()) - 1))]; };
    auto mix = [](float a, float b, float c, float d, float t) {
        return 0.5f * (2 * b + (c - a) * t + (2 * a - 5 * b + 4 * c - d) * t * t + (3 * b - a - 3 * c + d) * t * t * t);
    };
    for (int i = 0; i + 1 < int(keys.size()); ++i)
        for (int s = 0; s < steps; ++s) {
            const float t = float(s) / float(steps);
            const Section a = at(i - 1), b = at(i), c = at(i + 1), d = at(i + 2);
            out.push_back({mix(a.z, b.z, c.z, d.z, t), mix(a.bottom, b.bottom, c.bottom, d.bottom, t),
                           mix(a.top, b.top, c.top, d.top, t),
                           mix(a.halfWidth, b.halfWidth, c.halfWidth, d.halfWidth, t)});
        }
    out.push_back(keys.back());
    return out;
}

// The body sections every 15 cm, their lower edge lifted round each wheel into an arch a little
// larger than the tyre, and their top kept clear above the arch.
std::vector<Section> BodySections(const CarShape& car) {
    std::vector<Section> smooth = Smooth(car.body, 24), out;
    const float from = car.body.front().z, to = car.body.back().z;
    const int count = std::max(2, int(std::ceil((to - from) / 0.15f)));
    for (int k = 0; k <= count; ++k) {
        const float z = from + (to - from) * float(k) / float(count);
        size_t i = 0;
        while (i + 2 < smooth.size() && smooth[i + 1].z < z) ++i;
        const Section& a = smooth[i];
        const Section& b = smooth[i + 1];
        const float t = b.z > a.z ? std::clamp((z - a.z) / (b.z - a.z), 0.0f, 1.0f) : 0.0f;
        Section s{z, a.bottom + (b.bottom - a.bottom) * t, a.top + (b.top - a.top) * t,
                  a.halfWidth + (b.halfWidth - a.halfWidth) * t};
        for (float axle : {car.frontAxle, car.rearAxle}) {
            const float r = car.wheelRadius + 0.04f, dz = z - axle;
            if (std::abs(dz) < r) s.bottom = std::max(s.bottom, car.wheelRadius + std::sqrt(r * r - dz * dz));
            // The wing over the wheel swells out of the body and fades into it fore and aft.
            const float reach = r * 2.2f;
            if (std::abs(dz) < reach) {
                const float swell = 0.5f + 0.5f * std::cos(kPi * dz / reach);
                const float need = std::min(0.2f, 2 * car.wheelRadius + 0.03f - s.top);
                s.fender = std::max(s.fender, need * swell);
            }
        }
        s.top = std::max(s.top, s.bottom + 0.06f);
        out.push_back(s);
    }
    return out;
}

// A tyre round the X axis: a rounded band of width w and outer radius r.
void Tyre(MeshPart& m, float r, float w) {
    constexpr int kSegments = 16;
    const float inner = r * 0.64f, round = std::min(0.05f, w * 0.25f);
    // The section across the tread, from the inner edge of one wall over the tread to the other's.
    const std::vector<std::pair<float, float>> profile = {{-w / 2, inner},    {-w / 2, r - round}, {-w / 2 + round, r},
                                                          {w / 2 - round, r}, {w / 2, r - round},  {w / 2, inner}};
    std::vector<std::vector<uint32_t>> index(kSegments);
    for (int s = 0; s < kSegments; ++s) {
        const float a = 2 * kPi * float(s) / kSegments, c = std::cos(a), sn = std::sin(a);
        for (size_t k = 0; k < profile.size(); ++k) {
            const auto [x, rad] = profile[k];
            const auto [xp, rp] = profile[k > 0 ? k - 1 : 0];
            const auto [xn, rn] = profile[std::min(k + 1, profile.size() - 1)];
            // The normal across the profile's direction, turned round the axle.
            const float dx = xn - xp, dr = rn - rp;
            Vec3 normal{-dr, dx * c, dx * sn};
            if (k == 0) normal = {-1, 0, 0};
            if (k + 1 == profile.size()) normal = {1, 0, 0};
            index[size_t(s)].push_back(m.Add({x, rad * c, rad * sn}, normal));
        }
    }
    for (int s = 0; s < kSegments; ++s)
        for (size_t k = 0; k + 1 < profile.size(); ++k) {
            const auto& a = index[size_t(s)];
            const auto& b = index[size_t((s + 1) % kSegments)];
            m.Quad(kTyre, a[k], b[k], b[k + 1], a[k + 1]);
        }
}

// The wheel's dark dishes, one on either side inside the tyre (part of the tyre's mesh, so a wheel
// costs two draws, not three).
void Dishes(MeshPart& m, float r, float w) {
    constexpr int kSegments = 16;
    const float dishRadius = r * 0.66f, face = w * 0.38f - 0.03f;
    for (float side : {-1.0f, 1.0f}) {
        const Vec3 normal{side, 0, 0};
        const uint32_t centre = m.Add({side * face, 0, 0}, normal);
        std::vector<uint32_t> edge;
        for (int s = 0; s < kSegments; ++s) {
            const float a = 2 * kPi * float(s) / kSegments;
            edge.push_back(m.Add({side * face, dishRadius * std::cos(a), dishRadius * std::sin(a)}, normal));
        }
        for (int s = 0; s < kSegments; ++s)
            m.Triangle(kTyre, centre, edge[size_t(s)], edge[size_t((s + 1) % kSegments)]);
    }
}

// The rim seen from outside (+X): bright spokes from the hub out over the dark dish.
void Rim(MeshPart& m, float r, float w, int spokes) {
    const float rimRadius = r * 0.66f, face = w * 0.38f;
    for (int k = 0; k < spokes; ++k) {
        const float a = 2 * kPi * float(k) / float(spokes), c = std::cos(a), sn = std::sin(a);
        const Vec3 dir{0, c, sn}, side{0, -sn, c};
        const Vec3 base{face, 0, 0};
        const float len = rimRadius * 0.98f, half = 0.028f, depth = 0.03f;
        const Vec3 corners[4] = {base + side * half, base + dir * len + side * (half * 0.7f),
                                 base + dir * len - side * (half * 0.7f), base - side * half};
        uint32_t top[4], back[4];
        for (int i = 0; i < 4; ++i) top[i] = m.Add(corners[i], {1, 0, 0});
        m.Quad(kRim, top[0], top[1], top[2], top[3]);
        for (int i = 0; i < 4; ++i) {
            const Vec3 a0 = corners[i], a1 = corners[(i + 1) % 4];
            const Vec3 out = Normalized(Cross(a1 - a0, Vec3{-1, 0, 0}));
            back[0] = m.Add(a0, out);
            back[1] = m.Add(a1, out);
            back[2] = m.Add(a1 - Vec3{depth, 0, 0}, out);
            back[3] = m.Add(a0 - Vec3{depth, 0, 0}, out);
            m.Quad(kRim, back[0], back[1], back[2], back[3]);
        }
    }
    Box(m, kRim, {face, 0, 0}, {0.05f, r * 0.22f, r * 0.22f}); // the hub
}

// The soft patch under the car: three rounded layers, each a little smaller and adding to the dark.
void Shadow(MeshPart& m, const CarShape& car) {
    const float halfLength = (car.body.back().z - car.body.front().z) * 0.5f + 0.15f;
    const float centreZ = (car.body.back().z + car.body.front().z) * 0.5f;
    const float halfWidth = car.wheelX + car.tyreWidth * 0.5f + 0.08f;
    constexpr int kRing = 24;
    for (int layer = 0; layer < 3; ++layer) {
        const float shrink = 1.0f - 0.12f * float(layer), y = 0.012f + 0.003f * float(layer);
        const uint32_t middle = m.Add({0, y, centreZ}, {0, 1, 0});
        std::vector<uint32_t> rim;
        for (int j = 0; j < kRing; ++j) {
            const float a = 2 * kPi * float(j) / kRing, c = std::cos(a), sn = std::sin(a);
            const float x = std::copysign(std::pow(std::abs(c), 0.6f), c) * halfWidth * shrink;
            const float z = std::copysign(std::pow(std::abs(sn), 0.6f), sn) * halfLength * shrink;
            rim.push_back(m.Add({x, y, centreZ + z}, {0, 1, 0}));
        }
        for (int j = 0; j < kRing; ++j) m.Triangle(kShadow, middle, rim[size_t(j)], rim[size_t((j + 1) % kRing)]);
    }
}

// ---------------------------------------------------------------------------------------------
// The glTF binary: one buffer, accessors for each part's positions and normals (shared by its
// primitives) and one index list per primitive.

using json = nlohmann::ordered_json;

class GlbWriter {
public:
    // Adds a mesh of the part's primitives; returns its index.
    int AddMesh(const std::string& name, const MeshPart& part) {
        const int positions = AddFloats(part.positions, true), normals = AddFloats(part.normals, false);
        json primitives = json::array();
        for (const auto& [material, indices] : part.triangles) {
            if (indices.empty()) continue;
            primitives.push_back({{"attributes", {{"POSITION", positions}, {"NORMAL", normals}}},
                                  {"indices", AddIndices(indices, uint32_t(part.positions.size()))},
                                  {"material", material}});
            triangles_ += indices.size() / 3;
        }
        meshes_.push_back({{"name", name}, {"primitives", primitives}});
        return int(meshes_.size()) - 1;
    }
    int AddNode(json node) {
        nodes_.push_back(std::move(node));
        return int(nodes_.size()) - 1;
    }
    size_t MeshTriangles() const { return triangles_; }
    std::string Bytes(const std::vector<int>& roots) const {
        json materials = json::array();
        auto material = [&](const char* name, std::vector<float> color, bool blend = false,
                            std::vector<float> emission = {0, 0, 0}, float metal = 0, float rough = 0.6f) {
            json m = {{"name", name},
                      {"pbrMetallicRoughness",
                       {{"baseColorFactor", color}, {"metallicFactor", metal}, {"roughnessFactor", rough}}}};
            if (emission != std::vector<float>{0, 0, 0}) m["emissiveFactor"] = emission;
            if (blend) {
                m["alphaMode"] = "BLEND";
                m["doubleSided"] = true;
            }
            materials.push_back(m);
        };
        // In the order of the Material enumeration.
        material("Paint", {0.8f, 0.8f, 0.8f, 1}, false, {0, 0, 0}, 0, 0.25f);
        material("Glass", {0.04f, 0.05f, 0.07f, 0.85f}, true, {0, 0, 0}, 0, 0.05f);
        material("Trim", {0.05f, 0.05f, 0.06f, 1});
        material("Tyre", {0.06f, 0.06f, 0.06f, 1}, false, {0, 0, 0}, 0, 0.9f);
        material("Rim", {0.78f, 0.78f, 0.8f, 1}, false, {0, 0, 0}, 1, 0.3f);
        material("Head Light", {1, 0.97f, 0.86f, 1}, false, {0.9f, 0.86f, 0.7f});
        material("Tail Light", {0.9f, 0.06f, 0.05f, 1}, false, {0.7f, 0.03f, 0.02f});
        material("Shadow", {0, 0, 0, 0.22f}, true, {0, 0, 0}, 0, 1); // matt: mirrors nothing
        json doc = {{"asset", {{"version", "2.0"}, {"generator", "Velotrix make_cars"}}},
                    {"scene", 0},
                    {"scenes", json::array({{{"nodes", roots}}})},
                    {"nodes", nodes_},
                    {"meshes", meshes_},
                    {"materials", materials},
                    {"accessors", accessors_},
                    {"bufferViews", views_},
                    {"buffers", json::array({{{"byteLength", bin_.size()}}})}};
        std::string text = doc.dump();
        while (text.size() % 4) text += ' ';
        std::string out;
        auto put32 = [&out](uint32_t v) {
            for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
        };
        put32(0x46546C67); // "glTF"
        put32(2);
        put32(uint32_t(12 + 8 + text.size() + 8 + bin_.size()));
        put32(uint32_t(text.size()));
        put32(0x4E4F534A); // "JSON"
        out += text;
        put32(uint32_t(bin_.size()));
        put32(0x004E4942); // "BIN"
        out.append(bin_.begin(), bin_.end());
        return out;
    }

private:
    int AddView(const void* data, size_t bytes, int target) {
        while (bin_.size() % 4) bin_.push_back(0);
        views_.push_back({{"buffer", 0}, {"byteOffset", bin_.size()}, {"byteLength", bytes}, {"target", target}});
        const auto* p = static_cast<const char*>(data);
        bin_.insert(bin_.end(), p, p + bytes);
        return int(views_.size()) - 1;
    }
    int AddFloats(const std::vector<Vec3>& v, bool bounds) {
        std::vector<float> flat;
        Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (const Vec3& p : v) {
            flat.insert(flat.end(), {p.x, p.y, p.z});
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        json a = {{"bufferView", AddView(flat.data(), flat.size() * sizeof(float), 34962)},
                  {"componentType", 5126},
                  {"count", v.size()},
                  {"type", "VEC3"}};
        if (bounds) {
            a["min"] = {lo.x, lo.y, lo.z};
            a["max"] = {hi.x, hi.y, hi.z};
        }
        accessors_.push_back(a);
        return int(accessors_.size()) - 1;
    }
    int AddIndices(const std::vector<uint32_t>& indices, uint32_t vertices) {
        int view;
        int type;
        if (vertices <= 65535) {
            std::vector<uint16_t> small(indices.begin(), indices.end());
            view = AddView(small.data(), small.size() * sizeof(uint16_t), 34963);
            type = 5123;
        } else {
            view = AddView(indices.data(), indices.size() * sizeof(uint32_t), 34963);
            type = 5125;
        }
        accessors_.push_back(
            {{"bufferView", view}, {"componentType", type}, {"count", indices.size()}, {"type", "SCALAR"}});
        return int(accessors_.size()) - 1;
    }

    json nodes_ = json::array(), meshes_ = json::array(), accessors_ = json::array(), views_ = json::array();
    std::vector<char> bin_;
    size_t triangles_ = 0;
};

json Node(const std::string& name, Vec3 at, int mesh = -1, std::vector<int> children = {}) {
    json n = {{"name", name}};
    if (at.x != 0 || at.y != 0 || at.z != 0) n["translation"] = {at.x, at.y, at.z};
    if (mesh >= 0) n["mesh"] = mesh;
    if (!children.empty()) n["children"] = children;
    return n;
}

struct Built {
    std::string bytes;
    size_t triangles;
};

Built BuildCar(const CarShape& car) {
    GlbWriter glb;
    // Everything under Body is written in car coordinates and moved down by the Body's height.
    const Vec3 down{0, -car.bodyY, 0};

    MeshPart body;
    std::vector<Section> sections = BodySections(car);
    for (Section& s : sections) s.bottom -= car.bodyY, s.top -= car.bodyY;
    Loft(body, sections, 16, car.tumblehome, [](size_t, int) { return kPaint; });
    if (car.scoop) Box(body, kTrim, Vec3{0, car.body[3].top + 0.05f, 1.0f} + down, {0.55f, 0.14f, 0.8f});
    if (car.wing) {
        const float z = car.body.front().z + 0.25f, top = car.body[1].top + 0.30f;
        Box(body, kTrim, Vec3{0, top, z} + down, {1.9f, 0.05f, 0.42f});
        for (float x : {-0.55f, 0.55f}) Box(body, kTrim, Vec3{x, top - 0.16f, z + 0.05f} + down, {0.05f, 0.30f, 0.18f});
        for (float x : {-0.95f, 0.95f}) Box(body, kTrim, Vec3{x, top + 0.03f, z} + down, {0.03f, 0.18f, 0.50f});
    }

    MeshPart cabin;
    std::vector<Section> cabinSections;
    for (size_t k = 0; k + 1 < car.cabin.size(); ++k)
        for (int s = 0; s < 3; ++s) {
            const Section& a = car.cabin[k];
            const Section& b = car.cabin[k + 1];
            const float t = float(s) / 3;
            cabinSections.push_back({a.z + (b.z - a.z) * t, a.bottom + (b.bottom - a.bottom) * t - 0.04f,
                                     a.top + (b.top - a.top) * t, a.halfWidth + (b.halfWidth - a.halfWidth) * t});
        }
    cabinSections.push_back(car.cabin.back());
    cabinSections.back().bottom -= 0.04f;
    for (Section& s : cabinSections) s.bottom -= car.bodyY, s.top -= car.bodyY;
    // The roof is the top of the sections between the roof's rear and front key sections.
    constexpr int kCabinRing = 16;
    Loft(cabin, cabinSections, kCabinRing, 0.25f, [](size_t i, int j) {
        const bool roofSpan = i >= 3 && i < 6;
        const bool top = j >= 3 && j <= 4;
        return roofSpan && top ? kPaint : kGlass;
    });

    // Each lamp sits where the body, coming from the nose (or the tail), first stands tall enough
    // for it, half sunk into the skin.
    MeshPart heads, tails;
    const std::vector<Section> skin = BodySections(car);
    auto seat = [&skin](const Lamp& l, bool front) {
        for (size_t k = 0; k < skin.size(); ++k) {
            const Section& s = skin[front ? skin.size() - 1 - k : k];
            if (s.top >= l.y + l.height * 0.5f + 0.02f && s.bottom <= l.y - l.height * 0.5f)
                return s.z + (front ? 0.04f : -0.04f);
        }
        return front ? skin.back().z : skin.front().z;
    };
    for (const Lamp& l : car.headLights)
        for (float side : {-1.0f, 1.0f})
            Box(heads, kHeadLight, Vec3{side * l.x, l.y, seat(l, true)} + down, {l.width, l.height, 0.22f});
    for (const Lamp& l : car.tailLights)
        for (float side : {-1.0f, 1.0f}) {
            if (l.x == 0 && side > 0) continue;
            Box(tails, kTailLight, Vec3{side * l.x, l.y, seat(l, false)} + down, {l.width, l.height, 0.12f});
        }

    MeshPart pipe;
    Box(pipe, kRim, {0, 0, 0.04f}, {0.09f, 0.09f, 0.1f});

    MeshPart tyre, rim, shadow;
    Tyre(tyre, car.wheelRadius, car.tyreWidth);
    Dishes(tyre, car.wheelRadius, car.tyreWidth);
    Rim(rim, car.wheelRadius, car.tyreWidth, car.spokes);
    Shadow(shadow, car);

    const int bodyMesh = glb.AddMesh("Paintwork", body), cabinMesh = glb.AddMesh("Cabin", cabin);
    const int headMesh = glb.AddMesh("Head Lights", heads), tailMesh = glb.AddMesh("Tail Lights", tails);
    const int pipeMesh = glb.AddMesh("Exhaust", pipe);
    const int tyreMesh = glb.AddMesh("Tyre", tyre), rimMesh = glb.AddMesh("Rim", rim);
    const int shadowMesh = glb.AddMesh("Shadow", shadow);

    std::vector<int> bodyChildren = {
        glb.AddNode(Node("Paintwork", {}, bodyMesh)), glb.AddNode(Node("Cabin", {}, cabinMesh)),
        glb.AddNode(Node("Head Lights", {}, headMesh)), glb.AddNode(Node("Tail Lights", {}, tailMesh))};
    for (size_t i = 0; i < car.exhausts.size(); ++i)
        bodyChildren.push_back(glb.AddNode(Node("Exhaust " + std::to_string(i), car.exhausts[i] + down, pipeMesh)));
    std::vector<int> roots = {glb.AddNode(Node("Body", {0, car.bodyY, 0}, -1, bodyChildren))};
    const struct {
        const char* name;
        float side, z;
    } wheels[4] = {{"Wheel FL", -1, car.frontAxle},
                   {"Wheel FR", 1, car.frontAxle},
                   {"Wheel RL", -1, car.rearAxle},
                   {"Wheel RR", 1, car.rearAxle}};
    for (const auto& w : wheels) {
        // The left wheels' rims are the right ones turned round, so every rim faces outward.
        const int tyreNode = glb.AddNode(Node("Tyre", {}, tyreMesh));
        json rimNode = Node("Rim", {}, rimMesh);
        if (w.side < 0) rimNode["rotation"] = {0, 1, 0, 0}; // half a turn about Y: facing out on the left
        const int rimAt = glb.AddNode(rimNode);
        roots.push_back(glb.AddNode(Node(w.name, {w.side * car.wheelX, car.wheelRadius, w.z}, -1, {tyreNode, rimAt})));
    }
    roots.push_back(glb.AddNode(Node("Shadow", {}, shadowMesh)));
    // Triangles drawn: each mesh once, the tyre and rim once for every wheel, the pipe per exhaust.
    const size_t wheelTriangles = (tyre.triangles[kTyre].size() + rim.triangles[kRim].size()) / 3;
    size_t pipeTriangles = 0;
    for (const auto& [m, list] : pipe.triangles) pipeTriangles += list.size() / 3;
    const size_t drawn = glb.MeshTriangles() + wheelTriangles * 3 + pipeTriangles * (car.exhausts.size() - 1);
    return {glb.Bytes(roots), drawn};
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Builds the shop cars' models (glTF 2.0 binary) from their descriptions.", "make_cars"};
    std::string folder = "content/models";
    app.add_option("folder", folder, "where to write the .glb files");
    if (const int code = ParseToolCommandLine(app, argc, argv); code >= 0) return code;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (const CarShape& car : kCars) {
        const Built built = BuildCar(car);
        const std::filesystem::path path = std::filesystem::path(folder) / (std::string(car.file) + ".glb");
        std::ofstream out(path, std::ios::binary);
        out.write(built.bytes.data(), std::streamsize(built.bytes.size()));
        if (!out) {
            std::fprintf(stderr, "make_cars: cannot write %s\n", path.string().c_str());
            return 1;
        }
        std::printf("%s: %zu triangles, %zu bytes\n", path.string().c_str(), built.triangles, built.bytes.size());
    }
    return 0;
}
