// The Ui system: lays out every canvas of the scene for the window size, finds the widget under a
// pointer, and delivers pointer, click and text events to buttons, text fields, drop-downs and
// scroll views. A click is a press and a release on the same interactable widget.
// Owned by the Engine; the backend feeds it events through the input queue and reads the layout.
#pragma once
#include "platform/Signal.h"
#include "platform/UiNavigation.h"
#include "platform/Widgets.h"

#include <functional>
#include <string>
#include <vector>

namespace Platform {

class Scene;

class Ui {
public:
    // Lays out every canvas of the scene for a window of width × height pixels.
    void Layout(const Scene& scene, int width, int height);
    // Lays out again for the window size of the last layout (after pages were shown or hidden).
    void Relayout(const Scene& scene) { Layout(scene, static_cast<int>(width_), static_cast<int>(height_)); }
    // The canvases of the scene, lowest sort order first (the drawing order).
    static std::vector<Canvas*> Canvases(const Scene& scene);
    // The widget (Selectable or ScrollRect object) under a window point; nullptr if none.
    GameObject* HitTest(const Scene& scene, float x, float y) const;
    // Finds a UI object by path from a canvas root ("Main Menu/Start"), or from the scene root
    // when the path starts with the canvas's own name.
    static GameObject* FindByPath(const Scene& scene, const std::string& path);

    // Where the pointer is, in window pixels (a press on a slider sets the value there).
    void PointerAt(float x, float y) {
        pointerX_ = x;
        pointerY_ = y;
        pointerKnown_ = true;
    }
    void PointerDown(GameObject* target);
    void PointerUp(GameObject* target);
    void PointerMove(GameObject* target);
    void Click(GameObject* target); // press and release on the target
    // Wheel over target: amount in wheel steps, positive towards the end of the content.
    void Scroll(GameObject* target, float amount);
    // Typed text for the field being edited; what would run past its limit, and characters no
    // installed font can draw, are refused and the field flashes.
    void TextInput(const std::string& text);
    // TypeInto as a player types: into a text field only the characters a font can draw go, and
    // the field flashes when some were refused.
    bool Type(GameObject* target, const std::string& text);
    // Whether some installed font draws a character; a text field takes no character it cannot show.
    // The program sets it from the fonts it draws with (headless runs ask the same fonts); unset,
    // every character is taken.
    std::function<bool(char32_t)> glyphAvailable;
    // Replaces the text of a text field, as typing into it and confirming does; on a drop-down,
    // selects the option with that text (or that index). False if target takes no text.
    static bool TypeInto(GameObject* target, const std::string& text);
    void Backspace();
    void Submit(); // Enter: ends editing of the focused field
    // A key change, before the game sees it: the field being edited takes Backspace, Return and
    // Ctrl+A (select all). True when the field took it. Ctrl is followed whether a field edits or not.
    bool FieldKey(const std::string& key, bool down);
    // Once a frame, before input: a field no longer shown (its page was hidden) ends its editing, so
    // it lets go of the keyboard; a refusal's flash fades over realSeconds.
    void Tick(float realSeconds);
    // Forgets pointer and focus state (scene change).
    void Reset();
    // The window lost the focus: a held widget is released without a click, a held Ctrl is let go.
    void CancelPointer() {
        ReleasePressed();
        ctrlHeld_ = 0;
    }
    // The field being edited, while it is shown and takes input; nullptr otherwise.
    InputField* Focused() const;
    static constexpr float kFlashSeconds = 0.3f; // how long a refused character makes the field flash

    static bool IsClickable(const GameObject* o);

    // Raised whenever a usable button takes a press, whatever its own handlers: the one place the
    // game hangs its button click sound on, so no button needs a sound of its own.
    Signal<Button&> onButtonPressed;

    // The focus ring of keyboard and pad.
    UiNavigation navigation;

private:
    void EndEdit(); // the focused field loses focus and raises onEndEdit
    // text without control characters and characters no font draws; *refused when some were dropped.
    std::string Typeable(const std::string& text, bool* refused) const;
    void Flash(InputField* f);
    void ReleasePressed();         // the pressed widget is released (pointer up, no click)
    float width_ = 0, height_ = 0; // window size of the last layout, pixels
    float pointerX_ = 0, pointerY_ = 0;
    bool pointerKnown_ = false; // false for a scripted press on a widget: a slider keeps its value
    Ref<GameObject> pressed_;
    Ref<GameObject> hovered_;
    Ref<InputField> focused_;
    Ref<InputField> flashing_;
    int ctrlHeld_ = 0; // bit 0 left, bit 1 right
};

} // namespace Platform
