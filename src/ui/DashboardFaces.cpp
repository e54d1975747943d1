// DashboardFaces: the dials' pictures and the speedometer's caption for the palette and the units.
#include "ui/DashboardFaces.h"

#include "data/SpeedUnits.h"
#include "platform/Engine.h"
#include "platform/Resources.h"
#include "ui/UIManager.h"

#include <filesystem>
#include <string>

namespace Korvane::Velotrix::DashboardFaces {

void Swap(Platform::Image& face, std::string_view suffix, bool on) {
    // The other picture's name is derived from the current sprite's file, so a face without a
    // sprite is left alone.
    if (!face.sprite) return;
    std::string name = std::filesystem::path(face.sprite->file).stem().string();
    // The name must be longer than the suffix, so stripping can't leave it empty.
    const bool isVariant =
        name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    // Makes repeated calls harmless: a suffix is not added twice.
    if (isVariant == on) return;
    // With "_mph", "dial" becomes "dial_mph" when on, and "dial_mph" becomes "dial" when off.
    name = on ? name + std::string(suffix) : name.substr(0, name.size() - suffix.size());
    if (auto picture = Platform::Engine::Get().resources().LoadPicture(name)) face.sprite = picture;
}

void ApplyUnits(UIManager& ui, bool mph) {
    for (Dashboard& d : ui.inGameUI.gameUI.dashboards) {
        // The dial is reached as the needle's parent, so a dashboard without that needle is
        // skipped.
        Platform::GameObject* dial = d.speedometerArrow ? d.speedometerArrow->gameObject().Parent() : nullptr;
        if (!dial) continue;
        if (auto* face = dial->GetComponent<Platform::Image>()) Swap(*face, "_mph", mph);
        if (Platform::GameObject* caption = dial->Find("Caption"))
            if (auto* text = caption->GetComponent<Platform::Text>()) text->text = SpeedUnits::Name(mph);
    }
}

} // namespace Korvane::Velotrix::DashboardFaces
