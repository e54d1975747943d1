#include "platform/UiNavigation.h"

#include "platform/Scene.h"
#include "platform/Ui.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace Platform {

namespace {

enum class NavKey { None, Up, Down, Left, Right, Press };

NavKey Classify(const std::string& key) {
    struct Entry {
        const char* name;
        NavKey kind;
    };
    static const Entry kKeys[] = {
        {"Up", NavKey::Up},
        {"Down", NavKey::Down},
        {"Left", NavKey::Left},
        {"Right", NavKey::Right},
        {"Return", NavKey::Press},
        {"Pad DpadUp", NavKey::Up},
        {"Pad DpadDown", NavKey::Down},
        {"Pad DpadLeft", NavKey::Left},
        {"Pad DpadRight", NavKey::Right},
        {"Pad LeftStickUp", NavKey::Up},
        {"Pad LeftStickDown", NavKey::Down},
        {"Pad LeftStickLeft", NavKey::Left},
        {"Pad LeftStickRight", NavKey::Right},
        {"Pad A", NavKey::Press},
    };
    for (const Entry& e : kKeys)
        if (key == e.name) return e.kind;
    return NavKey::None;
}

Selectable* EnabledSelectable(const GameObject* o) {
    Selectable* s = o ? o->GetComponent<Selectable>() : nullptr;
    return s && s->enabled ? s : nullptr;
}

glm::vec2 Centre(const Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

const Rect& ScreenRect(const GameObject& o) {
    static const Rect kNone;
    const RectTransform* rt = o.GetComponent<RectTransform>();
    return rt ? rt->screenRect : kNone;
}

ScrollRect* EnclosingScroll(const GameObject& o) {
    for (GameObject* p = o.Parent(); p; p = p->Parent())
        if (auto* s = p->GetComponent<ScrollRect>(); s && s->enabled) return s;
    return nullptr;
}

// Shown, selectable, and what a pointer at its centre would reach; an entry of a scroll view that is
// scrolled out of sight counts as reachable while its scroll view is (the ring scrolls it in).
bool Reachable(const Ui& ui, const Scene& scene, GameObject* o) {
    if (!o || o->IsDestroyed() || !o->ActiveInHierarchy() || !EnabledSelectable(o)) return false;
    const RectTransform* rt = o->GetComponent<RectTransform>();
    if (!rt || rt->screenRect.w <= 0 || rt->screenRect.h <= 0) return false;
    const glm::vec2 c = Centre(rt->screenRect);
    if (rt->clipped && !rt->screenClip.Contains(c.x, c.y)) {
        const ScrollRect* scroll = EnclosingScroll(*o);
        if (!scroll) return false;
        const glm::vec2 sc = Centre(ScreenRect(scroll->gameObject()));
        return ui.HitTest(scene, sc.x, sc.y) != nullptr;
    }
    return ui.HitTest(scene, c.x, c.y) == o;
}

// Scrolls the enclosing scroll view so the whole widget shows.
void ScrollIntoView(GameObject& o) {
    ScrollRect* scroll = EnclosingScroll(o);
    const RectTransform* rt = o.GetComponent<RectTransform>();
    const RectTransform* view = scroll ? scroll->gameObject().GetComponent<RectTransform>() : nullptr;
    if (!rt || !view) return;
    const Rect& r = rt->canvasRect;
    const Rect& v = view->canvasRect;
    const bool vertical = scroll->vertical;
    const float start = vertical ? r.y - v.y : r.x - v.x;
    const float end = vertical ? r.y + r.h - (v.y + v.h) : r.x + r.w - (v.x + v.w);
    if (start < 0)
        scroll->ScrollBy(start);
    else if (end > 0)
        scroll->ScrollBy(std::min(end, start));
}

} // namespace

std::vector<GameObject*> UiNavigation::Candidates(const Ui& ui, const Scene& scene) {
    std::vector<GameObject*> out;
    for (Canvas* canvas : Ui::Canvases(scene))
        for (Selectable* s : canvas->gameObject().GetComponentsInChildren<Selectable>())
            if (Reachable(ui, scene, &s->gameObject())) out.push_back(&s->gameObject());
    // Reading order: rows from the top (a few pixels of slack, so a row need not align exactly), then
    // from the left.
    auto key = [](const GameObject* o) {
        const glm::vec2 c = Centre(ScreenRect(*o));
        return std::make_tuple(std::lround(c.y / 8.0f), c.x);
    };
    std::stable_sort(out.begin(), out.end(), [&](const GameObject* a, const GameObject* b) { return key(a) < key(b); });
    return out;
}

GameObject* UiNavigation::Focus(const Ui& ui, const Scene& scene) {
    if (!Enabled()) return nullptr;
    if (Reachable(ui, scene, focus_.Get())) return focus_.Get();
    focus_.Reset();
    if (defaultFocus)
        if (GameObject* d = defaultFocus(); Reachable(ui, scene, d)) focus_ = d;
    if (!focus_) {
        const std::vector<GameObject*> all = Candidates(ui, scene);
        if (!all.empty()) focus_ = all.front();
    }
    return focus_.Get();
}

GameObject* UiNavigation::Ring(const Ui& ui, const Scene& scene) { return shown_ ? Focus(ui, scene) : nullptr; }

void UiNavigation::DropHidden() {
    const GameObject* o = focus_.Get();
    if (o && (o->IsDestroyed() || !o->ActiveInHierarchy() || !EnabledSelectable(o))) focus_.Reset();
}

// The player sees where the pointer is, so from now on the ring shows and the next arrow moves it.
void UiNavigation::PointerOver(GameObject* widget) {
    if (!EnabledSelectable(widget)) return;
    focus_ = widget;
    shown_ = true;
}

void UiNavigation::Reset() {
    focus_.Reset();
    taken_.clear();
}

// The nearest widget whose centre lies that way, weighing distance across the direction twice as
// much as along it, so the ring keeps to its row or column. A widget level with the focused one (their
// rectangles share some height for Left/Right, some width for Up/Down) goes before any that is not:
// Right from a button goes to the next one of its row, not to a nearer one of the row above.
void UiNavigation::Move(const Ui& ui, const Scene& scene, float dx, float dy) {
    GameObject* from = focus_.Get();
    if (!from) return;
    const Rect& r = ScreenRect(*from);
    const glm::vec2 c = Centre(r);
    const auto level = [&](const Rect& o) {
        return dx != 0 ? o.y < r.y + r.h && r.y < o.y + o.h : o.x < r.x + r.w && r.x < o.x + o.w;
    };
    GameObject* best = nullptr;
    bool bestLevel = false;
    float bestScore = 0;
    for (GameObject* o : Candidates(ui, scene)) {
        if (o == from) continue;
        const Rect& rect = ScreenRect(*o);
        const glm::vec2 v = Centre(rect) - c;
        const float along = v.x * dx + v.y * dy;
        if (along < 1) continue;
        const float score = along + 2 * std::abs(v.x * dy - v.y * dx);
        const bool isLevel = level(rect);
        if (!best || (isLevel && !bestLevel) || (isLevel == bestLevel && score < bestScore)) {
            best = o;
            bestLevel = isLevel;
            bestScore = score;
        }
    }
    if (!best) return;
    focus_ = best;
    ScrollIntoView(*best);
}

void UiNavigation::Press(Ui& ui) {
    GameObject* o = focus_.Get();
    // A greyed-out button holds the ring but takes no press; a slider has nothing to press.
    if (!o || !Ui::IsClickable(o) || o->GetComponent<Slider>()) return;
    if (ui.Focused() && &ui.Focused()->gameObject() == o) return; // already typing into it
    ui.Click(o);
}

bool UiNavigation::Key(Ui& ui, const Scene& scene, const std::string& key, bool down) {
    if (!down) return taken_.erase(key) > 0;
    const NavKey kind = Classify(key);
    if (kind == NavKey::None || !Enabled()) return false;
    ui.Relayout(scene); // an earlier key of the same frame may have opened another page
    GameObject* focus = Focus(ui, scene);
    if (!focus) return false;
    taken_.insert(key);
    const bool firstUse = !shown_;
    shown_ = true;
    if (kind == NavKey::Press) {
        Press(ui);
        return true;
    }
    const bool editing = ui.Focused() != nullptr;
    if (kind == NavKey::Left || kind == NavKey::Right) {
        const int dir = kind == NavKey::Left ? -1 : 1;
        if (editing) return true; // the text field keeps its caret at the end
        if (auto* s = focus->GetComponent<Slider>(); s && Ui::IsClickable(focus)) {
            s->SetValue(s->value + static_cast<float>(dir) * (s->step > 0 ? s->step : 1.0f));
            return true;
        }
        if (auto* d = focus->GetComponent<Dropdown>(); d && Ui::IsClickable(focus)) {
            d->SetValue(d->value + dir);
            return true;
        }
        if (onSideways && onSideways(dir)) return true;
        if (!firstUse) Move(ui, scene, static_cast<float>(dir), 0);
        return true;
    }
    if (editing) ui.Submit(); // moving on ends the typing, as a click elsewhere does
    // The first arrow shows where the ring is before it moves it.
    if (!firstUse) Move(ui, scene, 0, kind == NavKey::Up ? -1.0f : 1.0f);
    return true;
}

} // namespace Platform
