// What the renderer draws of a scene, as plain components: meshes made in code, a camera, a light.
// The backend reads these; game code sets them up through content.
#pragma once
#include "platform/Model.h"
#include "platform/Widgets.h"

namespace Platform {

enum class MeshKind : int32_t { Box = 0, Cylinder = 1, Plane = 2, Checker = 3, Sphere = 4, Wedge = 5 };
template <> struct EnumNames<MeshKind> {
    static inline const EnumInfo info{{"Box", "Cylinder", "Plane", "Checker", "Sphere", "Wedge"}};
};

// A mesh of a given kind, sized and coloured, centred on its object (cylinders lie along local X,
// like wheels; planes face +Y). Checker draws a chequered banner of two colours. Wedge is a box cut
// along its diagonal: full height at its back (-Z), none at its front (+Z), for bonnets and windscreens.
// Emission is light of the mesh's own, added whatever the sun does: lamps, lit windows.
// A texture is stretched once over each face, or, with textureTile, repeated every textureTile units
// across the mesh's X and Z sides (a plane, the top of a box): asphalt down a whole strip.
class MeshRenderer final : public Component {
    VELOTRIX_COMPONENT(MeshRenderer)
public:
    MeshKind mesh = MeshKind::Box;
    glm::vec3 size{1.0f};
    glm::vec3 offset{0.0f};
    Color color{0.8f, 0.8f, 0.8f, 1};
    Color secondColor{0.1f, 0.1f, 0.1f, 1};
    Color emission{0, 0, 0, 1};
    int32_t checkerCells = 8;
    AssetRef<Picture> texture;
    float textureTile = 0;
    void Fields(FieldVisitor& v) override;
};

// One mesh of a model, drawn at its object (the content loader gives each node of an object's
// "model" the object and this component). The material named "Paint" takes the colour of the
// nearest Paint on the object or above it.
class ModelRenderer final : public Component {
    VELOTRIX_COMPONENT(ModelRenderer)
public:
    AssetRef<Model> model;
    int32_t mesh = -1; // index into model's meshes; -1 draws nothing
    void Fields(FieldVisitor& v) override;
};

// The colour a car's (or any model's) "Paint" material is drawn in, for every model mesh under it.
class Paint final : public Component {
    VELOTRIX_COMPONENT(Paint)
public:
    Color color{0.8f, 0.1f, 0.1f, 1};
    void Fields(FieldVisitor& v) override;
};

// Everything drawn under its object (meshes and models) is see-through: its colour washed toward
// color by wash (0 none, 1 all), its alpha times color's alpha, and emission added. For ghosts.
class Tint final : public Component {
    VELOTRIX_COMPONENT(Tint)
public:
    Color color{1, 1, 1, 0.5f};
    float wash = 0.5f;
    Color emission{0, 0, 0, 1};
    void Fields(FieldVisitor& v) override;
};

// The background is the colour at the horizon and of the fog. With a skyColor (alpha above 0) the
// sky is a gradient from the horizon up to that colour overhead, with the scene light's sun in it.
// Glossy paint and glass mirror that sky, the sun and, below the horizon, the ground; the
// reflection colours (each used when its alpha is above 0) say what they mirror where the drawn sky
// says too little (a garage has none): the horizon's colour (else the background), overhead (else
// the sky's colour, or the horizon's without one), the ground's (else the horizon's at half
// strength), and strip lamps overhead (else none).
class Camera final : public Component {
    VELOTRIX_COMPONENT(Camera)
public:
    float fieldOfView = 60; // vertical, degrees
    float nearClip = 0.1f;
    float farClip = 2000;
    Color background{0.45f, 0.62f, 0.85f, 1};
    Color skyColor{0, 0, 0, 0};
    Color reflectionHorizon{0, 0, 0, 0};
    Color reflectionZenith{0, 0, 0, 0};
    Color reflectionGround{0, 0, 0, 0};
    Color reflectionLamps{0, 0, 0, 0};
    void Fields(FieldVisitor& v) override;
};

class Light final : public Component {
    VELOTRIX_COMPONENT(Light)
public:
    Color color{1, 0.97f, 0.9f, 1};
    float intensity = 1;
    float ambient = 0.35f;
    float sunSize = 0; // degrees across the sun's disc in a camera's sky (0: none), where the light comes from
    void Fields(FieldVisitor& v) override; // shines along its object's forward axis
};

} // namespace Platform
