// ColourPalette: the stored choice, the label swaps and the dial faces.
#include "ui/ColourPalette.h"

#include "data/PreferenceKeys.h"
#include "platform/Engine.h"
#include "ui/DashboardFaces.h"
#include "ui/UIManager.h"

namespace Korvane::Velotrix {

namespace {
constexpr const char* kSuffix = "_cb";
// The swap table is keyed by these two colours, so they follow the tags' own values: hex 21 is 33,
// which gives 33/255 in the blue channel.
const Platform::Color kTagRed{1, 0, 0, 1};                // "<color=red>": a requirement not met
const Platform::Color kTagGreen{0, 1, 33.0f / 255.0f, 1}; // "<color=#00FF21FF>": met, or won
const Platform::Color kVermillion{0.835f, 0.369f, 0.0f, 1};
const Platform::Color kBluishGreen{0.0f, 0.62f, 0.45f, 1};

} // namespace

bool ColourPalette::Stored() {
    return Platform::Engine::Get().prefs().GetInt(PreferenceKeys::kColourBlindPalette) == 1;
}

// The tag swaps are set on the Text class as a whole, while the dials and the toggle's label are
// reached through ui.
void ColourPalette::Apply(UIManager& ui, bool on) {
    if (on)
        Platform::Text::SetTagColourSwaps({{kTagRed, kVermillion}, {kTagGreen, kBluishGreen}});
    else
        Platform::Text::SetTagColourSwaps({});
    for (Dashboard& d : ui.inGameUI.gameUI.dashboards) {
        // The face is the Image on the arrow's parent object; a dashboard without an arrow, a
        // parent or that Image is skipped.
        Platform::GameObject* dial = d.tachometerArrow ? d.tachometerArrow->gameObject().Parent() : nullptr;
        if (auto* face = dial ? dial->GetComponent<Platform::Image>() : nullptr)
            DashboardFaces::Swap(*face, kSuffix, on);
    }
    if (Platform::Button* toggle = ui.menuUI.settingsMenu.paletteButton.Get())
        if (auto* label = toggle->gameObject().GetComponentInChildren<Platform::Text>(true))
            label->text = on ? "Colour-blind palette: On" : "Colour-blind palette: Off";
}

void ColourPalette::Toggle(UIManager& ui) {
    // The current choice is read back from the preference, not from a cached flag. A stored 5
    // counts as off, so toggling writes 1.
    const bool on = !Stored();
    Platform::Engine::Get().prefs().SetInt(PreferenceKeys::kColourBlindPalette, on ? 1 : 0);
    Apply(ui, on);
}

} // namespace Korvane::Velotrix
