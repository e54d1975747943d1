// Draws the 3D part of a scene: every active MeshRenderer (meshes made in code: box, cylinder
// along local X, plane facing +Y, chequered banner, sphere), seen from the scene's Camera and lit by
// its first Light (one directional light plus ambient), with depth test, optional shadow map and
// distance fog into the camera's background colour; glossy models mirror the scene's sky from a
// small cube map (EnvironmentMap.h). Objects moved by the last physics step are
// drawn blended between their two step poses (Time::blend), so motion is smooth at any frame rate.
// Software renderers pay for every draw call and every triangle, so meshes share their vertices,
// closed opaque meshes show only their outer faces, and each run of meshes of one kind and drawing
// state goes in one instanced draw. It also places the scene's labels in the world for the UI
// renderer to draw (WorldLabel.h).
#pragma once
#include "platform/Render.h"
#include "platform/sdl/EnvironmentMap.h"
#include "platform/sdl/GlUtil.h"
#include "platform/sdl/SdlDisplay.h"
#include "platform/sdl/WorldLabel.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Platform {

class Scene;
class GameObject;
class TextureCache;

class SceneRenderer {
public:
    explicit SceneRenderer(TextureCache& textures) : textures_(textures) {}
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;
    bool Init();

    // Draws the scene into the default framebuffer of width × height pixels (clearing it first),
    // through an off-screen target when the settings ask for multisampling or another scale.
    void Draw(const Scene& scene, float blend, int width, int height, const RenderSettings& settings);
    size_t LastMeshCount() const { return items_.size(); }
    // Meshes the last Draw sent to the camera pass: those not wholly outside the view.
    size_t LastDrawnCount() const { return drawn_; }
    // Triangles the last Draw sent to the camera pass.
    size_t LastTriangleCount() const { return triangles_; }
    // Meshes the last Draw sent to the shadow map: those that cast a shadow inside the light's box.
    size_t LastShadowDrawnCount() const { return shadowDrawn_; }
    // The labels in the world (pictures and texts not on a canvas) that the last Draw's camera sees,
    // farthest first.
    const std::vector<WorldLabel>& Labels() const { return labels_; }

    // The world matrix of an object drawn at blend between its last two physics poses.
    static glm::mat4 BlendedLocal(const GameObject& o, float blend);
    // True when the mesh's box lies wholly outside one side of the clip volume of clip (a view or
    // light projection times view), so nothing of it can reach the picture.
    static bool Outside(const glm::mat4& clip, const glm::mat4& model);
    // The radius in pixels, in a target targetHeight pixels high, of the ball around the mesh's
    // sphere (radius 0.5 round its origin) seen through clip (a perspective or orthographic
    // projection times a view that does not scale), taken at the ball's nearest depth: a little
    // more than its true size in the middle of the view. Infinite when the ball reaches the eye.
    static float PixelRadius(const glm::mat4& clip, const glm::mat4& model, int targetHeight);
    // Spheres smaller than this many pixels in radius are drawn with the coarse sphere. Its outline
    // has 12 corners and bends inward between them by 3.4% of the radius, the full sphere's 24 by
    // 0.9%, so below 24 pixels the two differ by under a pixel even where the edges of a 60 degree
    // view stretch a ball by half as much again; both are lit per pixel from smooth normals.
    static constexpr float kCoarseSphereRadius = 24;

    // A mesh made in code: vertices of position, normal and texture place (eight floats each) and
    // its triangles, three indices each.
    struct MeshData {
        std::vector<float> vertices;
        std::vector<uint32_t> indices;
        bool clockwise = false; // the triangles turn clockwise (right-handed) seen from outside
    };
    // Every triangle of a mesh kind, three whole vertices each, in drawing order. Coarse asks for
    // the sphere with a quarter of the triangles, drawn where it is small in the picture; the
    // other kinds have one form only.
    static std::vector<float> Triangles(MeshKind kind, bool coarse = false);
    // The same triangles over shared vertices, all wound the same way round seen from outside.
    static MeshData Shared(MeshKind kind, bool coarse = false);
    // A closed mesh shows only the outer sides of its faces, so the inner ones need not be drawn.
    static bool Closed(MeshKind kind);
    // What a scene's glossy surfaces mirror: its camera's sky and reflection colours, its light's sun.
    static EnvironmentSky EnvironmentOf(const Camera& camera, const Scene& scene);

private:
    // How the camera pass lights the scene: per pixel (with or without the shadow map), or per
    // vertex on the cheapest levels.
    enum class Shading { PerPixel, PerPixelShadows, PerVertex };
    struct Mesh {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei count = 0;
        bool clockwise = false;
        // A model's mesh is uploaded fitted into the unit box: drawn at translate(centre) * scale(size).
        glm::vec3 centre{0}, size{1};
    };
    // One mesh to draw: a MeshRenderer's, or one primitive of a model's mesh.
    struct Item {
        const MeshRenderer* renderer; // nullptr for a model's primitive
        glm::mat4 model;
        Color color, secondColor, emission;
        glm::vec3 size{1};
        int cells = 0;
        float tile = 0;     // a tiled picture's repeat length (MeshRenderer::textureTile), 0: stretched
        float gloss = 0;    // 0 matt .. 1 a clear coat's highlight and sky reflection (models only)
        bool closed = true; // shows only the outer side of its faces when opaque
        int kind = 0;       // a MeshKind, or -1 for a model's primitive
        int mesh = 0;       // which of meshes_ the pass draws it with: its kind's, or the coarse sphere
        GLenum front = 0;   // the winding that faces the eye, or 0 where both sides are drawn
        GLuint texture = 0;
        int mode = 0; // how it is coloured: 0 plain, 1 chequered, 2 textured
        bool blend = true;
        bool seeThrough = false; // drawn last, far to near
        float sizeClass = 0;     // opaque ones: the power of two of its size, small first
        float order = 0;         // distance from the eye, negated for see-through ones
    };
    // One mesh's values for the instanced draw (vertex attributes 3 to 13).
    struct Instance {
        float model[16];
        float normal[9];
        float color[4], color2[4];
        float emission[4];  // the fourth is the gloss
        float sizeCells[4]; // size, then chequer cells
    };
    // A run of instances in the sorted order that share a mesh and the drawing state.
    struct Run {
        const Item* first;
        int mesh;
        size_t start, count;
    };
    // Gathers the meshes, and the labels of objects not under a canvas, of o and its children;
    // paint is the nearest Paint at or above o.
    void Collect(const GameObject& o, const glm::mat4& parent, float blend, bool onCanvas, const Paint* paint,
                 const Tint* tint);
    // The first of meshes_ holding a model mesh's primitives (uploaded the first time it is asked for).
    int ModelMeshes(const std::shared_ptr<const Model>& model, int mesh);
    // Places the gathered labels in a window width × height pixels through viewProj (proj times
    // view, whose projection's y scale is projY).
    void PlaceLabels(const glm::mat4& viewProj, float projY, int width, int height);
    // The mesh a pass through clip into a target targetHeight pixels high draws a mesh kind with.
    static int MeshFor(int kind, const glm::mat4& clip, const glm::mat4& model, int targetHeight);
    void DrawItems(const glm::mat4& viewProj, int targetHeight, bool shadowPass, const glm::mat4& lightViewProj,
                   Shading shading, bool reflections, const glm::vec3& cameraPos);
    Mesh Upload(const MeshData& data) const;
    // The scene program for a way of colouring and of lighting and a finish (coat 0 matt, 1 a clear
    // coat, 2 a clear coat mirroring the environment map), built the first time it is asked for; 0 if
    // it cannot be built.
    GLuint SceneProgram(int mode, Shading shading, int coat);
    // Makes the environment map of sky the one the camera pass mirrors (made again only when the
    // sky changes: a new scene); false when there is none to use.
    bool UseEnvironment(const EnvironmentSky& sky);
    GLuint DepthProgram(); // the shadow map's program, built the first time; 0 if it cannot be
    // Draws a texture over the whole window of width x height pixels with nearest or linear
    // filtering; false when the stretch program cannot be built.
    bool Stretch(GLuint texture, bool nearest, int width, int height);
    // Draws the sky of sky_ into the open parts of the camera pass's target (where the depth is
    // still the far plane's) and clears skyPending_.
    void DrawSky();

    // Points the bound mesh's instance attributes at the instance buffer from record first on.
    void PointInstances(size_t first) const;

    TextureCache& textures_;
    struct Program {
        GLuint id = 0;
        bool tried = false;
    };
    Program programs_[3][3][3]; // by mode, then shading, then coat
    GLuint depthProgram_ = 0, instanceVbo_ = 0;
    bool depthTried_ = false;
    GLuint environment_ = 0; // the cube map of environmentSky_
    EnvironmentSky environmentSky_;
    GLuint stretchProgram_ = 0, stretchVao_ = 0;
    bool stretchTried_ = false;
    GLuint skyProgram_ = 0, sunProgram_ = 0;
    bool skyTried_ = false;
    bool skyPending_ = false; // the camera pass has a sky still to draw
    struct Sky {
        glm::mat4 viewProj{1.0f}, inverseViewProj{1.0f};
        glm::vec3 eye{0.0f}, zenith{0.0f}, sunColor{1.0f};
        float sunSize = 0;                                      // degrees across the disc; 0: no sun
        glm::vec3 sunCentre{0.0f}, sunRight{0.0f}, sunUp{0.0f}; // its square in the world
        float sunDisc = 1;                                      // the disc's radius over the square's half side
        float bottom = -1;                                      // the sky grid's lowest row, -1..1 up the screen
    } sky_;
    static constexpr int kCoarseSphere = 6; // the index of the coarse sphere in meshes_
    std::vector<Mesh> meshes_;              // the kinds, the coarse sphere, then models' primitives
    struct ModelUpload {
        std::shared_ptr<const Model> model; // held, so its address is never another model's
        std::vector<int> first;             // by mesh: the first of meshes_ for its primitives
    };
    std::map<const Model*, ModelUpload> modelMeshes_;
    std::vector<Item> items_;
    std::vector<Instance> instances_;
    std::vector<Run> runs_;
    struct LabelItem {
        const Graphic* graphic;
        glm::mat4 world;
    };
    std::vector<LabelItem> labelItems_;
    std::vector<WorldLabel> labels_;
    Gl::Target msaa_, resolved_;
    Gl::DepthTarget shadowMap_;
    glm::vec3 lightDir_{0.3f, -1, 0.5f};
    glm::vec3 lightColor_{1, 1, 1};
    float ambient_ = 0.35f;
    glm::vec3 fogColor_{0.5f, 0.6f, 0.8f};
    float fogStart_ = 150, fogEnd_ = 900;
    bool directResolve_ = true;
    size_t drawn_ = 0, shadowDrawn_ = 0, triangles_ = 0;
};

} // namespace Platform
