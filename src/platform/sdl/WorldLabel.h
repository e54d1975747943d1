// A picture or text that hangs in the 3D world rather than on a canvas (a name tag over a car).
// The scene renderer finds the labels and places them in the window through the scene's camera;
// the UI renderer draws them facing the viewer, over the picture and under every canvas. A label
// is sized as on a canvas of 100 units to the world unit, times its object's scale: a picture is
// a 100 × 100 square (one unit across), a text's font size counts in those units.
#pragma once
#include <glm/glm.hpp>

namespace Platform {

class Graphic;

struct WorldLabel {
    const Graphic* graphic; // a RawImage or a Text
    glm::vec2 centre;       // window pixels from the top left
    float unitPixels;       // window pixels per world unit at the label, its object's scale included
};

} // namespace Platform
