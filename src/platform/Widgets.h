// The user-interface model: widgets are components on the objects of a UI tree under a Canvas.
// Layout is a rectangle per object (anchors, pivot, anchored position, size) in canvas units,
// with (0,0) at the top-left and y growing downwards; the Canvas scales it to the window.
// The backend draws these and the Ui system (Ui.h) delivers pointer and key events to them.
#pragma once
#include "platform/GameObject.h"

#include <functional>
#include <string>
#include <vector>

namespace Platform {

// A picture (PNG in content): used by images (as a sprite) and raw images (as a texture).
class Picture final : public AssetBase {
public:
    std::string file; // path of the PNG inside the content folder
    int width = 0, height = 0;
};

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool Contains(float px, float py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// An event with listeners, called in the order added.
// Listeners are added at run time; a copy of a widget (Instantiate) starts with none.
template <class... Args> class UiEvent {
public:
    using Listener = std::function<void(Args...)>;
    UiEvent() = default;
    UiEvent(const UiEvent&) {}
    UiEvent& operator=(const UiEvent&) { return *this; }
    void AddListener(Listener l) { listeners_.push_back(std::move(l)); }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t ListenerCount() const { return listeners_.size(); }
    void Invoke(Args... args) const {
        auto copy = listeners_; // a listener may add or remove listeners
        for (auto& l : copy) l(args...);
    }

private:
    std::vector<Listener> listeners_;
};

class RectTransform final : public Component {
    VELOTRIX_COMPONENT(RectTransform)
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};
    void Fields(FieldVisitor& v) override;

    // Written by layout: the rectangle in window pixels, and in canvas units.
    Rect screenRect;
    Rect canvasRect;
    // Written by layout: inside a scroll view the object is only visible (and hit) within
    // screenClip (window pixels), the intersection of the enclosing scroll views' rectangles.
    bool clipped = false;
    Rect screenClip;
};

class Canvas final : public Component {
    VELOTRIX_COMPONENT(Canvas)
public:
    glm::vec2 referenceResolution{1280.0f, 720.0f};
    int32_t sortOrder = 0; // higher draws on top and sees pointer events first
    void Fields(FieldVisitor& v) override;
    float scale = 1; // written by layout: window pixels per canvas unit
};

class Graphic : public Component {
public:
    Color color;
    bool raycastTarget = true;
};

enum class ImageType : int32_t { Simple = 0, Sliced = 1, Filled = 2 };
enum class FillMethod : int32_t { Horizontal = 0, Vertical = 1, Radial360 = 2 };
template <> struct EnumNames<ImageType> { static inline const EnumInfo info{{"Simple", "Sliced", "Filled"}}; };
template <> struct EnumNames<FillMethod> {
    static inline const EnumInfo info{{"Horizontal", "Vertical", "Radial360"}};
};

class Image final : public Graphic {
    VELOTRIX_COMPONENT(Image)
public:
    AssetRef<Picture> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;
    bool preserveAspect = false;
    void Fields(FieldVisitor& v) override;
};

class RawImage final : public Graphic {
    VELOTRIX_COMPONENT(RawImage)
public:
    AssetRef<Picture> texture;
    void Fields(FieldVisitor& v) override;
};

enum class TextAnchor : int32_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
template <> struct EnumNames<TextAnchor> {
    static inline const EnumInfo info{{"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                       "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"}};
};

// What a label is drawn on, so it reads over any picture: a thin outline around every letter, or a
// backdrop (a box under its lines), in backingColor.
enum class TextBacking : int32_t { None = 0, Outline = 1, Backdrop = 2 };
template <> struct EnumNames<TextBacking> { static inline const EnumInfo info{{"None", "Outline", "Backdrop"}}; };

// A text label. Colour tags ("<color=red>", "<color=#00FF21FF>") colour parts of the text.
class Text final : public Graphic {
    VELOTRIX_COMPONENT(Text)
public:
    Text() { raycastTarget = false; }
    std::string text;
    int32_t fontSize = 24;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = false;
    TextBacking backing = TextBacking::None;
    Color backingColor{0, 0, 0, 0.85f};
    void Fields(FieldVisitor& v) override;

    struct Run {
        std::string text;
        Color color;
    };
    // Splits text into coloured runs, taking colour tags out; unknown tags are kept as text.
    static std::vector<Run> ParseColorTags(const std::string& text, const Color& base);
    // The text without its colour tags.
    static std::string StripTags(const std::string& text);
    // Tag colours drawn in other colours (an accessible palette): each pair is (as tagged, as drawn).
    // The texts keep their tags; only the runs ParseColorTags hands out change. Empty: none (default).
    static void SetTagColourSwaps(std::vector<std::pair<Color, Color>> swaps);
    static bool TagColoursSwapped();
};

enum class Transition : int32_t { None = 0, ColorTint = 1, SpriteSwap = 2, Animation = 3 };
template <> struct EnumNames<Transition> {
    static inline const EnumInfo info{{"None", "ColorTint", "SpriteSwap", "Animation"}};
};

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    void Fields(FieldVisitor& v);
};

struct SpriteState {
    AssetRef<Picture> highlightedSprite, pressedSprite, selectedSprite, disabledSprite;
    void Fields(FieldVisitor& v);
};

// Base of the widgets that take pointer events.
class Selectable : public Component {
public:
    bool interactable = true;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    SpriteState spriteState;
    void SelectableFields(FieldVisitor& v);

    // Pointer state, kept by the Ui system (for drawing the state colours).
    bool hovered = false;
    bool pressed = false;
    // The image on the same object: the picture the button shows and tints.
    Image* TargetGraphic() const { return gameObject().GetComponent<Image>(); }
};

class Button final : public Selectable {
    VELOTRIX_COMPONENT(Button)
public:
    UiEvent<> onClick;
    UiEvent<> onPointerDown;
    UiEvent<> onPointerUp;
    void Fields(FieldVisitor& v) override { SelectableFields(v); }
};

class InputField final : public Selectable {
    VELOTRIX_COMPONENT(InputField)
public:
    std::string text;
    int32_t characterLimit = 0; // 0: no limit
    Ref<Text> textComponent;
    Ref<Text> placeholder;
    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;
    void Fields(FieldVisitor& v) override;

    // Replaces the text (cut to the limit, in whole characters), shows it, raises onValueChanged.
    void SetText(const std::string& value);
    // True when value is within the character limit (whole characters; no limit: always).
    bool Fits(const std::string& value) const;

    // Editing state, kept by the Ui system (and drawn by the backend).
    bool focused = false;
    bool allSelected = false; // Ctrl+A: typing replaces the whole text, Backspace clears it
    float flash = 0;          // 1 just after typing past the limit was refused, fading to 0
};

class Dropdown final : public Selectable {
    VELOTRIX_COMPONENT(Dropdown)
public:
    std::vector<std::string> options;
    int32_t value = 0;
    Ref<Text> captionText;
    UiEvent<int> onValueChanged;
    void Fields(FieldVisitor& v) override;
    // Selects option i (clamped), shows it in the caption, raises onValueChanged when it changed.
    void SetValue(int i);
    bool expanded = false;
};

// A value from minValue to maxValue shown by the fill amount of an image and, when given, a label
// ("80 %": the value and valueSuffix). Left/Right on the focus ring step it; a press sets it where the
// pointer is along its width.
class Slider final : public Selectable {
    VELOTRIX_COMPONENT(Slider)
public:
    float minValue = 0;
    float maxValue = 100;
    float value = 100;
    float step = 5; // one key press; values are whole steps from minValue
    Ref<Image> fill;
    Ref<Text> valueText;
    std::string valueSuffix = " %";
    UiEvent<float> onValueChanged;
    void Fields(FieldVisitor& v) override;
    // Sets the value (clamped, rounded to a step), shows it, raises onValueChanged when it changed.
    void SetValue(float v);
    // Shows the value without raising onValueChanged (the game writing a stored setting back).
    void ShowValue(float v);
};

class ScrollRect final : public Component {
    VELOTRIX_COMPONENT(ScrollRect)
public:
    Ref<RectTransform> content;
    bool horizontal = false;
    bool vertical = true;
    float scrollSensitivity = 40;
    void Fields(FieldVisitor& v) override;
    // Scrolls the content by canvas units (positive: towards the end), kept within the content's size
    // minus the view's size, as measured by the last layout.
    void ScrollBy(float amount);
    // How far the content is scrolled, in canvas units (0: at the start); layout moves the content
    // up and left by this much.
    glm::vec2 scrollPosition{0.0f};
};

// Places the active children of its object in a row, a column or a grid (scroll view contents).
enum class LayoutKind : int32_t { Vertical = 0, Horizontal = 1, Grid = 2 };
template <> struct EnumNames<LayoutKind> { static inline const EnumInfo info{{"Vertical", "Horizontal", "Grid"}}; };

class LayoutGroup final : public Component {
    VELOTRIX_COMPONENT(LayoutGroup)
public:
    LayoutKind kind = LayoutKind::Vertical;
    float spacing = 8;
    float padding = 8;
    glm::vec2 cellSize{100.0f, 40.0f};
    bool fitContent = true; // grows the object's size to hold every child
    void Fields(FieldVisitor& v) override;
};

} // namespace Platform
