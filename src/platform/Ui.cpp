/*
 * Lays out the canvases of a scene, finds the widget under a point, and turns pointer, key and
 * text events into widget state and callbacks. Layout walks down from each top canvas and stores
 * rectangles and clips in the RectTransforms; HitTest reads those screen rectangles, so it needs a
 * Layout of the current scene first. The pointer methods take a target object and climb to the
 * nearest widget that holds it. Between events the pressed, hovered, focused and flashing widgets
 * are kept in handles, which are looked up again and tested for null at each use.
 */
#include "platform/Ui.h"

#include "platform/Scene.h"
#include "platform/TextEscape.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <optional>
#include <utility>

namespace Platform {

namespace {

// Rectangles that do not meet give zero size, not a negative one: spans 0..10 and 20..30 give x0 =
// 20, x1 = 10, so width 0.
Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Rect Scaled(const Rect& r, float s) { return {r.x * s, r.y * s, r.w * s, r.h * s}; }

// Tests only the component's own flag; whether the object is active is left to the caller.
template <class T> T* Enabled(const GameObject& o) {
    T* c = o.GetComponent<T>();
    return c && c->enabled ? c : nullptr;
}

// One axis of the anchor rule: the span of the anchors inside the parent plus sizeDelta gives the
// size; the anchor reference point (between the anchors, at the pivot) plus anchoredPosition gives
// where the pivot lies.
void PlaceAxis(float parentStart, float parentSize, float aMin, float aMax, float pivot, float pos, float delta,
               float* start, float* size) {
    // With parent 0..200, both anchors 0.5, pivot 0.5, pos 10 and delta 50, lo and hi are 100, the
    // size is 50 and the start is 100 + 10 - 25 = 85. With anchors 0 and 1, pos 0 and delta -20
    // the size is 180 and the start 10, a margin of 10 on both sides.
    const float lo = parentStart + aMin * parentSize;
    const float hi = parentStart + aMax * parentSize;
    *size = std::max(0.0f, hi - lo + delta);
    *start = lo + (hi - lo) * pivot + pos - pivot * *size;
}

Rect RectFromParent(const RectTransform& rt, const Rect& parent) {
    Rect r;
    PlaceAxis(parent.x, parent.w, rt.anchorMin.x, rt.anchorMax.x, rt.pivot.x, rt.anchoredPosition.x, rt.sizeDelta.x,
              &r.x, &r.w);
    PlaceAxis(parent.y, parent.h, rt.anchorMin.y, rt.anchorMax.y, rt.pivot.y, rt.anchoredPosition.y, rt.sizeDelta.y,
              &r.y, &r.h);
    return r;
}

// The state of one canvas's walk. Rectangles and clips stay in canvas units throughout; scale is
// applied only when the screen values are stored.
struct LayoutPass {
    float scale = 1;
    // Contents of the scroll views being walked, with how far each is scrolled.
    std::vector<std::pair<const RectTransform*, glm::vec2>> scrolled;

    // placed, when set, is the slot the parent's group chose and replaces the anchor rule. clip is
    // the area left by the scroll views above, empty when there are none.
    void Object(GameObject& o, const Rect& parentRect, const std::optional<Rect>& clip,
                const std::optional<Rect>& placed);
    // rect is both input and output, since a group that fits its content may enlarge it. The two
    // lists are filled in parallel: rects[i] belongs to placedChildren[i].
    void PlaceGroupChildren(GameObject& o, LayoutGroup& group, Rect& rect, std::vector<Rect>* rects,
                            std::vector<GameObject*>* placedChildren);
};

// Inactive children and those without a RectTransform take no slot, so the others close up. Both
// lists get their entries together and so share indices.
std::vector<RectTransform*> GroupMembers(const GameObject& o, std::vector<GameObject*>* objects) {
    std::vector<RectTransform*> members;
    for (const auto& child : o.Children()) {
        if (!child->ActiveSelf()) continue;
        if (auto* rt = child->GetComponent<RectTransform>()) {
            members.push_back(rt);
            objects->push_back(child.get());
        }
    }
    return members;
}

// Rows and columns of the group: the main axis stacks sizeDelta (or cellSize), the cross axis uses the
// anchor rule inside the padded rectangle, so stretched children fill the row.
void LayoutPass::PlaceGroupChildren(GameObject& o, LayoutGroup& g, Rect& rect, std::vector<Rect>* rects,
                                    std::vector<GameObject*>* placedChildren) {
    const std::vector<RectTransform*> members = GroupMembers(o, placedChildren);
    const size_t n = members.size();
    const float pad = g.padding, gap = g.spacing;
    const float innerW = std::max(0.0f, rect.w - 2 * pad);
    size_t columns = 1;
    // One gap is added to the width because the last column needs none after it: width 320, cells
    // of 100 and gap 10 give 330 / 110 = 3 columns. The test keeps the divisor above zero, and at
    // least one column remains for the divisions below.
    if (g.kind == LayoutKind::Grid && g.cellSize.x + gap > 0)
        columns = std::max<size_t>(1, static_cast<size_t>((innerW + gap) / (g.cellSize.x + gap)));

    // n is unsigned, so n - 1 must not be computed for an empty group.
    float needed = 2 * pad + (n > 0 ? gap * static_cast<float>(n - 1) : 0.0f);
    if (g.kind == LayoutKind::Vertical)
        for (auto* m : members) needed += std::max(0.0f, m->sizeDelta.y);
    else if (g.kind == LayoutKind::Horizontal)
        for (auto* m : members) needed += std::max(0.0f, m->sizeDelta.x);
    else {
        // Rounds up so that a part-filled last row counts: 7 members in 3 columns give 9 / 3 = 3
        // rows.
        const size_t rows = (n + columns - 1) / columns;
        needed =
            2 * pad + static_cast<float>(rows) * g.cellSize.y + (rows > 0 ? gap * static_cast<float>(rows - 1) : 0.0f);
    }
    // Fitting only enlarges the rectangle along the stacking axis, never shrinks it. It has to
    // come before inner is computed, so that children are placed in the enlarged area. A grid
    // grows in height only, so the column count found above still holds.
    if (g.fitContent) {
        if (g.kind == LayoutKind::Horizontal)
            rect.w = std::max(rect.w, needed);
        else
            rect.h = std::max(rect.h, needed);
    }

    const Rect inner{rect.x + pad, rect.y + pad, std::max(0.0f, rect.w - 2 * pad), std::max(0.0f, rect.h - 2 * pad)};
    float cursor = 0;
    for (size_t i = 0; i < n; ++i) {
        const RectTransform& m = *members[i];
        // The anchor rule supplies the cross axis; the branches below overwrite the main axis, and
        // a grid cell replaces both.
        Rect r = RectFromParent(m, inner);
        if (g.kind == LayoutKind::Vertical) {
            r.h = std::max(0.0f, m.sizeDelta.y);
            r.y = inner.y + cursor;
            cursor += r.h + gap;
        } else if (g.kind == LayoutKind::Horizontal) {
            r.w = std::max(0.0f, m.sizeDelta.x);
            r.x = inner.x + cursor;
            cursor += r.w + gap;
        } else {
            const size_t col = i % columns, row = i / columns;
            r = {inner.x + static_cast<float>(col) * (g.cellSize.x + gap),
                 inner.y + static_cast<float>(row) * (g.cellSize.y + gap), g.cellSize.x, g.cellSize.y};
        }
        rects->push_back(r);
    }
}

void LayoutPass::Object(GameObject& o, const Rect& parentRect, const std::optional<Rect>& clip,
                        const std::optional<Rect>& placed) {
    // An object without a RectTransform passes its parent's rectangle on to its children
    // unchanged.
    Rect rect = parentRect;
    RectTransform* rt = o.GetComponent<RectTransform>();
    if (rt) {
        rect = placed ? *placed : RectFromParent(*rt, parentRect);
        // The offset is subtracted, so scrolling by 30 moves content from y 100 to y 70. The
        // children are placed from the shifted rectangle and move along. Matching by pointer finds
        // the content at any depth below its scroll view.
        for (const auto& [content, offset] : scrolled)
            if (content == rt) {
                rect.x -= offset.x;
                rect.y -= offset.y;
            }
    }

    std::vector<Rect> groupRects;
    std::vector<GameObject*> groupChildren;
    // Must follow the scroll shift, so that the slots move with the content, and precede the
    // storing of rect, which this call may enlarge.
    if (auto* group = Enabled<LayoutGroup>(o)) PlaceGroupChildren(o, *group, rect, &groupRects, &groupChildren);

    if (rt) {
        // The stored clip is the one inherited from above; a scroll view's own clip affects only
        // its children.
        rt->canvasRect = rect;
        rt->screenRect = Scaled(rect, scale);
        rt->clipped = clip.has_value();
        rt->screenClip = clip ? Scaled(*clip, scale) : Rect{};
    }
    if (auto* canvas = o.GetComponent<Canvas>()) canvas->scale = scale; // a canvas nested in another

    std::optional<Rect> childClip = clip;
    const size_t scrolledBefore = scrolled.size();
    if (auto* scroll = Enabled<ScrollRect>(o)) {
        // A scroll view inside another shows only what lies within both.
        childClip = clip ? Intersect(*clip, rect) : rect;
        if (scroll->content) scrolled.emplace_back(scroll->content.Get(), scroll->scrollPosition);
    }
    for (const auto& child : o.Children()) {
        std::optional<Rect> childPlaced;
        // A child missing from the list got no slot and is placed by its own anchors. Inactive
        // children are still walked, so their rectangles are filled in too.
        auto it = std::find(groupChildren.begin(), groupChildren.end(), child.get());
        if (it != groupChildren.end()) childPlaced = groupRects[static_cast<size_t>(it - groupChildren.begin())];
        Object(*child, rect, childClip, childPlaced);
    }
    // Takes off the entry this object added, so that the list holds only scroll views on the way
    // down to the object being laid out.
    scrolled.resize(scrolledBefore);
}

// The canvases at the top of their trees (a canvas inside another is laid out as part of it).
void CollectCanvases(const GameObject& o, bool includeInactive, std::vector<Canvas*>* out) {
    if (!includeInactive && !o.ActiveSelf()) return;
    if (auto* canvas = o.GetComponent<Canvas>()) {
        if (includeInactive || canvas->enabled) out->push_back(canvas);
        // The walk stops at the first canvas on each branch even if it is disabled, so canvases
        // nested under a disabled one are not collected either.
        return;
    }
    for (const auto& child : o.Children()) CollectCanvases(*child, includeInactive, out);
}

// A graphic that ignores raycasts does not rule the object out: a Selectable or ScrollRect on the
// same object still makes it a target.
bool IsPointerTarget(const GameObject& o) {
    for (const auto& c : o.Components()) {
        if (!c->enabled) continue;
        if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->raycastTarget) return true;
        if (dynamic_cast<const Selectable*>(c.get()) || dynamic_cast<const ScrollRect*>(c.get())) return true;
    }
    return false;
}

// Climbs from the object hit, such as a graphic inside a button, to what should react. A widget
// that is not interactable still counts here; it is refused later by Usable.
GameObject* NearestWidget(GameObject* o) {
    for (; o; o = o->Parent())
        if (Enabled<Selectable>(*o) || Enabled<ScrollRect>(*o)) return o;
    return nullptr;
}

// Disabled components are passed over and the climb goes on to the ancestors.
template <class T> T* NearestWith(GameObject* o) {
    for (; o; o = o->Parent())
        if (T* c = Enabled<T>(*o)) return c;
    return nullptr;
}

// A drop-down option by its text, else by its index written in decimal.
bool ChooseOption(Dropdown& d, const std::string& text) {
    for (size_t i = 0; i < d.options.size(); ++i)
        if (d.options[i] == text) {
            d.SetValue(static_cast<int>(i));
            return true;
        }
    // The number must use up the whole text: "2x" stops early and fails, "-1" parses but is out of
    // range, and an empty text is a parse error. As texts are compared first, an option reading
    // "2" wins over the option at index 2.
    int index = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), index);
    if (ec != std::errc() || end != text.data() + text.size() || index < 0 ||
        index >= static_cast<int>(d.options.size()))
        return false;
    d.SetValue(index);
    return true;
}

// Accepts null, so the result of a component lookup can be passed straight in. A hidden ancestor
// makes the widget unusable as well.
bool Usable(const Selectable* s) { return s && s->enabled && s->interactable && s->gameObject().ActiveInHierarchy(); }

struct Hit {
    bool blocked = false; // something under the point takes it, widget or not
    GameObject* widget = nullptr;
};

// Children are on top of their parent and later siblings on top of earlier ones, so the walk goes
// from the last child back to the object itself.
Hit HitIn(GameObject& o, const Rect& parentRect, const std::optional<Rect>& clip, float x, float y) {
    if (!o.ActiveSelf()) return {};
    const RectTransform* rt = o.GetComponent<RectTransform>();
    // This is the pixel rectangle stored by the last Layout. Clips are narrowed as in
    // LayoutPass::Object, but here in pixels.
    const Rect rect = rt ? rt->screenRect : parentRect;
    std::optional<Rect> childClip = clip;
    if (Enabled<ScrollRect>(o)) childClip = clip ? Intersect(*clip, rect) : rect;
    const auto& children = o.Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        Hit h = HitIn(**it, rect, childClip, x, y);
        if (h.blocked) return h;
    }
    // The object is tested against the clip from above, not the one it sets for its children. A
    // target with no widget above it returns blocked with a null widget: it swallows the point.
    if (IsPointerTarget(o) && rect.Contains(x, y) && (!clip || clip->Contains(x, y))) return {true, NearestWidget(&o)};
    return {};
}

} // namespace

// --- Layout ---

void Ui::Layout(const Scene& scene, int width, int height) {
    // Kept for HitTest, which has no size of its own to go by.
    width_ = static_cast<float>(width);
    height_ = static_cast<float>(height);
    for (Canvas* canvas : Canvases(scene)) {
        const float refHeight = canvas->referenceResolution.y;
        LayoutPass pass;
        // A window of 1920 x 1080 with reference height 720 gives scale 1.5 and a canvas of 1280 x
        // 720. The canvas height thus matches the reference and its width follows the window's
        // shape. Without a positive height on both sides the scale is 1.
        pass.scale = refHeight > 0 && height > 0 ? static_cast<float>(height) / refHeight : 1.0f;
        canvas->scale = pass.scale;
        const Rect whole{0, 0, static_cast<float>(width) / pass.scale, static_cast<float>(height) / pass.scale};
        pass.Object(canvas->gameObject(), whole, std::nullopt, whole); // the canvas fills the window
    }
}

std::vector<Canvas*> Ui::Canvases(const Scene& scene) {
    std::vector<Canvas*> out;
    for (const auto& root : scene.Roots()) CollectCanvases(*root, false, &out);
    // Stability matters: canvases of equal order keep their scene order, which HitTest relies on
    // when it goes through them backwards.
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    return out;
}

GameObject* Ui::HitTest(const Scene& scene, float x, float y) const {
    const std::vector<Canvas*> canvases = Canvases(scene);
    // Highest sort order first; among equals the later canvas is drawn last, so it is on top.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        GameObject& root = (*it)->gameObject();
        const Rect whole{0, 0, width_, height_};
        const Hit h = HitIn(root, whole, std::nullopt, x, y);
        // A blocked point ends the search even with no widget, so a plain panel shields the
        // canvases beneath it.
        if (h.blocked) return h.widget;
    }
    return nullptr;
}

GameObject* Ui::FindByPath(const Scene& scene, const std::string& path) {
    if (path.empty()) return nullptr;
    std::vector<Canvas*> canvases;
    for (const auto& root : scene.Roots()) CollectCanvases(*root, true, &canvases);
    GameObject* firstFound = nullptr;
    auto consider = [&](GameObject* o) {
        // Returns true only for an active match, which ends the search. The first inactive one is
        // remembered as a fallback, so an active object in a later canvas still wins over it.
        if (!o) return false;
        if (!firstFound) firstFound = o;
        return o->ActiveInHierarchy();
    };
    for (Canvas* canvas : canvases) {
        GameObject& c = canvas->gameObject();
        if (GameObject* o = c.Find(path); consider(o)) return o;
        if (path == c.name && consider(&c)) return &c;
        // A path may also begin with the canvas's own name: "Menu/Play" looks for "Play" in canvas
        // "Menu". Checking for the slash keeps "MenuBar/Play" from matching, and the size test
        // keeps that index in range.
        if (path.size() > c.name.size() && path.compare(0, c.name.size(), c.name) == 0 && path[c.name.size()] == '/')
            if (GameObject* o = c.Find(std::string_view(path).substr(c.name.size() + 1)); consider(o)) return o;
    }
    if (GameObject* o = scene.Find(path); consider(o)) return o;
    return firstFound; // only inactive matches: found, but it takes no events
}

// --- Pointer ---

bool Ui::IsClickable(const GameObject* o) { return o && Usable(o->GetComponent<Selectable>()); }

void Ui::EndEdit() {
    InputField* f = focused_.Get();
    // Cleared before the callback runs, so a listener that ends editing again finds no field and
    // does not raise the event twice.
    focused_.Reset();
    if (!f) return;
    f->focused = false;
    f->allSelected = false;
    f->onEndEdit.Invoke(f->text);
}

void Ui::ReleasePressed() {
    GameObject* p = pressed_.Get();
    // Cleared first, so each press is answered at most once.
    pressed_.Reset();
    if (!p) return;
    Selectable* s = p->GetComponent<Selectable>();
    if (!s) return;
    s->pressed = false;
    // The release always answers the press the widget took, even if it was hidden meanwhile:
    // a held gas button must not stay held.
    if (auto* b = dynamic_cast<Button*>(s)) b->onPointerUp.Invoke();
}

void Ui::PointerDown(GameObject* target) {
    // A second press without a release in between first releases the earlier widget.
    ReleasePressed();
    Selectable* s = NearestWith<Selectable>(target);
    // Unlike a disabled widget, one that is not interactable ends the climb: the press does not
    // pass to a widget further up.
    if (!Usable(s)) s = nullptr;
    // A press anywhere but on the field being edited ends its editing.
    if (focused_ && (!s || s != static_cast<Selectable*>(focused_.Get()))) EndEdit();
    // The position serves one press only. It is taken before the early return, so that a press
    // that hits nothing does not leave it behind for a later one.
    const bool pointerKnown = std::exchange(pointerKnown_, false);
    if (!s) return;
    navigation.PointerOver(&s->gameObject());
    pressed_ = &s->gameObject();
    s->pressed = true;
    // A slider from 100, 200 wide, pressed at 150 gives 0.25, so a range of 0 to 10 is set to 2.5.
    // A press without a known position leaves the value alone.
    if (auto* slider = dynamic_cast<Slider*>(s); slider && pointerKnown) {
        const RectTransform* rt = slider->gameObject().GetComponent<RectTransform>();
        const Rect r = rt ? rt->screenRect : Rect{};
        if (r.w > 0)
            slider->SetValue(slider->minValue +
                             std::clamp((pointerX_ - r.x) / r.w, 0.0f, 1.0f) * (slider->maxValue - slider->minValue));
    }
    if (auto* b = dynamic_cast<Button*>(s)) {
        // The general listeners hear of the press before the button's own handlers.
        onButtonPressed.Raise(*b);
        b->onPointerDown.Invoke();
    }
}

void Ui::PointerUp(GameObject* target) {
    GameObject* p = pressed_.Get();
    if (!p) return;
    // The release comes before the click, so a button gets onPointerUp and then onClick, and gets
    // the former even if the pointer has left it. Afterwards p is only compared, not followed, and
    // usability is tested afresh because the handlers may have changed it.
    ReleasePressed();
    Selectable* s = NearestWith<Selectable>(target);
    if (!s || &s->gameObject() != p || !Usable(s)) return;
    if (auto* b = dynamic_cast<Button*>(s)) {
        b->onClick.Invoke();
    } else if (auto* field = dynamic_cast<InputField*>(s)) {
        field->allSelected = false; // a click in the field puts the caret back at the end
        if (focused_.Get() == field) return;
        EndEdit();
        focused_ = field;
        field->focused = true;
    } else if (auto* d = dynamic_cast<Dropdown*>(s)) {
        // Each click moves to the next option and wraps: with 3 options, 2 goes to 0. An empty
        // list would divide by zero.
        if (!d->options.empty()) d->SetValue((d->value + 1) % static_cast<int>(d->options.size()));
    }
}

void Ui::PointerMove(GameObject* target) {
    pointerKnown_ = false;
    // Navigation hears of a widget that is not interactable too, whereas the hover mark goes only
    // to usable ones.
    if (Selectable* any = NearestWith<Selectable>(target)) navigation.PointerOver(&any->gameObject());
    Selectable* s = NearestWith<Selectable>(target);
    if (!Usable(s)) s = nullptr;
    GameObject* now = s ? &s->gameObject() : nullptr;
    GameObject* before = hovered_.Get();
    if (now == before) return;
    if (before)
        if (auto* old = before->GetComponent<Selectable>()) old->hovered = false;
    hovered_ = now;
    if (s) s->hovered = true;
}

void Ui::Click(GameObject* target) {
    PointerDown(target);
    PointerUp(target);
}

// Uses the nearest enabled scroll view at or above the target, so scrolling over a button inside a
// list moves the list.
void Ui::Scroll(GameObject* target, float amount) {
    ScrollRect* scroll = NearestWith<ScrollRect>(target);
    if (!scroll || !scroll->gameObject().ActiveInHierarchy()) return;
    scroll->ScrollBy(amount * scroll->scrollSensitivity);
}

// --- Text fields ---

InputField* Ui::Focused() const {
    // A field that was hidden or disabled while edited is not returned, though the handle keeps it
    // until Tick ends the edit.
    InputField* f = focused_.Get();
    return Usable(f) ? f : nullptr;
}

void Ui::Tick(float realSeconds) {
    // Ends the edit of a field that has become unusable, with its onEndEdit call.
    if (focused_ && !Focused()) EndEdit();
    if (InputField* f = flashing_.Get()) {
        // The flash falls from 1 to 0 over kFlashSeconds. Clamping yields exactly 0, which the
        // comparison below needs.
        f->flash = std::max(0.0f, f->flash - realSeconds / kFlashSeconds);
        if (f->flash == 0.0f) flashing_.Reset();
    }
}

// Returns the characters that can be shown. refused is set for broken bytes and missing glyphs,
// but not for control characters, which are dropped quietly. With no glyphAvailable set, all other
// characters pass.
std::string Ui::Typeable(const std::string& text, bool* refused) const {
    std::string typed;
    *refused = false;
    for (size_t i = 0; i < text.size();) {
        size_t n = 1;
        // The length tells a broken byte from a real U+FFFD in the text: the first takes one byte,
        // the second three.
        const char32_t c = Utf8CharAt(text, i, &n);
        if (c < 0x20 || c == 0x7F) { // control characters are no text (a pasted newline)
        } else if (c == 0xFFFD && n == 1) {
            *refused = true; // a byte that is no UTF-8
        } else if (glyphAvailable && !glyphAvailable(c)) {
            *refused = true;
        } else {
            typed.append(text, i, n);
        }
        i += n;
    }
    return typed;
}

void Ui::Flash(InputField* f) {
    f->flash = 1;
    flashing_ = f;
}

void Ui::TextInput(const std::string& text) {
    InputField* f = Focused();
    if (!f) return;
    bool refused = false;
    const std::string typed = Typeable(text, &refused);
    // What no font can show is refused, visibly, as what does not fit is.
    if (refused) Flash(f);
    // Returning before the selection is dropped means that refused input does not wipe a fully
    // selected text.
    if (typed.empty()) return;
    const std::string next = (f->allSelected ? std::string() : f->text) + typed;
    f->allSelected = false;
    // What does not fit is refused, visibly; the text keeps every character it had.
    if (!f->Fits(next)) Flash(f);
    f->SetText(next);
}

bool Ui::FieldKey(const std::string& key, bool down) {
    // Each Ctrl key has its own bit, so with both held (3), letting go of the left one leaves 2
    // and Ctrl still counts. The bits are updated before the focus test, so a Ctrl pressed before
    // editing began is known.
    const int ctrlBit = key == "LeftCtrl" ? 1 : key == "RightCtrl" ? 2 : 0;
    if (ctrlBit) ctrlHeld_ = down ? ctrlHeld_ | ctrlBit : ctrlHeld_ & ~ctrlBit;
    InputField* f = Focused();
    // True is returned only for a key the field used up; Ctrl itself and other keys return false.
    if (!f || !down) return false;
    if (key == "Backspace") {
        Backspace();
    } else if (key == "Return") {
        Submit();
    } else if (key == "A" && ctrlHeld_) {
        f->allSelected = !f->text.empty();
    } else {
        return false;
    }
    return true;
}

void Ui::Backspace() {
    InputField* f = Focused();
    if (!f || f->text.empty()) return;
    if (f->allSelected) {
        f->allSelected = false;
        f->SetText("");
        return;
    }
    std::string t = f->text;
    // Steps back over continuation bytes to the lead: for 61 C3 A9, end goes from 2 to 1, and the
    // cut leaves 61.
    size_t end = t.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(t[end]) & 0xC0) == 0x80) --end; // whole characters only
    t.resize(end);
    f->SetText(t);
}

void Ui::Submit() { EndEdit(); }

// Sets a value in one go, without moving the focus. A slider above the target is tried first, then
// a drop-down, then a field. False means that the widget is missing or unusable, or that the text
// does not suit it.
bool Ui::TypeInto(GameObject* target, const std::string& text) {
    if (Slider* sl = NearestWith<Slider>(target)) {
        float v = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (!Usable(sl) || ec != std::errc() || end != text.data() + text.size()) return false;
        sl->SetValue(v);
        return true;
    }
    if (Dropdown* d = NearestWith<Dropdown>(target)) return Usable(d) && ChooseOption(*d, text);
    InputField* f = NearestWith<InputField>(target);
    if (!Usable(f)) return false;
    f->SetText(text);
    f->onEndEdit.Invoke(f->text);
    return true;
}

bool Ui::Type(GameObject* target, const std::string& text) {
    InputField* f = NearestWith<InputField>(target);
    // Sliders and drop-downs take the text unfiltered; only a field's text goes through the glyph
    // and fit checks below.
    if (!f || NearestWith<Slider>(target) || NearestWith<Dropdown>(target)) return TypeInto(target, text);
    if (!Usable(f)) return false;
    bool refused = false;
    const std::string typed = Typeable(text, &refused);
    if (refused || !f->Fits(typed)) Flash(f);
    if (typed.empty() && refused) return true; // nothing it could show: the field keeps its text
    return TypeInto(target, typed);
}

// Drops all interaction state silently: unlike ReleasePressed and EndEdit, it invokes neither
// onPointerUp nor onEndEdit. The widgets' own flags are cleared first, while the handles still
// lead to them.
void Ui::Reset() {
    if (GameObject* p = pressed_.Get())
        if (auto* s = p->GetComponent<Selectable>()) s->pressed = false;
    if (GameObject* h = hovered_.Get())
        if (auto* s = h->GetComponent<Selectable>()) s->hovered = false;
    if (InputField* f = focused_.Get()) f->focused = f->allSelected = false;
    if (InputField* f = flashing_.Get()) f->flash = 0;
    pressed_.Reset();
    hovered_.Reset();
    focused_.Reset();
    navigation.Reset();
    flashing_.Reset();
}

} // namespace Platform
