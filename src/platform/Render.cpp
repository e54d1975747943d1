/*
 * Hands the settings of the drawing components to a FieldVisitor, one Field call per member with
 * the key it goes by. The methods hold no other logic: what happens to a value is up to the
 * visitor, and a member left out here would stay unknown to it.
 */
#include "platform/Render.h"

namespace Platform {

void MeshRenderer::Fields(FieldVisitor& v) {
    Field(v, "mesh", mesh);
    Field(v, "size", size);
    Field(v, "offset", offset);
    Field(v, "color", color);
    Field(v, "secondColor", secondColor);
    Field(v, "emission", emission);
    Field(v, "checkerCells", checkerCells);
    Field(v, "texture", texture);
    Field(v, "textureTile", textureTile);
}

void ModelRenderer::Fields(FieldVisitor& v) {
    Field(v, "model", model);
    // The key "mesh" carries an integer index here, but a MeshKind in MeshRenderer.
    Field(v, "mesh", mesh);
}

void Paint::Fields(FieldVisitor& v) { Field(v, "color", color); }

void Tint::Fields(FieldVisitor& v) {
    Field(v, "color", color);
    Field(v, "wash", wash);
    Field(v, "emission", emission);
}

void Camera::Fields(FieldVisitor& v) {
    Field(v, "fieldOfView", fieldOfView);
    Field(v, "nearClip", nearClip);
    Field(v, "farClip", farClip);
    Field(v, "background", background);
    Field(v, "skyColor", skyColor);
    Field(v, "reflectionHorizon", reflectionHorizon);
    Field(v, "reflectionZenith", reflectionZenith);
    Field(v, "reflectionGround", reflectionGround);
    Field(v, "reflectionLamps", reflectionLamps);
}

void Light::Fields(FieldVisitor& v) {
    Field(v, "color", color);
    Field(v, "intensity", intensity);
    Field(v, "ambient", ambient);
    Field(v, "sunSize", sunSize);
}

} // namespace Platform
