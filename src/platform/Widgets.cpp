/*
 * Names the widgets' fields for a FieldVisitor, splits label text into coloured runs, and holds
 * the value setters of text fields, drop-downs, sliders and scroll views. Tag parsing keeps a
 * stack of open colours and passes each new one through a process-wide swap table before text is
 * stored under it. The text field, drop-down and slider setters share one order: bring the input
 * into range, store it, update the linked label or image, then raise onValueChanged if the stored
 * value differs. Handlers therefore see a widget that is already up to date, and a handler that
 * sets the same value again raises nothing.
 */
#include "platform/Widgets.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string_view>

namespace Platform {

// Only the placement inputs are visited. The rectangles and clip that other code reads from a
// RectTransform (canvasRect, screenRect, screenClip) are not among them.
void RectTransform::Fields(FieldVisitor& v) {
    Field(v, "anchorMin", anchorMin);
    Field(v, "anchorMax", anchorMax);
    Field(v, "pivot", pivot);
    Field(v, "anchoredPosition", anchoredPosition);
    Field(v, "sizeDelta", sizeDelta);
}

void Canvas::Fields(FieldVisitor& v) {
    Field(v, "referenceResolution", referenceResolution);
    Field(v, "sortOrder", sortOrder);
}

void Image::Fields(FieldVisitor& v) {
    Field(v, "color", color);
    Field(v, "raycastTarget", raycastTarget);
    Field(v, "sprite", sprite);
    Field(v, "type", type);
    Field(v, "fillMethod", fillMethod);
    Field(v, "fillAmount", fillAmount);
    Field(v, "preserveAspect", preserveAspect);
}

void RawImage::Fields(FieldVisitor& v) {
    Field(v, "color", color);
    Field(v, "raycastTarget", raycastTarget);
    Field(v, "texture", texture);
}

void Text::Fields(FieldVisitor& v) {
    Field(v, "color", color);
    Field(v, "raycastTarget", raycastTarget);
    Field(v, "text", text);
    Field(v, "fontSize", fontSize);
    Field(v, "alignment", alignment);
    Field(v, "bold", bold);
    Field(v, "backing", backing);
    Field(v, "backingColor", backingColor);
}

void ColorBlock::Fields(FieldVisitor& v) {
    Field(v, "normalColor", normalColor);
    Field(v, "highlightedColor", highlightedColor);
    Field(v, "pressedColor", pressedColor);
    Field(v, "selectedColor", selectedColor);
    Field(v, "disabledColor", disabledColor);
}

void SpriteState::Fields(FieldVisitor& v) {
    Field(v, "highlightedSprite", highlightedSprite);
    Field(v, "pressedSprite", pressedSprite);
    Field(v, "selectedSprite", selectedSprite);
    Field(v, "disabledSprite", disabledSprite);
}

// Shared by InputField, Dropdown and Slider, which call it before visiting their own fields, so a
// field added here reaches all three.
void Selectable::SelectableFields(FieldVisitor& v) {
    Field(v, "interactable", interactable);
    Field(v, "transition", transition);
    Field(v, "colors", colors);
    Field(v, "spriteState", spriteState);
}

void InputField::Fields(FieldVisitor& v) {
    SelectableFields(v);
    Field(v, "text", text);
    Field(v, "characterLimit", characterLimit);
    Field(v, "textComponent", textComponent);
    Field(v, "placeholder", placeholder);
}

void Dropdown::Fields(FieldVisitor& v) {
    SelectableFields(v);
    Field(v, "options", options);
    Field(v, "value", value);
    Field(v, "captionText", captionText);
}

void Slider::Fields(FieldVisitor& v) {
    SelectableFields(v);
    Field(v, "minValue", minValue);
    Field(v, "maxValue", maxValue);
    Field(v, "value", value);
    Field(v, "step", step);
    Field(v, "fill", fill);
    Field(v, "valueText", valueText);
    Field(v, "valueSuffix", valueSuffix);
}

// scrollPosition is not visited, so a visitor never sees how far the view is scrolled.
void ScrollRect::Fields(FieldVisitor& v) {
    Field(v, "content", content);
    Field(v, "horizontal", horizontal);
    Field(v, "vertical", vertical);
    Field(v, "scrollSensitivity", scrollSensitivity);
}

void LayoutGroup::Fields(FieldVisitor& v) {
    Field(v, "kind", kind);
    Field(v, "spacing", spacing);
    Field(v, "padding", padding);
    Field(v, "cellSize", cellSize);
    Field(v, "fitContent", fitContent);
}

// --- Colour tags ---

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Returns -1 for anything that is not a hex digit; ParseHexColor turns that into a rejected
// colour.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA".
std::optional<Color> ParseHexColor(std::string_view hex) {
    const size_t n = hex.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
    const bool shortForm = n <= 4;
    const size_t channels = shortForm ? n : n / 2;
    // Alpha starts at 1, so the forms without an alpha digit come out opaque.
    float value[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < channels; ++i) {
        int byte;
        if (shortForm) {
            const int d = HexDigit(hex[i]);
            if (d < 0) return std::nullopt;
            // Repeats the digit, as the short form means: F gives 15 * 17 = 255 and 8 gives 136,
            // the same as 88 in the long form.
            byte = d * 17;
        } else {
            const int hi = HexDigit(hex[2 * i]), lo = HexDigit(hex[2 * i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            byte = hi * 16 + lo;
        }
        value[i] = static_cast<float>(byte) / 255.0f;
    }
    return Color{value[0], value[1], value[2], value[3]};
}

// The colour names labels understand (the usual web colour meanings).
std::optional<Color> NamedColor(const std::string& name) {
    struct Named {
        const char* name;
        unsigned rgb;
    };
    static const Named kNames[] = {
        {"red", 0xFF0000},     {"green", 0x008000},    {"blue", 0x0000FF},      {"white", 0xFFFFFF},
        {"black", 0x000000},   {"yellow", 0xFFFF00},   {"orange", 0xFFA500},    {"grey", 0x808080},
        {"gray", 0x808080},    {"lime", 0x00FF00},     {"cyan", 0x00FFFF},      {"aqua", 0x00FFFF},
        {"magenta", 0xFF00FF}, {"fuchsia", 0xFF00FF},  {"purple", 0x800080},    {"brown", 0xA52A2A},
        {"silver", 0xC0C0C0},  {"maroon", 0x800000},   {"navy", 0x000080},      {"olive", 0x808000},
        {"teal", 0x008080},    {"darkblue", 0x0000A0}, {"lightblue", 0xADD8E6},
    };
    // The comparison is exact and the table is lower case, so the caller has to lower the name
    // first, as ParseColorValue does.
    for (const auto& n : kNames) {
        if (name == n.name) {
            return Color{static_cast<float>((n.rgb >> 16) & 0xFF) / 255.0f,
                         static_cast<float>((n.rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(n.rgb & 0xFF) / 255.0f,
                         1.0f};
        }
    }
    return std::nullopt;
}

// Quotes are dropped only as a pair around the value. The empty check must follow that, since ""
// in quotes becomes empty and front() needs at least one character.
std::optional<Color> ParseColorValue(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.empty()) return std::nullopt;
    if (value.front() == '#') return ParseHexColor(value.substr(1));
    return NamedColor(Lower(value));
}

// One list for the whole process, created at the first call. SetTagColourSwaps replaces it whole,
// and Swapped reads it for each tag parsed.
std::vector<std::pair<Color, Color>>& TagColourSwaps() {
    static std::vector<std::pair<Color, Color>> swaps;
    return swaps;
}

// Rounds to the nearest of 256 levels, so colours are compared as stored bytes and not as floats:
// 0.5 gives 127.5, which rounds to 128.
int Byte(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Alpha takes no part in the match and is kept from the tag. The first matching pair wins and its
// result is not looked up again, so swaps do not chain.
Color Swapped(const Color& c) {
    for (const auto& [from, to] : TagColourSwaps())
        if (Byte(from.r) == Byte(c.r) && Byte(from.g) == Byte(c.g) && Byte(from.b) == Byte(c.b))
            return Color{to.r, to.g, to.b, c.a};
    return c;
}

// Drops empty text and joins neighbours of equal colour, so "a<color=red></color>b" yields the
// single run "ab".
void Append(std::vector<Text::Run>& runs, std::string_view text, const Color& color) {
    if (text.empty()) return;
    if (!runs.empty() && runs.back().color == color) {
        runs.back().text.append(text);
        return;
    }
    runs.push_back({std::string(text), color});
}

} // namespace

void Text::SetTagColourSwaps(std::vector<std::pair<Color, Color>> swaps) { TagColourSwaps() = std::move(swaps); }
bool Text::TagColoursSwapped() { return !TagColourSwaps().empty(); }

// Text between literalStart and i is pending and takes the colour on top of the stack, or base
// when none is open. "Hi <color=red>you</color>!" gives "Hi " in base, "you" in red and "!" in
// base. Tags nest, and one left open colours the text to its end.
std::vector<Text::Run> Text::ParseColorTags(const std::string& text, const Color& base) {
    static constexpr std::string_view kOpen = "<color=";
    static constexpr std::string_view kClose = "</color>";
    std::vector<Run> runs;
    std::vector<Color> stack;
    auto current = [&]() -> const Color& { return stack.empty() ? base : stack.back(); };
    size_t literalStart = 0, i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        const std::string_view rest = std::string_view(text).substr(i);
        size_t tagLength = 0;
        std::optional<Color> opened;
        bool closes = false;
        // A closing tag with nothing open fails this test and the next one, so it stays visible as
        // text.
        if (Lower(rest.substr(0, kClose.size())) == kClose && !stack.empty()) {
            closes = true;
            tagLength = kClose.size();
        } else if (Lower(rest.substr(0, kOpen.size())) == kOpen) {
            const size_t end = rest.find('>');
            const size_t nextOpen = rest.find('<', 1);
            // The '>' must come before the next '<'. In "<color=red <b>" the first '>' belongs to
            // the second tag, so the opening part stays text.
            if (end != std::string_view::npos && (nextOpen == std::string_view::npos || end < nextOpen)) {
                opened = ParseColorValue(rest.substr(kOpen.size(), end - kOpen.size()));
                if (opened) {
                    // end is the index of '>', so the length is one more: 11 for "<color=red>",
                    // where '>' is at 10.
                    tagLength = end + 1;
                    opened = Swapped(*opened);
                }
            }
        }
        if (!closes && !opened) { // not a tag we know: it stays in the text
            // Steps over the '<' alone, leaving literalStart where it was, so a valid tag later in
            // the text is still found.
            ++i;
            continue;
        }
        // The pending text has to go out before the stack changes, because it belongs to the
        // colour that was current until this tag.
        Append(runs, std::string_view(text).substr(literalStart, i - literalStart), current());
        if (closes)
            stack.pop_back();
        else
            stack.push_back(*opened);
        i += tagLength;
        literalStart = i;
    }
    Append(runs, std::string_view(text).substr(literalStart), current());
    return runs;
}

// The base colour does not matter, as only the text of the runs is joined. Tags the parser does
// not accept remain in the result.
std::string Text::StripTags(const std::string& text) {
    std::string out;
    for (const auto& run : ParseColorTags(text, Color{})) out += run.text;
    return out;
}

// --- Text field, drop-down, scroll view ---

namespace {
// UTF-8 bytes after the first of a character have the form 10xxxxxx.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The byte length of the first `limit` characters of UTF-8 text (whole characters only).
size_t PrefixOfCharacters(const std::string& s, size_t limit) {
    // Counts lead bytes and stops at the one that would exceed the limit. For "aéb", four bytes
    // long, a limit of 2 returns 3, so "é" is never cut in half.
    size_t count = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (IsContinuationByte(s[i])) continue;
        if (count == limit) return i;
        ++count;
    }
    return s.size();
}
} // namespace

// Cuts what runs past characterLimit; a limit of 0 or less means none. The label and placeholder
// are refreshed even when the text is unchanged, and the placeholder shows only while the text is
// empty.
void InputField::SetText(const std::string& value) {
    std::string next = value;
    if (characterLimit > 0) next.resize(PrefixOfCharacters(next, static_cast<size_t>(characterLimit)));
    const bool changed = next != text;
    text = std::move(next);
    if (textComponent) textComponent->text = text;
    if (placeholder && placeholder->gameObject().ActiveSelf() != text.empty())
        placeholder->gameObject().SetActive(text.empty());
    if (changed) onValueChanged.Invoke(text);
}

// Tells beforehand whether SetText would keep the value whole: the allowed prefix then spans all
// its bytes.
bool InputField::Fits(const std::string& value) const {
    return characterLimit <= 0 || PrefixOfCharacters(value, static_cast<size_t>(characterLimit)) == value.size();
}

// An index past either end stops there, so stepping right from the last of three options asks for
// 3, gets 2 and raises nothing. With no options the value is 0 and the caption is left alone.
void Dropdown::SetValue(int i) {
    const int last = static_cast<int>(options.size()) - 1;
    const int next = last < 0 ? 0 : std::clamp(i, 0, last);
    const bool changed = next != value;
    value = next;
    if (captionText && last >= 0) captionText->text = options[static_cast<size_t>(value)];
    if (changed) onValueChanged.Invoke(value);
}

// Stores and draws the value without raising onValueChanged; SetValue adds the signal. The limits
// may be given in either order.
void Slider::ShowValue(float v) {
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // NaN and infinities become the lower limit, since clamp alone would let NaN through to the
    // fill and the label.
    v = std::clamp(std::isfinite(v) ? v : lo, lo, hi);
    // Steps count from the lower limit, and the second clamp keeps the upper one reachable. From 0
    // to 10 in steps of 4, 9 snaps to 8, while 10 rounds up to 12 and is cut back to 10.
    if (step > 0) v = std::clamp(lo + std::round((v - lo) / step) * step, lo, hi);
    value = v;
    // A slider whose limits are equal shows full, which also avoids dividing by zero.
    if (fill) fill->fillAmount = hi > lo ? (v - lo) / (hi - lo) : 1.0f;
    if (valueText) valueText->text = std::to_string(static_cast<int>(std::lround(v))) + valueSuffix;
}

// Compares after snapping, so a pointer moving within one step raises nothing.
void Slider::SetValue(float v) {
    const float before = value;
    ShowValue(v);
    if (value != before) onValueChanged.Invoke(value);
}

// Moves by amount, positive towards the end, between 0 and the content's excess over the view.
// Content 500 high in a view of 200 stops at 300, and content that fits stays at 0. Vertical wins
// when both directions are on. The sizes are those already in canvasRect, and only scrollPosition
// is written.
void ScrollRect::ScrollBy(float amount) {
    const RectTransform* view = gameObject().GetComponent<RectTransform>();
    if (!content || !view) return;
    const Rect& c = content->canvasRect;
    const Rect& v = view->canvasRect;
    if (vertical)
        scrollPosition.y = std::clamp(scrollPosition.y + amount, 0.0f, std::max(0.0f, c.h - v.h));
    else if (horizontal)
        scrollPosition.x = std::clamp(scrollPosition.x + amount, 0.0f, std::max(0.0f, c.w - v.w));
}

} // namespace Platform
