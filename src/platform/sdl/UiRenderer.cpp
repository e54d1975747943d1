/*
 * Draws one window frame of 2D content as coloured, textured triangles in pixel coordinates. Draw
 * sets the GL state, then sends world labels, the canvases and the overlay notes down to Quad or
 * Triangle, which append to one vertex list. That list belongs to a single bound texture and clip:
 * Use flushes it before either changes, so painting order is kept and neighbours with equal state
 * share a draw call. Walk descends each canvas, passing down rectangle, transform and clip, and
 * leaves records of texts and open dropdowns that are drawn after it. Init must succeed before
 * Draw does anything.
 */
#include "platform/sdl/UiRenderer.h"

#include "platform/Scene.h"
#include "platform/Ui.h"
#include "platform/sdl/GlUtil.h"
#include "platform/sdl/TextCache.h"
#include "platform/sdl/TextureCache.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Platform {

namespace {
// Turns window pixels, with y growing downwards, into clip space. In a window 1280 × 720 the point
// (640, 0) becomes (0, 1), the middle of the top edge.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";
// The tint multiplies the sampled texel, alpha included, so a white texel gives exactly the vertex
// colour.
const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 outColor;
void main() { outColor = texture(uTexture, vUv) * vColor; }
)";

Color Multiply(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// An empty clip means unbounded, so the result is then r itself. Rectangles that do not meet give
// a size of 0 instead of a negative one, which glScissor would refuse: spans 0..10 and 20..30 give
// x 20, width 0.
std::optional<Rect> Intersect(const std::optional<Rect>& clip, const Rect& r) {
    if (!clip) return r;
    const float x0 = std::max(clip->x, r.x), y0 = std::max(clip->y, r.y);
    const float x1 = std::min(clip->x + clip->w, r.x + r.w), y1 = std::min(clip->y + clip->h, r.y + r.h);
    return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool SameClip(const std::optional<Rect>& a, const std::optional<Rect>& b) {
    if (a.has_value() != b.has_value()) return false;
    // The line above has settled that both are set or both are empty, so b can be read whenever a
    // is set. Exact comparison is enough, since a tiny difference costs one more draw call and not
    // a wrong picture.
    return !a || (a->x == b->x && a->y == b->y && a->w == b->w && a->h == b->h);
}

// The point where a ray from the centre at angle degrees (clockwise from straight up) leaves the rect.
glm::vec2 EdgePoint(const Rect& r, float degrees) {
    const float rad = glm::radians(degrees);
    const glm::vec2 dir{std::sin(rad), -std::cos(rad)};
    const float hw = r.w * 0.5f, hh = r.h * 0.5f;
    // The ray's length to the side walls and to the top or bottom; the nearer one is where it
    // leaves. A direction almost parallel to a pair of walls gets a huge length instead of a
    // division by zero: straight up gives tx 1e30 and ty hh, so the middle of the top edge.
    const float tx = std::abs(dir.x) > 1e-6f ? hw / std::abs(dir.x) : 1e30f;
    const float ty = std::abs(dir.y) > 1e-6f ? hh / std::abs(dir.y) : 1e30f;
    const float t = std::min(tx, ty);
    return {r.x + hw + dir.x * t, r.y + hh + dir.y * t};
}
} // namespace

// The result applies l first and this transform second. Walk relies on that order: an object's own
// turn happens inside the turn its parents already have.
UiRenderer::Affine UiRenderer::Affine::Then(const Affine& l) const {
    Affine o;
    o.a = a * l.a + c * l.b;
    o.b = b * l.a + d * l.b;
    o.c = a * l.c + c * l.d;
    o.d = b * l.c + d * l.d;
    o.tx = a * l.tx + c * l.ty + tx;
    o.ty = b * l.tx + d * l.ty + ty;
    return o;
}

UiRenderer::Affine UiRenderer::Affine::RotationAbout(glm::vec2 p, float degrees) {
    // y grows downwards on screen, so a counter-clockwise turn is (x, y) -> (x cos + y sin, -x sin + y cos).
    const float rad = glm::radians(degrees);
    Affine m;
    m.a = std::cos(rad);
    m.c = std::sin(rad);
    m.b = -std::sin(rad);
    m.d = std::cos(rad);
    // The translation is chosen so that p maps onto itself. For p (10, 20) and 90 degrees, a and d
    // are 0, c is 1 and b is -1, so tx is -10 and ty is 30, and p lands on (20 - 10, -10 + 30),
    // which is (10, 20).
    m.tx = p.x - m.a * p.x - m.c * p.y;
    m.ty = p.y - m.b * p.x - m.d * p.y;
    return m;
}

// Names still 0 are skipped, so this also works after an Init that stopped early. The GL context
// must still be current here.
UiRenderer::~UiRenderer() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
}

bool UiRenderer::Init() {
    program_ = Gl::MakeProgram("ui", kVertex, kFragment);
    if (!program_) return false;
    // Waiting vertices hold coordinates into an atlas. They have to be drawn before it is cleared,
    // or they would sample whatever is put there next. Both callbacks capture this object, so the
    // caches must not call them after it is gone.
    text_.beforeAtlasReset = [this] { Flush(); };
    textures_.beforeAtlasReset = [this] { Flush(); };
    screenLoc_ = glGetUniformLocation(program_, "uScreen");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The vertex array remembers the buffer bound at the time of each of these calls, so vbo_ has
    // to be bound first. The indices 0, 1 and 2 match the layout locations in the vertex shader.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glBindVertexArray(0);
    return true;
}

// Draws what waits under boundTexture_ and boundClip_, then empties the list. It counts on the
// program and vertex array that Draw has bound. With nothing waiting it touches no GL state and
// counts no draw.
void UiRenderer::Flush() {
    if (vertices_.empty()) return;
    if (boundClip_) {
        glEnable(GL_SCISSOR_TEST);
        // The clip's lower edge, measured from the top, becomes the box's origin: in a window 720
        // high, a clip at y 100 and 200 high starts at row 720 - 300 = 420.
        const Rect& c = *boundClip_;
        // Scissor boxes count rows from the bottom.
        glScissor(int(std::floor(c.x)), int(std::floor(float(height_) - (c.y + c.h))), int(std::ceil(c.w)),
                  int(std::ceil(c.h)));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    glBindTexture(GL_TEXTURE_2D, boundTexture_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(Vertex)), vertices_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices_.size()));
    vertices_.clear();
    ++draws_;
}

// The flush must come before the two assignments, because the waiting vertices were queued for the
// old texture and clip. Code that changes either state while vertices wait has to go through here.
void UiRenderer::Use(GLuint texture, const std::optional<Rect>& clip) {
    if (texture != boundTexture_ || !SameClip(clip, boundClip_)) {
        Flush();
        boundTexture_ = texture;
        boundClip_ = clip;
    }
}

// Invisible quads return before Use, so they do not split a batch. The corners run clockwise from
// the top left, and the triangles 0 1 2 and 0 2 3 share the diagonal. The clip stays as the caller
// set it.
void UiRenderer::Quad(GLuint texture, const Rect& r, const Rect& uv, const Color& c, const Affine& m) {
    if (c.a <= 0.0f || r.w <= 0.0f || r.h <= 0.0f) return;
    Use(texture, boundClip_);
    const glm::vec2 p[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.w, r.y}), m.Apply({r.x + r.w, r.y + r.h}),
                            m.Apply({r.x, r.y + r.h})};
    const glm::vec2 t[4] = {{uv.x, uv.y}, {uv.x + uv.w, uv.y}, {uv.x + uv.w, uv.y + uv.h}, {uv.x, uv.y + uv.h}};
    for (int i : {0, 1, 2, 0, 2, 3}) vertices_.push_back({p[i].x, p[i].y, t[i].x, t[i].y, c.r, c.g, c.b, c.a});
    ++quads_;
}

// A texture rectangle of size 0 makes all corners sample the same white point. As that point lies
// in the text atlas, plain boxes and the text on them can share a draw call.
void UiRenderer::Solid(const Rect& r, const Color& c, const Affine& m) {
    Quad(text_.Atlas(), r, {text_.WhiteU(), text_.WhiteV(), 0, 0}, c, m);
}

// Unlike Quad this neither tests for empty shapes nor counts in quads_; the radial fill does both
// for its whole fan.
void UiRenderer::Triangle(GLuint texture, const glm::vec2 p[3], const glm::vec2 uv[3], const Color& c,
                          const Affine& m) {
    Use(texture, boundClip_);
    for (int i = 0; i < 3; ++i) {
        const glm::vec2 q = m.Apply(p[i]);
        vertices_.push_back({q.x, q.y, uv[i].x, uv[i].y, c.r, c.g, c.b, c.a});
    }
}

void UiRenderer::Draw(const Scene& scene, int width, int height, double seconds, const std::vector<WorldLabel>& labels,
                      const Overlay& overlay) {
    if (!program_) return;
    width_ = width;
    height_ = height;
    quads_ = draws_ = 0;
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha is blended with a source factor of one so an opaque target stays opaque: a source
    // alpha of 0.5 over 1 gives 0.5 + 0.5 = 1, where the colour factors would give 0.25 + 0.5 =
    // 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform2f(screenLoc_, float(width), float(height));
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    // Assigned directly and not through Use: the previous Draw ended with a flush, so no vertices
    // wait for the old state.
    boundTexture_ = text_.Atlas();
    boundClip_.reset();
    for (const WorldLabel& label : labels) DrawLabel(label);

    for (Canvas* canvas : Ui::Canvases(scene)) {
        const GameObject& root = canvas->gameObject();
        if (!canvas->enabled || !root.ActiveInHierarchy()) continue;
        hiddenPlaceholders_.clear();
        drawnTexts_.clear();
        focusedFields_.clear();
        fieldTexts_.clear();
        openLists_.clear();
        // This pass has to finish before Walk, because DrawText needs to know whether a text is a
        // hidden placeholder or belongs to a field, and the walk may reach the text at any point.
        for (InputField* f : root.GetComponentsInChildren<InputField>()) {
            if (!f->text.empty() && f->placeholder) hiddenPlaceholders_.insert(f->placeholder.Get());
            if (f->focused && f->IsActiveAndEnabled()) focusedFields_.push_back(f);
            if (f->textComponent) fieldTexts_[f->textComponent.Get()] = f;
        }
        Use(boundTexture_, std::nullopt);
        Walk(root, Rect{0, 0, float(width), float(height)}, Affine{}, std::nullopt, canvas->scale);
        // What opens over the page comes last, above every sibling.
        Use(boundTexture_, std::nullopt);
        // Needs the positions that DrawText recorded during Walk, so it cannot run earlier.
        DrawCarets(seconds);
        for (const auto& l : openLists_) DrawDropdownList(*l.dropdown, l.rect, l.m, l.scale);
    }
    if (overlay.focusRing) DrawFocusRing(*overlay.focusRing);
    if (!overlay.corner.empty()) DrawNote(overlay.corner, TextAnchor::LowerRight);
    if (!overlay.notice.empty()) DrawNote(overlay.notice, TextAnchor::LowerCenter);
    Flush();
    // A scissor test left on would also cut later drawing and glClear calls.
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

// Draws an object before its children, so children lie on top and later siblings cover earlier
// ones. An inactive object hides its whole subtree, while a disabled component hides just itself.
// The clip is passed by value, so narrowing it here reaches descendants but not siblings.
void UiRenderer::Walk(const GameObject& o, const Rect& parentRect, const Affine& parent, std::optional<Rect> clip,
                      float scale) {
    if (!o.ActiveSelf()) return;
    const RectTransform* rt = o.GetComponent<RectTransform>();
    const Rect r = rt ? rt->screenRect : parentRect;
    Affine m = parent;
    const float angle = o.transform.LocalEulerAngles().z;
    // The rectangle itself stays unturned; the turn lives in m alone and is handed on to the
    // children.
    if (rt && angle != 0.0f) {
        const glm::vec2 pivot{r.x + rt->pivot.x * r.w, r.y + rt->pivot.y * r.h};
        m = parent.Then(Affine::RotationAbout(pivot, angle));
    }
    // Also restores this object's clip after an earlier sibling's scroll view has narrowed the
    // bound one.
    Use(boundTexture_, clip);
    for (const auto& c : o.Components()) {
        if (!c->enabled) continue;
        if (auto* img = dynamic_cast<const Image*>(c.get()))
            DrawImage(o, *img, r, m);
        else if (auto* raw = dynamic_cast<const RawImage*>(c.get()))
            DrawRawImage(*raw, r, m);
        else if (auto* text = dynamic_cast<const Text*>(c.get()))
            DrawText(*text, r, m, scale);
    }
    // Only noted here. Drawn now, the list would be covered by later siblings and cut by an
    // enclosing scroll view.
    if (auto* d = o.GetComponent<Dropdown>(); d && d->expanded && d->enabled) openLists_.push_back({d, r, m, scale});
    if (auto* sr = o.GetComponent<ScrollRect>(); sr && sr->enabled) {
        // Clip to the screen bounds of the (possibly turned) rectangle.
        const glm::vec2 p[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.w, r.y}), m.Apply({r.x + r.w, r.y + r.h}),
                                m.Apply({r.x, r.y + r.h})};
        float x0 = p[0].x, y0 = p[0].y, x1 = p[0].x, y1 = p[0].y;
        for (const auto& q : p) {
            x0 = std::min(x0, q.x);
            y0 = std::min(y0, q.y);
            x1 = std::max(x1, q.x);
            y1 = std::max(y1, q.y);
        }
        // The clip changes after the object's own graphics are drawn, so it cuts the children and
        // not the scroll view's background. Scissor boxes cannot turn, hence the bounds: a 100 ×
        // 50 view turned by 90 degrees clips to 50 × 100.
        clip = Intersect(clip, Rect{x0, y0, x1 - x0, y1 - y0});
    }
    for (const auto& child : o.Children()) Walk(*child, r, m, clip, scale);
}

void UiRenderer::DrawImage(const GameObject& o, const Image& img, const Rect& rect, const Affine& m) {
    Color color = img.color;
    const Picture* sprite = img.sprite.Get();
    const Selectable* sel = o.GetComponent<Selectable>();
    // Just the graphic the control names as its target shows the state; other images on the same
    // object keep their own look.
    if (sel && sel->TargetGraphic() == &img) {
        // The state the button is in: disabled wins, then pressed, then under the pointer.
        const bool disabled = !sel->interactable;
        // Pressed also needs the pointer over the control, so dragging off it while holding shows
        // the normal state.
        const bool pressed = !disabled && sel->pressed && sel->hovered;
        const bool hovered = !disabled && sel->hovered;
        if (sel->transition == Transition::ColorTint) {
            const ColorBlock& cb = sel->colors;
            color = Multiply(color, disabled  ? cb.disabledColor
                                    : pressed ? cb.pressedColor
                                    : hovered ? cb.highlightedColor
                                              : cb.normalColor);
        } else if (sel->transition == Transition::SpriteSwap) {
            const SpriteState& ss = sel->spriteState;
            const Picture* swap = disabled  ? ss.disabledSprite.Get()
                                  : pressed ? ss.pressedSprite.Get()
                                  : hovered ? ss.highlightedSprite.Get()
                                            : nullptr;
            // A state without a picture of its own keeps the image's normal one.
            if (swap) sprite = swap;
        }
    }
    if (const auto* field = dynamic_cast<const InputField*>(sel); field && field->flash > 0) {
        // The blend towards red stops at 0.7, so the field's colour still counts. A flash of 0.5
        // gives k 0.35 and takes a green of 1 to 1 - 0.85 × 0.35, about 0.70.
        const float k = std::min(1.0f, field->flash) * 0.7f; // a refused character: the field flashes red
        color = {color.r + (0.9f - color.r) * k, color.g + (0.15f - color.g) * k, color.b + (0.15f - color.b) * k,
                 color.a};
    }
    const auto [texW, texH] = textures_.Size(sprite);
    Rect r = rect;
    if (img.preserveAspect && texW > 1 && texH > 1 && r.w > 0 && r.h > 0) {
        const float aspect = float(texW) / float(texH);
        // The longer direction shrinks and the picture is centred in it: a square picture in a 200
        // × 100 rectangle becomes 100 wide and moves right by 50.
        if (r.w / r.h > aspect) {
            const float w = r.h * aspect;
            r.x += (r.w - w) * 0.5f;
            r.w = w;
        } else {
            const float h = r.w / aspect;
            r.y += (r.h - h) * 0.5f;
            r.h = h;
        }
    }
    // No picture (or one that cannot be read): a plain rectangle from the atlas's white patch.
    const TextureCache::Region region = textures_.Sprite(sprite, r.w, r.h);
    const bool plain = region.texture == 0;
    const GLuint texture = plain ? text_.Atlas() : region.texture;
    const Rect base = plain ? Rect{text_.WhiteU(), text_.WhiteV(), 0, 0}
                            : Rect{region.u0, region.v0, region.u1 - region.u0, region.v1 - region.v0};
    auto uvAt = [&](float fu, float fv) { return glm::vec2{base.x + fu * base.w, base.y + fv * base.h}; };
    if (img.type != ImageType::Filled) {
        Quad(texture, r, base, color, m);
        return;
    }
    // The rectangle and its texture part are cut by the same share, so filling uncovers the
    // picture instead of squeezing it. A vertical fill of 0.25 on a height of 100 starts 75 down
    // and shows the lowest quarter.
    const float fill = std::clamp(img.fillAmount, 0.0f, 1.0f);
    if (fill <= 0.0f) return;
    switch (img.fillMethod) {
    case FillMethod::Horizontal: // grows from the left edge
        Quad(texture, {r.x, r.y, r.w * fill, r.h}, {base.x, base.y, base.w * fill, base.h}, color, m);
        break;
    case FillMethod::Vertical: // grows from the bottom edge
        Quad(texture, {r.x, r.y + r.h * (1 - fill), r.w, r.h * fill},
             {base.x, base.y + base.h * (1 - fill), base.w, base.h * fill}, color, m);
        break;
    case FillMethod::Radial360: { // sweeps clockwise from straight up
        // Triangle has no such test, and uvOf below divides by the width and height.
        if (color.a <= 0.0f || r.w <= 0.0f || r.h <= 0.0f) return;
        const float end = fill * 360.0f;
        // The directions of the fan's outer points, one every 10 degrees. A square filled to 0.25
        // ends at 90: nine steps from 0 to 80, the corner at 45 and the end make 11 points and 10
        // triangles.
        std::vector<float> angles;
        for (float a = 0; a < end; a += 10.0f) angles.push_back(a);
        // The corners must be points of the fan, or the sweep would cut them off.
        const float cornerA = glm::degrees(std::atan2(r.w, r.h));
        for (float a : {cornerA, 180.0f - cornerA, 180.0f + cornerA, 360.0f - cornerA})
            if (a < end) angles.push_back(a);
        angles.push_back(end);
        // The corners were appended after the steps, and each triangle joins two neighbouring
        // angles, so the order must be restored.
        std::sort(angles.begin(), angles.end());
        const glm::vec2 centre{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
        auto uvOf = [&](glm::vec2 p) { return uvAt((p.x - r.x) / r.w, (p.y - r.y) / r.h); };
        for (size_t i = 0; i + 1 < angles.size(); ++i) {
            const glm::vec2 p[3] = {centre, EdgePoint(r, angles[i]), EdgePoint(r, angles[i + 1])};
            const glm::vec2 uv[3] = {uvOf(p[0]), uvOf(p[1]), uvOf(p[2])};
            Triangle(texture, p, uv, color, m);
        }
        ++quads_;
        break;
    }
    }
}

void UiRenderer::DrawRawImage(const RawImage& img, const Rect& r, const Affine& m) {
    const TextureCache::Region region = textures_.Sprite(img.texture.Get(), r.w, r.h);
    if (region.texture == 0)
        Solid(r, img.color, m);
    else
        Quad(region.texture, r, {region.u0, region.v0, region.u1 - region.u0, region.v1 - region.v0}, img.color, m);
}

void UiRenderer::DrawText(const Text& t, const Rect& r, const Affine& m, float scale) {
    if (hiddenPlaceholders_.count(&t)) return;
    const int px = std::max(1, int(std::lround(float(t.fontSize) * scale)));
    // The alignment's value counts row by row, three to a row: 7 gives column 1 and row 2, centred
    // at the bottom.
    const int hAlign = int(t.alignment) % 3, vAlign = int(t.alignment) / 3;
    const auto field = fieldTexts_.find(&t);
    const bool inField = field != fieldTexts_.end();
    const int wrap = inField ? 0 : int(std::ceil(r.w));
    const TextTexture* tt = text_.Get(t.text, px, t.bold, t.color, hAlign, wrap);
    float x = r.x, y = r.y;
    // Without a texture, as an empty text may give, the font size stands in for the height, so a
    // caret still gets a sensible place.
    const float w = tt ? float(tt->width) : 0.0f, h = tt ? float(tt->height) : float(px);
    x += hAlign == 0 ? 0.0f : hAlign == 1 ? (r.w - w) * 0.5f : r.w - w;
    // A field's text longer than the field: its start shows, or its end (the caret) while editing.
    if (inField && w > r.w) x = field->second->focused ? r.x + r.w - w : r.x;
    y += vAlign == 0 ? 0.0f : vAlign == 1 ? (r.h - h) * 0.5f : r.h - h;
    // The rounding is done on the final position, with the translation added and taken off again:
    // x 10.3 with tx 0.4 becomes 10.6, which lands on pixel 11. Turned text is left as it is.
    if (m.IsTranslation()) { // whole pixels keep the glyphs sharp
        x = std::round(x + m.tx) - m.tx;
        y = std::round(y + m.ty) - m.ty;
    }
    // Stored after the snapping, so the caret lines up with the letters, and stored even when
    // nothing was rendered, so an empty field can show its caret.
    drawnTexts_[&t] = {
        x, y, tt != nullptr, tt ? tt->endX : 0, tt ? tt->endY : 0, tt ? float(tt->lineHeight) : float(px), m, r};
    const std::optional<Rect> outside = boundClip_;
    if (inField) Use(boundTexture_, Intersect(outside, r)); // a field's text shows within its own rectangle
    if (tt) {
        if (t.backing != TextBacking::None) {
            DrawBacking(t, {x, y, w, h}, px, hAlign, wrap, m);
            tt = text_.Get(t.text, px, t.bold, t.color, hAlign, wrap); // the outline's mask may have made room
        }
        // The letters' colour was given to Get, so the tint is white and carries the alpha alone.
        if (tt)
            Quad(tt->texture, {x, y, w, h}, {tt->u0, tt->v0, tt->u1 - tt->u0, tt->v1 - tt->v0}, {1, 1, 1, t.color.a},
                 m);
    }
    if (inField) Use(boundTexture_, outside);
}

void UiRenderer::DrawBacking(const Text& t, const Rect& ink, int px, int hAlign, int wrapWidth, const Affine& m) {
    // Multiplying by the text's alpha lets the backing fade together with the letters.
    const Color c{t.backingColor.r, t.backingColor.g, t.backingColor.b, t.backingColor.a * t.color.a};
    if (t.backing == TextBacking::Backdrop) {
        // A box a little larger than the lines, so the letters never touch its edge.
        const float padX = std::max(2.0f, std::round(float(px) * 0.35f)),
                    padY = std::max(1.0f, std::round(float(px) * 0.1f));
        Solid({ink.x - padX, ink.y - padY, ink.w + 2 * padX, ink.h + 2 * padY}, c, m);
    } else if (t.backing == TextBacking::Outline) {
        // The letters' shape in the outline's colour, drawn around them in eight directions.
        const TextTexture* mask = text_.Get(t.text, px, t.bold, Color{1, 1, 1, 1}, hAlign, wrapWidth, true);
        if (!mask) return;
        const float o = std::max(1.0f, std::round(float(px) / 16.0f));
        const Rect uv{mask->u0, mask->v0, mask->u1 - mask->u0, mask->v1 - mask->v0};
        // Eight shifted copies; the unshifted one is left out because the letters themselves go
        // there. At 32 pixels the shift is 2, and it never falls below 1.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx || dy)
                    Quad(mask->texture, {ink.x + float(dx) * o, ink.y + float(dy) * o, ink.w, ink.h}, uv, c, m);
    }
}

void UiRenderer::DrawLabel(const WorldLabel& label) {
    if (auto* img = dynamic_cast<const RawImage*>(label.graphic)) {
        const float side = label.unitPixels; // one world unit across
        if (side < 1.0f) return;
        const TextureCache::Region region = textures_.Sprite(img->texture.Get(), side, side);
        if (region.texture == 0) return; // no picture to show
        Quad(region.texture, {label.centre.x - side * 0.5f, label.centre.y - side * 0.5f, side, side},
             {region.u0, region.v0, region.u1 - region.u0, region.v1 - region.v0}, img->color, Affine{});
    } else if (auto* t = dynamic_cast<const Text*>(label.graphic)) {
        // Rendered at an even pixel size of at most 96 and stretched to the exact one, so a label
        // moving nearer or farther is not rendered anew at every pixel of its size.
        const float px = float(t->fontSize) * label.unitPixels / 100.0f; // 100 font units to the world unit
        if (px < 4.0f) return;                                           // too small to read
        // A px of 50.6 is rendered at 50 and stretched by 1.012; 200 is rendered at 96 and
        // stretched by about 2.08. The limit of 4 above keeps this from being 0, which k divides
        // by.
        const int rendered = std::min(96, 2 * int(std::lround(px * 0.5f)));
        const TextTexture* tt = text_.Get(t->text, rendered, t->bold, t->color, 1, 0);
        if (!tt) return;
        const float k = px / float(rendered), w = float(tt->width) * k, h = float(tt->height) * k;
        const Rect r{label.centre.x - w * 0.5f, label.centre.y - h * 0.5f, w, h};
        const Rect uv{tt->u0, tt->v0, tt->u1 - tt->u0, tt->v1 - tt->v0};
        // A soft dark copy behind it keeps the text readable over sky, sand and road alike.
        const float o = std::max(1.0f, px / 16.0f);
        // A black tint turns the same letters into their own shadow, so no second texture is
        // needed.
        Quad(tt->texture, {r.x + o, r.y + o, w, h}, uv, {0, 0, 0, 0.6f * t->color.a}, Affine{});
        Quad(tt->texture, r, uv, {1, 1, 1, t->color.a}, Affine{});
    }
}

void UiRenderer::DrawCarets(double seconds) {
    const bool caretOn = std::fmod(seconds, 1.0) < 0.5; // blinks once a second
    for (const InputField* f : focusedFields_) {
        // The caret blinks, but the mark over a fully selected text stays on.
        if (!caretOn && !f->allSelected) continue;
        const Text* t = f->textComponent.Get();
        if (!t) continue;
        auto it = drawnTexts_.find(t);
        // A text the walk did not draw, for instance in an inactive object, has no record and gets
        // no caret.
        if (it == drawnTexts_.end()) continue;
        const DrawnText& d = it->second;
        if (f->allSelected && d.rendered) { // the whole text marked, the way a selection looks
            // The field's clip is no longer bound at this point, so the mark is cut to the field's
            // rectangle by hand.
            Solid(*Intersect(d.box, {d.x, d.y, d.endX, d.lineHeight}), Color{0.35f, 0.55f, 1, 0.45f}, d.m);
            continue;
        }
        const float x = d.rendered ? d.x + d.endX : d.x;
        const float y = d.rendered ? d.y + d.endY : d.y;
        // Two pixels wide, one past the end of the text, and over the middle 80 percent of the
        // line: a line height of 20 gives a caret 16 high, starting 2 down.
        Solid({x + 1, y + d.lineHeight * 0.1f, 2, d.lineHeight * 0.8f}, Color{t->color.r, t->color.g, t->color.b, 1},
              d.m);
    }
}

// A light frame just outside the widget, thick enough to see at a glance on any button colour, with
// a dark edge inside it so it also shows on light buttons.
void UiRenderer::DrawFocusRing(const Rect& r) {
    Use(boundTexture_, std::nullopt);
    // The thickness grows with the window: 3 pixels up to a height of 720, 6 at 1440.
    const float t = std::max(3.0f, float(height_) / 240.0f);
    // Draws four bars whose outer edge lies out pixels outside r. The side bars leave out the
    // corners, which would otherwise be blended twice and look darker in a translucent colour.
    const auto frame = [&](float out, float thick, const Color& c) {
        const Rect o{r.x - out, r.y - out, r.w + 2 * out, r.h + 2 * out};
        Solid({o.x, o.y, o.w, thick}, c, Affine{});
        Solid({o.x, o.y + o.h - thick, o.w, thick}, c, Affine{});
        Solid({o.x, o.y + thick, thick, o.h - 2 * thick}, c, Affine{});
        Solid({o.x + o.w - thick, o.y + thick, thick, o.h - 2 * thick}, c, Affine{});
    };
    // The light frame covers the distance from t + 1 down to 1 pixel outside the widget, and the
    // dark one the last pixel, so they touch without overlapping.
    frame(t + 1, t, Color{1.0f, 0.86f, 0.3f, 1.0f});
    frame(1, 1, Color{0.05f, 0.05f, 0.08f, 0.9f});
}

void UiRenderer::DrawNote(const std::string& text, TextAnchor anchor) {
    Text t;
    t.text = text;
    t.fontSize = 20;
    t.color = Color{1, 1, 1, 1};
    t.alignment = TextAnchor::MiddleCenter;
    const float scale = float(height_) / 720.0f;
    // Fetched here just to measure the box. The box is wider than the text by 24 × scale, so
    // DrawText, which wraps at the box's width, has room for the same lines.
    const TextTexture* tt = text_.Get(text, std::max(1, int(std::lround(20 * scale))), false, t.color, 1, width_);
    const float w = (tt ? float(tt->width) : 0.0f) + 24 * scale, h = 36 * scale, gap = 12 * scale;
    // At a height of 720 the box is 36 high; the corner note keeps 12 pixels from both edges and
    // the centred one ends 48 above the bottom.
    const Rect r = anchor == TextAnchor::LowerRight ? Rect{float(width_) - w - gap, float(height_) - h - gap, w, h}
                                                    : Rect{(float(width_) - w) / 2, float(height_) - h - 4 * gap, w, h};
    Use(boundTexture_, std::nullopt);
    Solid(r, Color{0.02f, 0.02f, 0.04f, 0.75f}, Affine{});
    DrawText(t, r, Affine{}, scale);
}

void UiRenderer::DrawDropdownList(const Dropdown& d, const Rect& r, const Affine& m, float scale) {
    const float rowH = r.h;
    const Text* caption = d.captionText.Get();
    const int fontSize = caption ? caption->fontSize : 20;
    for (size_t i = 0; i < d.options.size(); ++i) {
        // Rows hang below the closed control and take its height: for r.y 100 and height 30, row 0
        // starts at 130 and row 2 at 190.
        const Rect row{r.x, r.y + r.h + float(i) * rowH, r.w, rowH};
        const bool current = int(i) == d.value;
        Solid(row, current ? Color{0.80f, 0.87f, 1, 1} : Color{0.97f, 0.97f, 0.97f, 1}, m);
        const int px = std::max(1, int(std::lround(float(fontSize) * scale)));
        const TextTexture* tt = text_.Get(d.options[i], px, false, {0.1f, 0.1f, 0.1f, 1}, 0, 0);
        // An option without a texture keeps its empty row, so the rows below stay at their index.
        if (!tt) continue;
        const float x = std::round(row.x + 10 * scale), y = std::round(row.y + (rowH - float(tt->height)) * 0.5f);
        Quad(tt->texture, {x, y, float(tt->width), float(tt->height)},
             {tt->u0, tt->v0, tt->u1 - tt->u0, tt->v1 - tt->v0}, {1, 1, 1, 1}, m);
    }
}

} // namespace Platform
