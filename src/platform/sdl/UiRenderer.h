// Draws the widget trees of a scene over the 3D picture, after the labels in the world (WorldLabel.h):
// every canvas in Ui::Canvases order, each object's graphics before its children (so children lie
// on top), images with tint, sprite and fill, raw images, text labels, button state colours and
// sprite swaps, the text field's caret, selection and flash, the open drop-down's list, and scroll
// views and text fields clipped to their rectangle. An object's local Z angle turns it (and its children) about its pivot: positive angles
// turn counter-clockwise, as a dashboard needle expects. Reads the layout that Ui::Layout wrote;
// changes nothing in the scene.
#pragma once
#include "platform/Widgets.h"
#include "platform/sdl/WorldLabel.h"

#include <epoxy/gl.h>

#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Platform {

class Scene;
class TextCache;
class TextureCache;
struct TextTexture;

class UiRenderer {
public:
    UiRenderer(TextCache& text, TextureCache& textures) : text_(text), textures_(textures) {}
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;
    bool Init();

    // Draws the labels in the world, then every active canvas of a laid-out scene, into the bound
    // framebuffer of width × height pixels, and last what the overlay holds. seconds is real time,
    // for the caret's blink.
    struct Overlay {
        std::optional<Rect> focusRing; // the keyboard's focus ring around a window rectangle
        std::string corner;            // bottom right: the frame figures
        std::string notice;            // bottom centre: a short notice (a screenshot's file)
    };
    void Draw(const Scene& scene, int width, int height, double seconds, const std::vector<WorldLabel>& labels = {},
              const Overlay& overlay = {});
    // Quads drawn by the last Draw (for the frame figures).
    size_t LastQuadCount() const { return quads_; }
    size_t LastDrawCount() const { return draws_; }

    // A 2D affine map of window pixels: x' = a x + c y + tx, y' = b x + d y + ty.
    struct Affine {
        float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
        glm::vec2 Apply(glm::vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
        Affine Then(const Affine& local) const; // this ∘ local
        bool IsTranslation() const { return a == 1 && b == 0 && c == 0 && d == 1; }
        // Turns counter-clockwise on screen by degrees about a point.
        static Affine RotationAbout(glm::vec2 pivot, float degrees);
    };

private:
    struct Vertex {
        float x, y, u, v, r, g, b, a;
    };
    struct DrawnText {
        float x, y;
        bool rendered;    // false for empty text
        float endX, endY; // the caret's place after the last character, from x, y
        float lineHeight;
        Affine m;
        Rect box; // the label's rectangle
    };
    // Objects without a RectTransform take their parent's rectangle, as the layout does.
    void Walk(const GameObject& o, const Rect& parentRect, const Affine& parent, std::optional<Rect> clip, float scale);
    void DrawImage(const GameObject& o, const Image& img, const Rect& r, const Affine& m);
    void DrawRawImage(const RawImage& img, const Rect& r, const Affine& m);
    void DrawText(const Text& t, const Rect& r, const Affine& m, float scale);
    // What the label stands on (Text::backing): its outline or its backdrop, under the letters at ink.
    void DrawBacking(const Text& t, const Rect& ink, int px, int hAlign, int wrapWidth, const Affine& m);
    // A label in the world: a picture it has or a text that is not empty, centred on its place.
    void DrawLabel(const WorldLabel& label);
    void DrawCarets(double seconds);
    void DrawFocusRing(const Rect& r);
    // A line of white text on a dark backdrop; anchor: TextAnchor::LowerRight or LowerCenter.
    void DrawNote(const std::string& text, TextAnchor anchor);
    void DrawDropdownList(const Dropdown& d, const Rect& r, const Affine& m, float scale);
    void Quad(GLuint texture, const Rect& r, const Rect& uv, const Color& c, const Affine& m);
    // A plain rectangle: the white patch of the text atlas, so it needs no texture change.
    void Solid(const Rect& r, const Color& c, const Affine& m);
    void Triangle(GLuint texture, const glm::vec2 p[3], const glm::vec2 uv[3], const Color& c, const Affine& m);
    void Use(GLuint texture, const std::optional<Rect>& clip);
    void Flush();

    TextCache& text_;
    TextureCache& textures_;
    GLuint program_ = 0, vao_ = 0, vbo_ = 0;
    GLint screenLoc_ = -1;
    std::vector<Vertex> vertices_;
    GLuint boundTexture_ = 0;
    std::optional<Rect> boundClip_;
    int width_ = 0, height_ = 0;
    size_t quads_ = 0, draws_ = 0;
    std::unordered_set<const Text*> hiddenPlaceholders_;
    std::unordered_map<const Text*, DrawnText> drawnTexts_;
    std::vector<const InputField*> focusedFields_;
    // The labels of text fields: one line, scrolled so the end shows while the field is edited.
    std::unordered_map<const Text*, const InputField*> fieldTexts_;
    struct OpenList {
        const Dropdown* dropdown;
        Rect rect;
        Affine m;
        float scale;
    };
    std::vector<OpenList> openLists_;
};

} // namespace Platform
