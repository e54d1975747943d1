#include "ui/GameUI.h"

#include "ui/PanelSwitch.h"

namespace Korvane::Velotrix {

using Platform::Button;
using Platform::RawImage;
using Platform::Text;
using namespace PanelSwitch;

// The popup is shown only by a pop-up message, never with the race screen as a whole; the screen's
// own object is shown without its parents.
void GameUI::ActivateAll(int32_t selectedDashboard) {
    Apply(*this, Act::Show, {Kind<Button>(), Kind<RawImage>(), Path("countdownText"), SelfOnly("mainObject")});
    if (Dashboard* dashboard = DashboardAt(selectedDashboard)) dashboard->ActivateAll();
}

void GameUI::DisableAll() {
    Apply(*this, Act::Hide, {Kind<RawImage>(), Kind<Button>(), Kind<Text>(), Path("mainObject")});
    for (Dashboard& dashboard : dashboards) dashboard.DisableAll();
}

} // namespace Korvane::Velotrix
