// UiNavigation: the focus ring of keyboard and pad. Arrow keys, the D-pad and the left stick move it
// between the widgets a pointer could reach, by where they lie on screen; Return and pad A press the
// widget under it; Left/Right change a focused slider or drop-down. Owns only the focused widget.
// Includes the widget model. Held by Ui; the engine hands it every key before the bindings see it,
// the pointer moves it (Ui::PointerMove), the backend draws the ring, and the game says when it is on
// (not while a race is driven), where it starts on a page and what Left/Right mean on a whole page.
#pragma once
#include "platform/Widgets.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace Platform {

class Scene;
class Ui;

class UiNavigation {
public:
    // Whether a menu is up, so keys navigate; false: every key goes to the bindings and no ring is
    // drawn (a race being driven). Empty: always a menu.
    std::function<bool()> menuShown;
    // The open page's main button, where the ring starts; null (or empty) falls back to the first
    // widget in reading order.
    std::function<GameObject*()> defaultFocus;
    // Left (-1) or Right (+1) for the whole page (browsing cars); true when the page took it, so the
    // ring does not move.
    std::function<bool(int direction)> onSideways;

    // Engine: a key or pad button changed. True when navigation took it: it is then no action, and
    // neither is its release.
    bool Key(Ui& ui, const Scene& scene, const std::string& key, bool down);
    // The widget with the ring, checked against the scene as laid out: a widget hidden or covered since
    // gives way to the page's main button. Null while off or with nothing to focus.
    GameObject* Focus(const Ui& ui, const Scene& scene);
    // The widget to draw the ring around: the focus once a navigation key has been used or the
    // pointer has been over a widget (before that the first arrow only shows the ring); else null.
    GameObject* Ring(const Ui& ui, const Scene& scene);
    // Engine, every frame: a ring on a widget hidden since gives way, so a page opened later starts on
    // its main button even when nothing was drawn in between (headless).
    void DropHidden();
    // The pointer is over a widget (or pressed it): the ring follows, so mouse and keys agree.
    void PointerOver(GameObject* widget);
    // Forgets the ring and the keys taken (scene change).
    void Reset();
    bool Enabled() const { return !menuShown || menuShown(); }

    // The widgets the ring can reach, in reading order (top to bottom, then left to right): every
    // selectable widget that is shown, greyed-out ones too, and not covered by another at its centre.
    static std::vector<GameObject*> Candidates(const Ui& ui, const Scene& scene);

private:
    void Move(const Ui& ui, const Scene& scene, float dx, float dy);
    void Press(Ui& ui);
    Ref<GameObject> focus_;
    std::set<std::string> taken_; // keys whose press navigation took
    bool shown_ = false;          // a navigation key was used or the pointer was over a widget
};

} // namespace Platform
