#include "platform/sdl/SceneRenderer.h"

#include "platform/Render.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "platform/sdl/TextureCache.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <tuple>

namespace Platform {

namespace {
// Each mesh is one instance of its kind's vertices: its matrices and colours come with the
// instance, so every mesh of a kind (and texture) goes in one draw.
// The instance's attributes, the same in both vertex shaders (the instance buffer's layout).
const char* kInstanceInputs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec3 aNormalMat0;
layout(location = 8) in vec3 aNormalMat1;
layout(location = 9) in vec3 aNormalMat2;
layout(location = 10) in vec4 aColor;
layout(location = 11) in vec4 aColor2;
layout(location = 12) in vec4 aEmission; // its own light, then how glossy it is
layout(location = 13) in vec4 aSizeCells; // the mesh's size, then its chequer cells
)";

const char* kVertex = R"(
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vLocal;
out vec2 vUv;
out vec4 vLightPos;
flat out vec4 vColor;
flat out vec4 vColor2;
flat out vec4 vEmission;
flat out float vCells;
flat out vec3 vSize;
#if REFLECTIONS
// The environment map is smooth and the glossy models finely divided, so it is looked up per vertex
// and blended across each triangle: a software renderer's cube lookup per pixel costs more than
// all the rest of the paint's shading.
uniform samplerCube uEnvironment;
uniform vec3 uCameraPos;
out vec3 vMirrored;
#endif
void main() {
    vec4 w = mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = mat3(aNormalMat0, aNormalMat1, aNormalMat2) * aNormal;
#if REFLECTIONS
    vMirrored = vec3(0.0);
    if (aEmission.a > 0.0) {
        vec3 eye = normalize(uCameraPos - w.xyz);
        vMirrored = textureLod(uEnvironment, reflect(-eye, normalize(vNormal)), (1.0 - sqrt(aEmission.a)) * 3.0).rgb;
    }
#endif
    vLocal = aPos;
    vUv = aUv;
    vLightPos = uLightViewProj * w;
    vColor = aColor;
    vColor2 = aColor2;
    vEmission = aEmission;
    vCells = aSizeCells.w;
    vSize = aSizeCells.xyz;
    gl_Position = uViewProj * w;
}
)";

// The fragment shader comes in one build per way of colouring (MODE 0 plain, 1 chequered,
// 2 textured), with or without SHADOWS, and for glossy models with a CLEAR_COAT, with or without
// REFLECTIONS of the scene's environment map: software renderers run every branch of a shader for
// every pixel, so each build holds only the work its meshes need.
const char* kFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec3 vLocal;
in vec2 vUv;
in vec4 vLightPos;
flat in vec4 vColor;
flat in vec4 vColor2;
flat in vec4 vEmission;
flat in float vCells;
flat in vec3 vSize;
uniform vec3 uLightDir;     // the way the light travels
uniform vec3 uLightColor;
uniform float uAmbient;
uniform sampler2DShadow uShadowMap;
uniform sampler2D uTexture;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform float uFogStart;
uniform float uFogEnd;
#if REFLECTIONS
in vec3 vMirrored;
#endif
out vec4 outColor;

#if SHADOWS
float Shadow() {
    vec3 p = vLightPos.xyz / vLightPos.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // One comparison with linear filtering: the driver blends the four nearest texels.
    return texture(uShadowMap, vec3(p.xy, p.z - 0.0015));
}
#endif

void main() {
    vec4 base = vColor;
#if MODE == 1
    {
        // Squares over the two largest sides of the mesh, checkerCells along the longer one.
        vec2 p; vec2 s;
        if (vSize.y <= min(vSize.x, vSize.z)) { p = vLocal.xz; s = vSize.xz; }
        else if (vSize.z <= vSize.x) { p = vLocal.xy; s = vSize.xy; }
        else { p = vLocal.zy; s = vSize.zy; }
        float cell = max(s.x, s.y) / max(vCells, 1.0);
        vec2 index = floor((p + 0.5) * s / cell + 1e-4);
        if (mod(index.x + index.y, 2.0) >= 1.0) base = vColor2;
    }
#elif MODE == 2
    base *= texture(uTexture, vCells > 0.0 ? vUv * vSize.xz / vCells : vUv);
#endif
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, -uLightDir), 0.0);
#if SHADOWS
    float shadow = mix(0.35, 1.0, Shadow());
#else
    float shadow = 1.0;
#endif
    float sky = 0.8 + 0.2 * n.y;
    vec3 lit = base.rgb * (uAmbient * sky + (1.0 - uAmbient) * diffuse * shadow * uLightColor) + vEmission.rgb;
    float alpha = base.a;
#if CLEAR_COAT
    {
        // A clear coat: the sun's highlight and the scene's sky mirrored in it.
        vec3 eye = normalize(uCameraPos - vWorld);
        float highlight = pow(max(dot(reflect(uLightDir, n), eye), 0.0), 32.0) * shadow;
#if REFLECTIONS
        // From the environment map's level that the gloss picks (the glossier, the sharper), more of it
        // towards grazing angles; what the mirror covers of a see-through surface hides what lies behind.
        float mirror = vEmission.a * mix(0.1, 1.0, pow(1.0 - max(dot(n, eye), 0.0), 5.0));
        float covered = alpha + mirror * (1.0 - alpha);
        lit = (lit * alpha * (1.0 - mirror) + vMirrored * mirror + vEmission.a * highlight * 1.5 * uLightColor) / covered;
        alpha = covered;
#else
        // Without the map, the sky's colour at grazing angles.
        float rim = pow(1.0 - max(dot(n, eye), 0.0), 4.0);
        lit += vEmission.a * (highlight * 1.5 * uLightColor + rim * 0.7 * uFogColor);
#endif
    }
#endif
    float fog = clamp((distance(vWorld, uCameraPos) - uFogStart) / max(uFogEnd - uFogStart, 1.0), 0.0, 1.0);
    outColor = vec4(mix(lit, uFogColor, fog * fog), alpha);
}
)";

// The cheap build for the lowest levels: light per vertex (exact on the flat faces of boxes,
// planes and wedges, smooth on round ones), fog per pixel from the offset to the eye (an affine
// value, so it interpolates exactly even across the ground's huge triangles, where a fog value per
// vertex would fog the whole plane), and the chequer per pixel from its cell coordinate worked out
// per vertex. A few values to interpolate instead of seventeen, and no normalising per pixel. With
// REFLECTIONS glossy surfaces mirror the environment map per vertex (their highlight is left to the
// levels lit per pixel); without, they show no clear coat.
const char* kVertexLitVertex = R"(
uniform mat4 uViewProj;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform float uAmbient;
uniform vec3 uCameraPos;
out vec3 vEye;
out vec3 vLight;
#if MODE == 1
out vec2 vCell;
flat out vec4 vColor2;
#elif MODE == 2
out vec2 vUv;
#endif
flat out vec4 vColor;
#if REFLECTIONS
uniform samplerCube uEnvironment;
out vec4 vAdd; // own light plus mirrored light, then how much the mirror covers
#else
flat out vec3 vEmission;
#endif
void main() {
    vec4 w = mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPos, 1.0);
    vec3 n = normalize(mat3(aNormalMat0, aNormalMat1, aNormalMat2) * aNormal);
    float diffuse = max(dot(n, -uLightDir), 0.0);
    float sky = 0.8 + 0.2 * n.y;
    vLight = uAmbient * sky + (1.0 - uAmbient) * diffuse * uLightColor;
    vEye = w.xyz - uCameraPos;
#if MODE == 1
    vec3 size = aSizeCells.xyz;
    vec2 p; vec2 s;
    if (size.y <= min(size.x, size.z)) { p = aPos.xz; s = size.xz; }
    else if (size.z <= size.x) { p = aPos.xy; s = size.xy; }
    else { p = aPos.zy; s = size.zy; }
    float cell = max(s.x, s.y) / max(aSizeCells.w, 1.0);
    vCell = (p + 0.5) * s / cell;
    vColor2 = aColor2;
#elif MODE == 2
    vUv = aSizeCells.w > 0.0 ? aUv * aSizeCells.xz / aSizeCells.w : aUv; // a tiled texture's repeats
#endif
    vColor = aColor;
#if REFLECTIONS
    vAdd = vec4(aEmission.rgb, 0.0);
    if (aEmission.a > 0.0) {
        vec3 eye = normalize(-vEye);
        float mirror = aEmission.a * mix(0.1, 1.0, pow(1.0 - max(dot(n, eye), 0.0), 5.0));
        vec3 mirrored = textureLod(uEnvironment, reflect(-eye, n), (1.0 - sqrt(aEmission.a)) * 3.0).rgb;
        vLight *= 1.0 - mirror;
        vAdd = vec4(aEmission.rgb + mirrored * mirror, mirror);
    }
#else
    vEmission = aEmission.rgb;
#endif
    gl_Position = uViewProj * w;
}
)";
const char* kVertexLitFragment = R"(
in vec3 vEye;
in vec3 vLight;
#if MODE == 1
in vec2 vCell;
flat in vec4 vColor2;
#elif MODE == 2
in vec2 vUv;
uniform sampler2D uTexture;
#endif
flat in vec4 vColor;
#if REFLECTIONS
in vec4 vAdd;
#else
flat in vec3 vEmission;
#endif
uniform vec3 uFogColor;
uniform float uFogStart;
uniform float uFogEnd;
out vec4 outColor;
void main() {
    vec4 base = vColor;
#if MODE == 1
    vec2 index = floor(vCell + 1e-4);
    if (mod(index.x + index.y, 2.0) >= 1.0) base = vColor2;
#elif MODE == 2
    base *= texture(uTexture, vUv);
#endif
#if REFLECTIONS
    float alpha = max(base.a + vAdd.a * (1.0 - base.a), 1e-3);
    vec3 lit = (base.rgb * vLight * base.a + vAdd.rgb) / alpha;
#else
    float alpha = base.a;
    vec3 lit = base.rgb * vLight + vEmission;
#endif
    float fog = clamp((length(vEye) - uFogStart) / max(uFogEnd - uFogStart, 1.0), 0.0, 1.0);
    outColor = vec4(mix(lit, uFogColor, fog * fog), alpha);
}
)";

// The scene's texture over the whole window: one triangle larger than the screen, no vertex data.
// Our own small program rather than a framebuffer blit, so the filter is the one asked for on every
// driver and the program goes through the driver's shader cache with the game's other programs.
const char* kStretchVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";
const char* kStretchFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uScene;
out vec4 outColor;
void main() { outColor = texture(uScene, vUv); }
)";

// The sky behind everything: a gradient from the horizon (the fog's colour) up to the sky's colour
// overhead, worked out at the corners of a grid over the screen and blended between them, so a
// pixel of sky costs no more than a plain mesh's. It lies on the far plane and is drawn after the
// opaque meshes, so the depth test leaves out every pixel they cover.
const char* kSkyVertex = R"(#version 330 core
uniform mat4 uInverseViewProj;
uniform vec3 uCameraPos;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform float uBottom; // the grid's lowest row on the screen: the horizon's (the ground hides what lies below)
out vec3 vColor;
const int kColumns = 4, kRows = 16;
void main() {
    int cell = gl_VertexID / 6, corner = gl_VertexID % 6;
    int cx = cell % kColumns + (corner == 1 || corner == 2 || corner == 4 ? 1 : 0);
    int cy = cell / kColumns + (corner == 2 || corner == 4 || corner == 5 ? 1 : 0);
    vec2 p = vec2(float(cx) / float(kColumns) * 2.0 - 1.0, mix(uBottom, 1.0, float(cy) / float(kRows)));
    vec4 far = uInverseViewProj * vec4(p, 1.0, 1.0);
    vec3 d = normalize(far.xyz / far.w - uCameraPos);
    vColor = mix(uHorizon, uZenith, sqrt(clamp(d.y, 0.0, 1.0)));
    gl_Position = vec4(p, 1.0, 1.0);
}
)";
const char* kSkyFragment = R"(#version 330 core
in vec3 vColor;
out vec4 outColor;
void main() { outColor = vec4(vColor, 1.0); }
)";
// The sun: a square round its direction, just inside the far plane, added to the sky: a disc and
// a glow that fades out towards the square's edge.
const char* kSunVertex = R"(#version 330 core
uniform mat4 uViewProj;
uniform vec3 uCentre; // world position of the sun's centre
uniform vec3 uRight;  // half the square's side, across and up
uniform vec3 uUp;
out vec2 vAt;
void main() {
    int corner = gl_VertexID % 6;
    vec2 q = vec2(corner == 1 || corner == 2 || corner == 4 ? 1.0 : -1.0,
                  corner == 2 || corner == 4 || corner == 5 ? 1.0 : -1.0);
    vAt = q;
    gl_Position = uViewProj * vec4(uCentre + q.x * uRight + q.y * uUp, 1.0);
}
)";
const char* kSunFragment = R"(#version 330 core
in vec2 vAt;
uniform vec3 uSunColor;
uniform float uDisc; // the disc's radius as a share of the square's half side
out vec4 outColor;
void main() {
    float r = length(vAt);
    if (r >= 1.0) discard;
    float glow = (1.0 - r) * (1.0 - r);
    float disc = 1.0 - smoothstep(uDisc * 0.85, uDisc, r);
    outColor = vec4(uSunColor * (0.45 * glow * glow + 1.5 * disc), 1.0);
}
)";

const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPos, 1.0); }
)";
const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

void Put(float (&to)[4], float a, float b, float c, float d) {
    to[0] = a;
    to[1] = b;
    to[2] = c;
    to[3] = d;
}

void Vertex(std::vector<float>& v, glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
    v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
}

void QuadFace(std::vector<float>& v, glm::vec3 c, glm::vec3 u, glm::vec3 w, glm::vec3 n) {
    const glm::vec3 p[4] = {c - u - w, c + u - w, c + u + w, c - u + w};
    const glm::vec2 t[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i : {0, 1, 2, 0, 2, 3}) Vertex(v, p[i], n, t[i]);
}

std::vector<float> BoxVertices() {
    std::vector<float> v;
    const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a) {
        const glm::vec3 n = axes[a], u = axes[(a + 1) % 3] * 0.5f, w = axes[(a + 2) % 3] * 0.5f;
        QuadFace(v, n * 0.5f, u, w, n);
        QuadFace(v, -n * 0.5f, w, u, -n);
    }
    return v;
}

std::vector<float> CylinderVertices() { // along X, radius 0.5, from x = -0.5 to 0.5
    std::vector<float> v;
    constexpr int kSides = 24;
    for (int i = 0; i < kSides; ++i) {
        const float a0 = glm::two_pi<float>() * float(i) / kSides, a1 = glm::two_pi<float>() * float(i + 1) / kSides;
        const glm::vec3 n0{0, std::cos(a0), std::sin(a0)}, n1{0, std::cos(a1), std::sin(a1)};
        const glm::vec3 p00 = glm::vec3(-0.5f, 0, 0) + n0 * 0.5f, p01 = glm::vec3(0.5f, 0, 0) + n0 * 0.5f;
        const glm::vec3 p10 = glm::vec3(-0.5f, 0, 0) + n1 * 0.5f, p11 = glm::vec3(0.5f, 0, 0) + n1 * 0.5f;
        const float u0 = float(i) / kSides, u1 = float(i + 1) / kSides;
        Vertex(v, p00, n0, {u0, 0});
        Vertex(v, p01, n0, {u0, 1});
        Vertex(v, p11, n1, {u1, 1});
        Vertex(v, p00, n0, {u0, 0});
        Vertex(v, p11, n1, {u1, 1});
        Vertex(v, p10, n1, {u1, 0});
        for (float x : {-0.5f, 0.5f}) { // the caps
            const glm::vec3 n{x * 2, 0, 0};
            Vertex(v, {x, 0, 0}, n, {0.5f, 0.5f});
            Vertex(v, glm::vec3(x, 0, 0) + n0 * 0.5f, n, {0.5f + n0.y * 0.5f, 0.5f + n0.z * 0.5f});
            Vertex(v, glm::vec3(x, 0, 0) + n1 * 0.5f, n, {0.5f + n1.y * 0.5f, 0.5f + n1.z * 0.5f});
        }
    }
    return v;
}

std::vector<float> WedgeVertices() { // the unit box cut from its top back edge to its bottom front edge
    std::vector<float> v;
    const glm::vec3 bl{-0.5f, -0.5f, -0.5f}, br{0.5f, -0.5f, -0.5f}, fl{-0.5f, -0.5f, 0.5f}, fr{0.5f, -0.5f, 0.5f};
    const glm::vec3 tl{-0.5f, 0.5f, -0.5f}, tr{0.5f, 0.5f, -0.5f};
    auto tri = [&v](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 n) {
        Vertex(v, a, n, {0, 1});
        Vertex(v, b, n, {1, 1});
        Vertex(v, c, n, {1, 0});
    };
    const glm::vec3 slope = glm::normalize(glm::vec3(0, 1, 1));
    tri(bl, br, fr, {0, -1, 0});
    tri(bl, fr, fl, {0, -1, 0}); // bottom
    tri(bl, tl, tr, {0, 0, -1});
    tri(bl, tr, br, {0, 0, -1}); // back
    tri(tl, fl, fr, slope);
    tri(tl, fr, tr, slope); // the slope
    tri(bl, fl, tl, {-1, 0, 0});
    tri(br, tr, fr, {1, 0, 0}); // the two sides
    return v;
}

std::vector<float> PlaneVertices() { // the XZ square of side 1, facing +Y
    std::vector<float> v;
    QuadFace(v, {0, 0, 0}, {0.5f, 0, 0}, {0, 0, 0.5f}, {0, 1, 0});
    return v;
}

// A sphere of radius 0.5 in stacks from the top pole down and slices round Y.
std::vector<float> SphereVertices(int stacks, int slices) {
    std::vector<float> v;
    auto point = [stacks, slices](int i, int j) {
        const float th = glm::pi<float>() * float(i) / float(stacks),
                    ph = glm::two_pi<float>() * float(j) / float(slices);
        return glm::vec3(std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph));
    };
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            const glm::vec3 a = point(i, j), b = point(i + 1, j), c = point(i + 1, j + 1), d = point(i, j + 1);
            const glm::vec2 ta{float(j) / float(slices), float(i) / float(stacks)},
                tb{ta.x, float(i + 1) / float(stacks)};
            const glm::vec2 tc{float(j + 1) / float(slices), tb.y}, td{tc.x, ta.y};
            Vertex(v, a * 0.5f, a, ta);
            Vertex(v, b * 0.5f, b, tb);
            Vertex(v, c * 0.5f, c, tc);
            Vertex(v, a * 0.5f, a, ta);
            Vertex(v, c * 0.5f, c, tc);
            Vertex(v, d * 0.5f, d, td);
        }
    return v;
}

// Shares the vertices of a triangle list that are bit for bit the same, and winds every triangle
// the same way round as seen from the side its vertices' normals point to (out of a closed mesh):
// the way most of the list's triangles already are, so few corners change places. The triangles
// and their order stay those of the list.
SceneRenderer::MeshData ShareVertices(const std::vector<float>& list) {
    SceneRenderer::MeshData out;
    std::map<std::array<uint32_t, 8>, uint32_t> seen;
    const size_t count = list.size() / 8;
    out.indices.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        std::array<uint32_t, 8> key;
        std::memcpy(key.data(), &list[i * 8], sizeof key);
        const auto [it, added] = seen.try_emplace(key, uint32_t(out.vertices.size() / 8));
        if (added) out.vertices.insert(out.vertices.end(), &list[i * 8], &list[i * 8 + 8]);
        out.indices.push_back(it->second);
    }
    auto at = [&out](uint32_t index, int offset) {
        const float* f = &out.vertices[size_t(index) * 8 + size_t(offset)];
        return glm::vec3(f[0], f[1], f[2]);
    };
    // +1 where a triangle turns counter-clockwise (right-handed) seen from outside, -1 where it
    // turns the other way, 0 for triangles without area (a sphere's poles).
    std::vector<int> turn(out.indices.size() / 3);
    int sum = 0;
    for (size_t t = 0; t < turn.size(); ++t) {
        const uint32_t a = out.indices[t * 3], b = out.indices[t * 3 + 1], c = out.indices[t * 3 + 2];
        const float d = glm::dot(glm::cross(at(b, 0) - at(a, 0), at(c, 0) - at(a, 0)), at(a, 3) + at(b, 3) + at(c, 3));
        turn[t] = d > 0 ? 1 : d < 0 ? -1 : 0;
        sum += turn[t];
    }
    out.clockwise = sum < 0;
    for (size_t t = 0; t < turn.size(); ++t)
        if (turn[t] == (out.clockwise ? 1 : -1)) std::swap(out.indices[t * 3 + 1], out.indices[t * 3 + 2]);
    return out;
}

glm::vec3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }
} // namespace

std::vector<float> SceneRenderer::Triangles(MeshKind kind, bool coarse) {
    switch (kind) {
    case MeshKind::Box:
    case MeshKind::Checker:
        return BoxVertices();
    case MeshKind::Cylinder:
        return CylinderVertices();
    case MeshKind::Plane:
        return PlaneVertices();
    case MeshKind::Sphere:
        return coarse ? SphereVertices(6, 12) : SphereVertices(12, 24);
    case MeshKind::Wedge:
        return WedgeVertices();
    }
    return BoxVertices();
}

SceneRenderer::MeshData SceneRenderer::Shared(MeshKind kind, bool coarse) {
    return ShareVertices(Triangles(kind, coarse));
}

bool SceneRenderer::Closed(MeshKind kind) { return kind != MeshKind::Plane; }

SceneRenderer::Mesh SceneRenderer::Upload(const MeshData& data) const {
    Mesh m;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ebo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(float)), data.vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint32_t)), data.indices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = 8 * sizeof(float);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    // The per-mesh values come from the instance buffer, one record per instance.
    for (GLuint i = 3; i <= 13; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribDivisor(i, 1);
    }
    PointInstances(0);
    glBindVertexArray(0);
    m.count = GLsizei(data.indices.size());
    m.clockwise = data.clockwise;
    return m;
}

SceneRenderer::~SceneRenderer() {
    for (auto& m : meshes_) {
        if (m.vbo) glDeleteBuffers(1, &m.vbo);
        if (m.ebo) glDeleteBuffers(1, &m.ebo);
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
    }
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
    for (auto& modes : programs_)
        for (auto& shadings : modes)
            for (Program& program : shadings)
                if (program.id) glDeleteProgram(program.id);
    if (environment_) glDeleteTextures(1, &environment_);
    if (depthProgram_) glDeleteProgram(depthProgram_);
    if (stretchProgram_) glDeleteProgram(stretchProgram_);
    if (stretchVao_) glDeleteVertexArrays(1, &stretchVao_);
    if (skyProgram_) glDeleteProgram(skyProgram_);
    if (sunProgram_) glDeleteProgram(sunProgram_);
    msaa_.Release();
    resolved_.Release();
    shadowMap_.Release();
}

bool SceneRenderer::Init() {
    // The plain build lit per vertex stands for the others: if it cannot be built, no scene can be
    // drawn. The rest are built when a level first asks for them, so a start on the cheapest level
    // (where a software renderer starts) builds no program it does not draw with.
    if (!SceneProgram(0, Shading::PerVertex, 0)) return false;
    glGenBuffers(1, &instanceVbo_);
    meshes_.resize(kCoarseSphere + 1);
    for (MeshKind kind :
         {MeshKind::Box, MeshKind::Cylinder, MeshKind::Plane, MeshKind::Checker, MeshKind::Sphere, MeshKind::Wedge})
        meshes_[size_t(kind)] = Upload(Shared(kind));
    meshes_[kCoarseSphere] = Upload(Shared(MeshKind::Sphere, true));
    return true;
}

GLuint SceneRenderer::SceneProgram(int mode, Shading shading, int coat) {
    Program& program = programs_[mode][int(shading)][coat];
    if (!program.tried) {
        program.tried = true;
        const std::string defines = "#version 330 core\n#define MODE " + std::to_string(mode) + "\n#define SHADOWS " +
                                    (shading == Shading::PerPixelShadows ? "1" : "0") + "\n#define CLEAR_COAT " +
                                    (coat > 0 ? "1" : "0") + "\n#define REFLECTIONS " + (coat == 2 ? "1" : "0") + "\n";
        if (shading == Shading::PerVertex)
            program.id =
                Gl::MakeProgram("scene (lit per vertex)", (defines + kInstanceInputs + kVertexLitVertex).c_str(),
                                (defines + kVertexLitFragment).c_str());
        else
            program.id =
                Gl::MakeProgram("scene", (defines + kInstanceInputs + kVertex).c_str(), (defines + kFragment).c_str());
    }
    return program.id;
}

bool SceneRenderer::Stretch(GLuint texture, bool nearest, int width, int height) {
    if (!stretchTried_) {
        stretchTried_ = true;
        stretchProgram_ = Gl::MakeProgram("stretch", kStretchVertex, kStretchFragment);
        glGenVertexArrays(1, &stretchVao_);
    }
    if (!stretchProgram_ || !stretchVao_) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(stretchProgram_);
    glUniform1i(glGetUniformLocation(stretchProgram_, "uScene"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindVertexArray(stretchVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glEnable(GL_BLEND);
    return true;
}

void SceneRenderer::DrawSky() {
    skyPending_ = false;
    if (!skyTried_) {
        skyTried_ = true;
        skyProgram_ = Gl::MakeProgram("sky", kSkyVertex, kSkyFragment);
        sunProgram_ = Gl::MakeProgram("sun", kSunVertex, kSunFragment);
    }
    if (!stretchVao_) glGenVertexArrays(1, &stretchVao_);
    if (!skyProgram_ || !stretchVao_) return;
    glUseProgram(skyProgram_);
    glUniformMatrix4fv(glGetUniformLocation(skyProgram_, "uInverseViewProj"), 1, GL_FALSE,
                       glm::value_ptr(sky_.inverseViewProj));
    glUniform3fv(glGetUniformLocation(skyProgram_, "uCameraPos"), 1, glm::value_ptr(sky_.eye));
    glUniform3fv(glGetUniformLocation(skyProgram_, "uHorizon"), 1, glm::value_ptr(fogColor_));
    glUniform3fv(glGetUniformLocation(skyProgram_, "uZenith"), 1, glm::value_ptr(sky_.zenith));
    glUniform1f(glGetUniformLocation(skyProgram_, "uBottom"), sky_.bottom);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    glBindVertexArray(stretchVao_);
    glDrawArrays(GL_TRIANGLES, 0, 4 * 16 * 6);
    glDepthFunc(GL_LESS);
    if (sunProgram_ && sky_.sunSize > 0) {
        glUseProgram(sunProgram_);
        glUniformMatrix4fv(glGetUniformLocation(sunProgram_, "uViewProj"), 1, GL_FALSE, glm::value_ptr(sky_.viewProj));
        glUniform3fv(glGetUniformLocation(sunProgram_, "uCentre"), 1, glm::value_ptr(sky_.sunCentre));
        glUniform3fv(glGetUniformLocation(sunProgram_, "uRight"), 1, glm::value_ptr(sky_.sunRight));
        glUniform3fv(glGetUniformLocation(sunProgram_, "uUp"), 1, glm::value_ptr(sky_.sunUp));
        glUniform3fv(glGetUniformLocation(sunProgram_, "uSunColor"), 1, glm::value_ptr(sky_.sunColor));
        glUniform1f(glGetUniformLocation(sunProgram_, "uDisc"), sky_.sunDisc);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_BLEND);
    }
    glDepthMask(GL_TRUE);
}

EnvironmentSky SceneRenderer::EnvironmentOf(const Camera& camera, const Scene& scene) {
    EnvironmentSky sky;
    const glm::vec3 background = Rgb(camera.background);
    sky.horizon = camera.reflectionHorizon.a > 0 ? Rgb(camera.reflectionHorizon) : background;
    sky.zenith = camera.reflectionZenith.a > 0 ? Rgb(camera.reflectionZenith)
                 : camera.skyColor.a > 0
                     ? glm::mix(background, Rgb(camera.skyColor), std::clamp(camera.skyColor.a, 0.0f, 1.0f))
                     : sky.horizon;
    sky.ground = camera.reflectionGround.a > 0 ? Rgb(camera.reflectionGround) : sky.horizon * 0.5f;
    if (camera.reflectionLamps.a > 0) sky.lamps = Rgb(camera.reflectionLamps);
    // The sun as the sky behind draws it (that is, only in a scene that draws its sky).
    const Light* light = scene.FindComponent<Light>();
    if (light && light->sunSize > 0 && camera.skyColor.a > 0) {
        sky.sunSize = std::clamp(light->sunSize, 0.0f, 20.0f);
        sky.toSun = -glm::normalize(light->transform().Forward());
        sky.sunColor = glm::min(glm::mix(Rgb(light->color), glm::vec3(1), 0.45f), glm::vec3(1));
    }
    return sky;
}

bool SceneRenderer::UseEnvironment(const EnvironmentSky& sky) {
    if (environment_ && sky == environmentSky_) return true;
    const EnvironmentMap map = EnvironmentMap::Make(sky);
    if (!environment_) {
        glGenTextures(1, &environment_);
        glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS); // the blurred levels blend across the faces' edges
    }
    if (!environment_) return false;
    environmentSky_ = sky;
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_CUBE_MAP, environment_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (size_t level = 0; level < map.levels.size(); ++level)
        for (int face = 0; face < 6; ++face) {
            const EnvironmentMap::Level& l = map.levels[level];
            glTexImage2D(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), GLint(level), GL_RGBA8, l.size, l.size, 0,
                         GL_RGBA, GL_UNSIGNED_BYTE, l.faces[size_t(face)].data());
        }
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, GLint(map.levels.size()) - 1);
    for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
        glTexParameteri(GL_TEXTURE_CUBE_MAP, wrap, GL_CLAMP_TO_EDGE);
    glActiveTexture(GL_TEXTURE0);
    return true;
}

GLuint SceneRenderer::DepthProgram() {
    if (!depthTried_) {
        depthTried_ = true;
        depthProgram_ = Gl::MakeProgram("shadow", kDepthVertex, kDepthFragment);
    }
    return depthProgram_;
}

glm::mat4 SceneRenderer::BlendedLocal(const GameObject& o, float blend) {
    const Transform& t = o.transform;
    glm::vec3 p = t.LocalPosition();
    glm::quat q = t.LocalRotation();
    if (t.movedInLastStep) {
        p = glm::mix(t.previousPosition, t.LocalPosition(), blend);
        q = glm::slerp(t.previousRotation, t.LocalRotation(), blend);
    }
    return glm::translate(glm::mat4(1.0f), p) * glm::mat4_cast(q) * glm::scale(glm::mat4(1.0f), t.localScale);
}

static glm::mat4 BlendedWorld(const GameObject& o, float blend) {
    const glm::mat4 local = SceneRenderer::BlendedLocal(o, blend);
    return o.Parent() ? BlendedWorld(*o.Parent(), blend) * local : local;
}

int SceneRenderer::ModelMeshes(const std::shared_ptr<const Model>& model, int mesh) {
    ModelUpload& upload = modelMeshes_[model.get()];
    if (!upload.model) {
        upload.model = model;
        for (const Model::Mesh& m : model->meshes) {
            upload.first.push_back(int(meshes_.size()));
            for (const Model::Primitive& p : m.primitives) {
                // Fitted into the unit box round the origin, as the kinds are, so culling and
                // sorting treat both alike; normals scaled the other way keep their directions.
                MeshData data;
                const glm::vec3 centre = (p.boundsMin + p.boundsMax) * 0.5f;
                const glm::vec3 size = glm::max(p.boundsMax - p.boundsMin, glm::vec3(1e-4f));
                data.vertices = p.vertices;
                for (size_t v = 0; v + 7 < data.vertices.size(); v += 8) {
                    float* f = &data.vertices[v];
                    const glm::vec3 at = (glm::vec3(f[0], f[1], f[2]) - centre) / size;
                    const glm::vec3 n = glm::normalize(glm::vec3(f[3], f[4], f[5]) * size);
                    std::memcpy(f, &at, sizeof at);
                    std::memcpy(f + 3, &n, sizeof n);
                }
                data.indices = p.indices;
                data.clockwise = false; // glTF's front faces turn counter-clockwise
                Mesh uploaded = Upload(data);
                uploaded.centre = centre;
                uploaded.size = size;
                meshes_.push_back(uploaded);
            }
        }
    }
    return mesh >= 0 && size_t(mesh) < upload.first.size() ? upload.first[size_t(mesh)] : -1;
}

// The colours of an item under a Tint: washed toward it, see-through, lit of their own.
static void ApplyTint(const Tint& tint, Color& color, Color& second, Color& emission) {
    auto wash = [&tint](Color c) {
        const float w = tint.wash;
        return Color{c.r + (tint.color.r - c.r) * w, c.g + (tint.color.g - c.g) * w, c.b + (tint.color.b - c.b) * w,
                     c.a * tint.color.a};
    };
    color = wash(color);
    second = wash(second);
    emission = {emission.r + tint.emission.r, emission.g + tint.emission.g, emission.b + tint.emission.b, emission.a};
}

void SceneRenderer::Collect(const GameObject& o, const glm::mat4& parent, float blend, bool onCanvas,
                            const Paint* paint, const Tint* tint) {
    if (!o.ActiveSelf() || o.IsDestroyed()) return;
    const glm::mat4 world = parent * BlendedLocal(o, blend);
    onCanvas = onCanvas || o.GetComponent<Canvas>();
    if (const Paint* own = o.GetComponent<Paint>(); own && own->enabled) paint = own;
    if (const Tint* own = o.GetComponent<Tint>(); own && own->enabled) tint = own;
    for (const auto& c : o.Components()) {
        if (!c->enabled) continue;
        if (auto* mr = dynamic_cast<const MeshRenderer*>(c.get())) {
            Item& it = items_.emplace_back();
            it.renderer = mr;
            it.model = world * glm::translate(glm::mat4(1.0f), mr->offset) * glm::scale(glm::mat4(1.0f), mr->size);
            it.color = mr->color;
            it.secondColor = mr->secondColor;
            it.emission = mr->emission;
            it.size = mr->size;
            it.cells = mr->checkerCells;
            it.tile = std::max(mr->textureTile, 0.0f);
            it.kind = std::clamp(int(mr->mesh), 0, int(MeshKind::Wedge));
            it.closed = Closed(MeshKind(it.kind));
            if (tint) ApplyTint(*tint, it.color, it.secondColor, it.emission);
        } else if (auto* model = dynamic_cast<const ModelRenderer*>(c.get())) {
            if (!model->model || model->mesh < 0 || size_t(model->mesh) >= model->model->meshes.size()) continue;
            const int first = ModelMeshes(model->model.Shared(), model->mesh);
            const auto& primitives = model->model->meshes[size_t(model->mesh)].primitives;
            for (size_t p = 0; p < primitives.size(); ++p) {
                const Mesh& m = meshes_[size_t(first) + p];
                if (m.count == 0) continue;
                Item& it = items_.emplace_back();
                it.renderer = nullptr;
                it.model = world * glm::translate(glm::mat4(1.0f), m.centre) * glm::scale(glm::mat4(1.0f), m.size);
                const int material = primitives[p].material;
                if (material >= 0) {
                    const Model::Material& mat = model->model->materials[size_t(material)];
                    it.color = mat.color;
                    if (paint && mat.name == "Paint") it.color = paint->color;
                    it.emission = mat.emission;
                    it.closed = !mat.doubleSided;
                    it.gloss = mat.gloss;
                } else {
                    it.color = {0.8f, 0.8f, 0.8f, 1};
                    it.emission = {0, 0, 0, 1};
                }
                it.secondColor = it.color;
                if (tint) ApplyTint(*tint, it.color, it.secondColor, it.emission);
                it.size = m.size;
                it.kind = -1;
                it.mesh = first + int(p);
            }
        } else if (!onCanvas && (dynamic_cast<const RawImage*>(c.get()) || dynamic_cast<const Text*>(c.get()))) {
            labelItems_.push_back({static_cast<const Graphic*>(c.get()), world});
        }
    }
    for (const auto& child : o.Children()) Collect(*child, world, blend, onCanvas, paint, tint);
}

void SceneRenderer::PlaceLabels(const glm::mat4& viewProj, float projY, int width, int height) {
    std::vector<std::pair<float, WorldLabel>> placed;
    for (const LabelItem& l : labelItems_) {
        const glm::vec4 clip = viewProj * l.world[3];
        if (!(clip.w > 0.0f) || clip.z > clip.w) continue; // behind the eye, or beyond the far plane
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        if (std::abs(ndc.x) > 2.0f || std::abs(ndc.y) > 2.0f) continue; // well outside the view
        const float scale = glm::length(glm::vec3(l.world[1]));         // the label's height in world units
        const glm::vec2 centre{(ndc.x * 0.5f + 0.5f) * float(width), (0.5f - ndc.y * 0.5f) * float(height)};
        placed.push_back({clip.w, {l.graphic, centre, scale * projY * 0.5f * float(height) / clip.w}});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& p : placed) labels_.push_back(p.second);
}

float SceneRenderer::PixelRadius(const glm::mat4& clip, const glm::mat4& model, int targetHeight) {
    // The ball's radius is half the model's longest axis. A view that does not scale keeps lengths,
    // so clip's y row scales a length across the view as the projection does, and its w row tells
    // how much nearer the ball's front is than its centre (nothing for an orthographic projection).
    const glm::mat3 axes(model);
    const float radius = 0.5f * std::max({glm::length(axes[0]), glm::length(axes[1]), glm::length(axes[2])});
    const glm::vec3 yRow(clip[0][1], clip[1][1], clip[2][1]), wRow(clip[0][3], clip[1][3], clip[2][3]);
    const float nearW = (clip * model[3]).w - radius * glm::length(wRow);
    if (!(nearW > 0)) return std::numeric_limits<float>::infinity();
    return radius * glm::length(yRow) / nearW * 0.5f * float(targetHeight);
}

int SceneRenderer::MeshFor(int kind, const glm::mat4& clip, const glm::mat4& model, int targetHeight) {
    return kind == int(MeshKind::Sphere) && PixelRadius(clip, model, targetHeight) < kCoarseSphereRadius ? kCoarseSphere
                                                                                                         : kind;
}

bool SceneRenderer::Outside(const glm::mat4& clip, const glm::mat4& model) {
    // Every mesh lies within the unit box around its origin. The six sides of the clip volume are
    // w + x >= 0, w - x >= 0 and so on; each is linear in the position, so a box whose eight corners
    // are all on the far side of one of them is wholly outside, behind the eye included. The box is
    // taken a little larger, so rounding never removes something that touches the edge.
    const glm::mat4 m = clip * model;
    constexpr float kHalf = 0.501f;
    uint32_t outAll = 0x3f;
    for (int i = 0; i < 8 && outAll; ++i) {
        const glm::vec4 c = m * glm::vec4(i & 1 ? kHalf : -kHalf, i & 2 ? kHalf : -kHalf, i & 4 ? kHalf : -kHalf, 1);
        const uint32_t out = (c.w + c.x < 0 ? 1u : 0u) | (c.w - c.x < 0 ? 2u : 0u) | (c.w + c.y < 0 ? 4u : 0u) |
                             (c.w - c.y < 0 ? 8u : 0u) | (c.w + c.z < 0 ? 16u : 0u) | (c.w - c.z < 0 ? 32u : 0u);
        outAll &= out;
    }
    return outAll != 0;
}

void SceneRenderer::PointInstances(size_t first) const {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const GLsizei stride = sizeof(Instance);
    auto at = [first](size_t offset) { return reinterpret_cast<void*>(first * sizeof(Instance) + offset); };
    for (GLuint i = 0; i < 4; ++i)
        glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, model) + i * 16));
    for (GLuint i = 0; i < 3; ++i)
        glVertexAttribPointer(7 + i, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, normal) + i * 12));
    glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, color)));
    glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, color2)));
    glVertexAttribPointer(12, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, emission)));
    glVertexAttribPointer(13, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, sizeCells)));
}

void SceneRenderer::DrawItems(const glm::mat4& viewProj, int targetHeight, bool shadowPass,
                              const glm::mat4& lightViewProj, Shading shading, bool reflections,
                              const glm::vec3& cameraPos) {
    const bool shadows = shading == Shading::PerPixelShadows;
    // The camera pass switches between the builds of the scene program as the runs' colouring
    // changes; each one it takes up gets this pass's values.
    GLuint current = 0;
    auto use = [&](GLuint p) {
        if (p == current) return;
        current = p;
        glUseProgram(p);
        glUniformMatrix4fv(glGetUniformLocation(p, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
        if (shadowPass) return;
        glUniformMatrix4fv(glGetUniformLocation(p, "uLightViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj));
        glUniform3fv(glGetUniformLocation(p, "uLightDir"), 1, glm::value_ptr(lightDir_));
        glUniform3fv(glGetUniformLocation(p, "uLightColor"), 1, glm::value_ptr(lightColor_));
        glUniform1f(glGetUniformLocation(p, "uAmbient"), ambient_);
        glUniform3fv(glGetUniformLocation(p, "uCameraPos"), 1, glm::value_ptr(cameraPos));
        glUniform3fv(glGetUniformLocation(p, "uFogColor"), 1, glm::value_ptr(fogColor_));
        glUniform1f(glGetUniformLocation(p, "uFogStart"), fogStart_);
        glUniform1f(glGetUniformLocation(p, "uFogEnd"), fogEnd_);
        glUniform1i(glGetUniformLocation(p, "uShadowMap"), 1);
        glUniform1i(glGetUniformLocation(p, "uTexture"), 0);
        glUniform1i(glGetUniformLocation(p, "uEnvironment"), 2);
    };
    if (!shadowPass) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadows ? shadowMap_.texture : 0);
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_CUBE_MAP, reflections ? environment_ : 0);
        glActiveTexture(GL_TEXTURE0);
    }

    // The meshes this pass draws, in the sorted order, as runs that share a mesh and the drawing
    // state (culled side, texture, blending): each run is one instanced draw. The camera pass chose
    // each sphere's mesh before sorting; the shadow map chooses by the sphere's size in its texels,
    // as its blurred edges show the coarse outline no more than the picture does.
    std::vector<Run>& runs = runs_;
    runs.clear();
    instances_.clear();
    auto sameRun = [shadowPass](const Run& run, const Item& b, int mesh) {
        const Item& a = *run.first;
        return run.mesh == mesh && a.front == b.front &&
               (shadowPass || (a.texture == b.texture && a.mode == b.mode && a.blend == b.blend &&
                               (a.gloss > 0) == (b.gloss > 0) && a.seeThrough == b.seeThrough));
    };
    for (const Item& item : items_) {
        if (shadowPass && item.color.a < 0.5f) continue; // see-through things cast no shadow
        // A plane lying flat (the ground, the road and its markings) would cast its shadow only onto
        // what lies under it, and would fill the whole shadow map texel by texel: it casts none.
        if (shadowPass && item.kind == int(MeshKind::Plane) && glm::normalize(glm::vec3(item.model[1])).y > 0.99f)
            continue;
        if (Outside(viewProj, item.model)) continue;
        const int mesh =
            shadowPass && item.kind >= 0 ? MeshFor(item.kind, viewProj, item.model, targetHeight) : item.mesh;
        if (runs.empty() || !sameRun(runs.back(), item, mesh)) runs.push_back({&item, mesh, instances_.size(), 0});
        ++runs.back().count;
        Instance& in = instances_.emplace_back();
        std::memcpy(in.model, glm::value_ptr(item.model), sizeof in.model);
        if (!shadowPass) {
            const glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(item.model)));
            std::memcpy(in.normal, glm::value_ptr(n), sizeof in.normal);
            Put(in.color, item.color.r, item.color.g, item.color.b, item.color.a);
            Put(in.color2, item.secondColor.r, item.secondColor.g, item.secondColor.b, item.secondColor.a);
            Put(in.emission, item.emission.r, item.emission.g, item.emission.b, item.gloss);
            Put(in.sizeCells, item.size.x, item.size.y, item.size.z, item.mode == 1 ? float(item.cells) : item.tile);
        }
    }
    (shadowPass ? shadowDrawn_ : drawn_) = instances_.size();
    if (runs.empty()) {
        if (!shadowPass && skyPending_) DrawSky();
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances_.size() * sizeof(Instance)), instances_.data(), GL_STREAM_DRAW);

    // Culling and blending change only when the next run needs otherwise.
    GLenum cullFront = 0; // 0: both sides drawn
    bool blend = true;
    glDisable(GL_CULL_FACE);
    for (const Run& run : runs) {
        const Item& item = *run.first;
        if (!shadowPass && skyPending_ && item.seeThrough) {
            // The sky goes between the opaque meshes and the see-through ones, which blend over it.
            DrawSky();
            current = 0;
            glDisable(GL_CULL_FACE);
            cullFront = 0;
            blend = false;
        }
        // Only glossy models pay for a clear coat: matt meshes are drawn by the build without one.
        // Matt see-through meshes (tyre smoke, shadow patches, ghosts) are lit per vertex at every
        // level: they lie over much of the picture near the camera, and a shadow or a highlight
        // shows on none of them.
        const int coat = item.gloss <= 0 ? 0 : reflections ? 2 : shading == Shading::PerVertex ? 0 : 1;
        const Shading lighting = item.seeThrough && coat == 0 ? Shading::PerVertex : shading;
        const GLuint program = shadowPass ? DepthProgram() : SceneProgram(item.mode, lighting, coat);
        if (!program) continue;
        use(program);
        if (item.front != cullFront) {
            if (item.front == 0)
                glDisable(GL_CULL_FACE);
            else {
                if (cullFront == 0) glEnable(GL_CULL_FACE);
                glFrontFace(item.front);
            }
            cullFront = item.front;
        }
        if (!shadowPass) {
            if (item.blend != blend) {
                if (item.blend)
                    glEnable(GL_BLEND);
                else
                    glDisable(GL_BLEND);
                blend = item.blend;
            }
            glBindTexture(GL_TEXTURE_2D, item.texture);
            if (item.tile > 0 && item.mode == 2) {
                // A tiled picture repeats, and is read from its one nearest level: a road covers much
                // of the picture, and blending two levels there costs a software renderer dearly.
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
            }
        }
        const Mesh& m = meshes_[size_t(run.mesh)];
        glBindVertexArray(m.vao);
        PointInstances(run.start);
        glDrawElementsInstanced(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr, GLsizei(run.count));
        if (!shadowPass) triangles_ += size_t(m.count / 3) * run.count;
    }
    if (!shadowPass && skyPending_) DrawSky();
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    if (!shadowPass) glEnable(GL_BLEND);
}

void SceneRenderer::Draw(const Scene& scene, float blend, int width, int height, const RenderSettings& settings) {
    const Camera* camera = scene.FindComponent<Camera>();
    const Color bg = camera ? camera->background : Color{0.08f, 0.09f, 0.11f, 1};
    glDisable(GL_SCISSOR_TEST);
    glClearColor(bg.r, bg.g, bg.b, 1);
    items_.clear();
    labelItems_.clear();
    labels_.clear();
    drawn_ = shadowDrawn_ = triangles_ = 0;
    if (!camera || width <= 0 || height <= 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }

    for (const auto& root : scene.Roots()) Collect(*root, glm::mat4(1.0f), blend, false, nullptr, nullptr);

    // The camera: its blended pose without scale; +Z looks forward (a left-handed view).
    const glm::mat4 camWorld = BlendedWorld(camera->gameObject(), blend);
    const glm::vec3 camPos = glm::vec3(camWorld[3]);
    glm::mat4 camRot(1.0f);
    for (int i = 0; i < 3; ++i) camRot[i] = glm::vec4(glm::normalize(glm::vec3(camWorld[i])), 0);
    const glm::mat4 view = glm::inverse(glm::translate(glm::mat4(1.0f), camPos) * camRot);
    const int sw = std::max(1, int(std::lround(float(width) * settings.renderScale)));
    const int sh = std::max(1, int(std::lround(float(height) * settings.renderScale)));
    const glm::mat4 proj =
        glm::perspectiveLH_NO(glm::radians(std::clamp(camera->fieldOfView, 1.0f, 179.0f)), float(sw) / float(sh),
                              std::max(camera->nearClip, 0.001f), std::max(camera->farClip, camera->nearClip + 0.01f));
    const glm::mat4 viewProj = proj * view;
    PlaceLabels(viewProj, proj[1][1], width, height);

    // How each mesh is drawn. A sphere small in the picture is drawn coarse. A closed opaque mesh
    // hides the inner side of its faces, so only the outer side is drawn; a mirroring matrix turns
    // the faces' winding round. See-through meshes show their far side through the near one, and
    // planes are seen from both sides. Blending an alpha of one leaves the colour as it is, so
    // opaque untextured meshes skip it.
    for (Item& it : items_) {
        const MeshRenderer* mr = it.renderer;
        if (it.kind >= 0) it.mesh = MeshFor(it.kind, viewProj, it.model, sh);
        const bool opaque = it.color.a >= 1.0f;
        const bool tiled = it.tile > 0;
        const bool textured =
            mr && mr->texture && mr->mesh != MeshKind::Checker && (settings.surfacePictures || !tiled);
        it.mode = mr && mr->mesh == MeshKind::Checker ? 1 : textured ? 2 : 0;
        const float det = glm::determinant(glm::mat3(it.model));
        it.front = !opaque || !it.closed || det == 0 || !std::isfinite(det) ? 0
                   : (det > 0) != meshes_[size_t(it.mesh)].clockwise        ? GL_CW
                                                                            : GL_CCW;
        // A tiled picture is a surface (asphalt), opaque: it needs no blending.
        it.blend = !opaque || (textured && !tiled);
        it.texture = textures_.Get(textured ? mr->texture.Get() : nullptr).texture;
        // The sort's measures, worked out once here rather than in every comparison.
        it.seeThrough = it.color.a < 1.0f;
        const float radius = glm::length(glm::vec3(it.model[0]) + glm::vec3(it.model[1]) + glm::vec3(it.model[2]));
        const float distance = glm::length(glm::vec3(it.model[3]) - camPos);
        it.sizeClass = it.seeThrough ? 0.0f : std::floor(std::log2(std::max(radius, 0.01f)));
        it.order = it.seeThrough ? -distance : distance;
    }
    // Opaque meshes by mesh and drawing state, so they go in few draws; within each, small things
    // first, then larger ones, nearest first among equals: cars and markings hide the road and the
    // road hides the ground, so the depth test rejects most of what lies behind before it is shaded.
    // See-through ones last, farthest first, as blending needs.
    auto key = [](const Item& it) {
        const bool seeThrough = it.seeThrough; // blended far to near
        return std::tuple(seeThrough, seeThrough ? 0 : it.mesh, seeThrough ? 0u : it.texture, seeThrough ? 0 : it.mode,
                          seeThrough ? 0u : it.front, seeThrough ? false : it.blend, it.sizeClass, it.order);
    };
    std::stable_sort(items_.begin(), items_.end(), [&](const Item& a, const Item& b) { return key(a) < key(b); });
    fogColor_ = Rgb(bg);
    fogEnd_ = std::max(camera->farClip * 0.9f, fogStart_ + 1);
    if (const Light* light = scene.FindComponent<Light>()) {
        lightDir_ = glm::normalize(light->transform().Forward());
        lightColor_ = Rgb(light->color) * light->intensity;
        ambient_ = std::clamp(light->ambient, 0.0f, 1.0f);
    } else {
        lightDir_ = glm::normalize(glm::vec3(0.3f, -1, 0.5f));
        lightColor_ = {1, 1, 1};
        ambient_ = 0.35f;
    }
    skyPending_ = camera->skyColor.a > 0;
    if (skyPending_) {
        const Light* light = scene.FindComponent<Light>();
        const float sunSize = light ? light->sunSize : 0.0f;
        sky_.viewProj = viewProj;
        sky_.inverseViewProj = glm::inverse(viewProj);
        sky_.eye = camPos;
        sky_.zenith = glm::mix(Rgb(bg), Rgb(camera->skyColor), std::clamp(camera->skyColor.a, 0.0f, 1.0f));
        sky_.sunColor = glm::min(glm::mix(light ? Rgb(light->color) : glm::vec3(1), glm::vec3(1), 0.45f), glm::vec3(1));
        // The sun's square is six of its discs across (the glow), just inside the far plane.
        sky_.sunSize = std::clamp(sunSize, 0.0f, 20.0f);
        const glm::vec3 toSun = -lightDir_;
        const float distance = std::max(camera->farClip, camera->nearClip + 0.01f) * 0.95f;
        const float half = distance * std::tan(glm::radians(sky_.sunSize * 0.5f)) * 6.0f;
        const glm::vec3 side =
            std::abs(toSun.y) > 0.99f ? glm::vec3(1, 0, 0) : glm::normalize(glm::cross(glm::vec3(0, 1, 0), toSun));
        sky_.sunCentre = camPos + toSun * distance;
        sky_.sunRight = side * half;
        sky_.sunUp = glm::normalize(glm::cross(toSun, side)) * half;
        sky_.sunDisc = 1.0f / 6.0f;
        // Below the horizon the ground and the fog (the horizon's colour, as the clear colour is)
        // fill the picture, so the sky starts at the horizon's lowest point on the screen, a
        // little under it.
        glm::vec3 flat = glm::vec3(camWorld[2]);
        flat.y = 0;
        sky_.bottom = -1;
        if (glm::length(flat) > 1e-4f) {
            const glm::vec3 right = glm::normalize(glm::vec3(camWorld[0])), ahead = glm::normalize(flat);
            float lowest = 1;
            for (float across : {-1.0f, 0.0f, 1.0f}) {
                const glm::vec4 c = viewProj * glm::vec4(camPos + (ahead + right * across) * distance, 1);
                lowest = c.w > 0 ? std::min(lowest, c.y / c.w) : -1.0f;
            }
            sky_.bottom = std::clamp(lowest - 0.05f, -1.0f, 1.0f);
        }
    }

    // Shadow map: an orthographic box around the part of the scene in front of the camera, moved
    // in whole texels so the shadows' edges do not crawl as the camera moves.
    glm::mat4 lightViewProj(1.0f);
    const bool shadows = settings.shadows && settings.shadowMapSize > 0 && shadowMap_.Ensure(settings.shadowMapSize);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    if (shadows) {
        constexpr float kRadius = 40, kDepth = 150;
        const glm::vec3 camForward = glm::normalize(glm::vec3(camWorld[2]));
        const glm::vec3 centre = camPos + camForward * kRadius * 0.8f;
        const glm::vec3 up = std::abs(lightDir_.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        const glm::mat4 lightView = glm::lookAtLH(glm::vec3(0), lightDir_, up);
        glm::vec3 c = glm::vec3(lightView * glm::vec4(centre, 1));
        const float texel = 2 * kRadius / float(shadowMap_.size);
        c.x = std::floor(c.x / texel) * texel;
        c.y = std::floor(c.y / texel) * texel;
        lightViewProj =
            glm::orthoLH_NO(c.x - kRadius, c.x + kRadius, c.y - kRadius, c.y + kRadius, c.z - kDepth, c.z + kDepth) *
            lightView;
        glBindFramebuffer(GL_FRAMEBUFFER, shadowMap_.fbo);
        glViewport(0, 0, shadowMap_.size, shadowMap_.size);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(2.0f, 4.0f);
        DrawItems(lightViewProj, shadowMap_.size, true, lightViewProj, Shading::PerPixel, false, camPos);
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    const bool offscreen = settings.msaaSamples > 0 || sw != width || sh != height;
    const bool sameSize = sw == width && sh == height;
    // A scene drawn smaller without multisampling goes into a texture, stretched to the window by
    // the stretch program; a multisampled one into a target resolved by a blit.
    const bool haveTarget =
        offscreen && msaa_.Ensure(sw, sh, settings.msaaSamples, settings.msaaSamples == 0 && !sameSize);
    glBindFramebuffer(GL_FRAMEBUFFER, haveTarget ? msaa_.fbo : 0);
    glViewport(0, 0, haveTarget ? sw : width, haveTarget ? sh : height);
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const Shading shading = shadows                   ? Shading::PerPixelShadows
                            : settings.lightPerVertex ? Shading::PerVertex
                                                      : Shading::PerPixel;
    const bool reflections = settings.reflections && UseEnvironment(EnvironmentOf(*camera, scene));
    DrawItems(viewProj, sh, false, lightViewProj, shading, reflections, camPos);
    glDisable(GL_DEPTH_TEST);

    if (haveTarget) {
        if (settings.msaaSamples > 0 && sameSize && directResolve_) {
            // Resolving straight into the window saves a full-screen copy; drivers whose window
            // format differs from the target's refuse it, and then it is done in two steps.
            while (glGetError() != GL_NO_ERROR) {}
            glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_.fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, sw, sh, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            if (glGetError() == GL_NO_ERROR) {
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                glViewport(0, 0, width, height);
                return;
            }
            directResolve_ = false;
        }
        const Gl::Target* source = &msaa_;
        if (settings.msaaSamples > 0 && resolved_.Ensure(sw, sh, 0, true)) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_.fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved_.fbo);
            glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            source = &resolved_;
        }
        if (!(source->colorIsTexture && Stretch(source->color, settings.nearestStretch, width, height))) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, source->fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, sw, sh, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                              sameSize || settings.nearestStretch ? GL_NEAREST : GL_LINEAR);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    glViewport(0, 0, width, height);
}

} // namespace Platform
