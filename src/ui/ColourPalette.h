// ColourPalette: the colour-blind palette setting. When on, the colours that carry meaning are drawn in
// colours apart for the three common kinds of colour blindness (after Okabe and Ito): the tachometer
// faces show their "_cb" pictures, and the red and green of the requirement and reward texts are drawn
// as vermillion and bluish green. The texts themselves never change: the swap happens when drawing.
// Owns nothing; reads and writes one stored preference. Called by the UI root at its set-up and by the
// settings page's toggle.
#pragma once

namespace Korvane::Velotrix {

class UIManager;

class ColourPalette {
public:
    // The stored choice: on only for the value 1; anything else (absent, hand-edited) is off.
    static bool Stored();
    // Draws the UI root's dials and every label in the palette (on) or the usual colours (off), and
    // shows the choice on the settings page's toggle.
    static void Apply(UIManager& ui, bool on);
    // The settings page's toggle: stores the other choice and applies it at once.
    static void Toggle(UIManager& ui);
};

} // namespace Korvane::Velotrix
