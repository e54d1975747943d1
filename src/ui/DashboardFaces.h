// DashboardFaces: which picture each dashboard dial shows for the player's settings. A face has its
// variants beside it by name: "<face>_cb" for a tachometer in the colour-blind palette, "<face>_mph"
// for a speedometer marked in mph (its needle still turns by the speed in km/h, so the marks sit where
// their speeds in km/h would), whose caption then reads "mph". Owns nothing. Called by the palette and
// the units settings.
#pragma once
#include "platform/Widgets.h"

#include <string_view>

namespace Korvane::Velotrix {

class UIManager;

namespace DashboardFaces {

// Shows the face's variant with that suffix (on) or its plain picture (off); a missing variant keeps
// the face as it is.
void Swap(Platform::Image& face, std::string_view suffix, bool on);
// Marks every speedometer of the UI root's dashboards in mph (on) or km/h.
void ApplyUnits(UIManager& ui, bool mph);

} // namespace DashboardFaces
} // namespace Korvane::Velotrix
