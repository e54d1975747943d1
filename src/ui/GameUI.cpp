#include "ui/GameUI.h"

#include "ui/PanelWalk.h"

namespace Korvane::Velotrix {

using Platform::Button;
using Platform::RawImage;
using Platform::Text;
using namespace PanelWalk;

// The popup is shown only by a pop-up message, never with the race screen as a whole.
void GameUI::ActivateAll(int32_t selectedDashboard) {
    ShowKinds<Button, RawImage>(*this);
    Show(countdownText);
    ShowSelf(mainObject);
    if (Dashboard* dashboard = DashboardAt(selectedDashboard)) dashboard->ActivateAll();
}

void GameUI::DisableAll() {
    HideKinds<RawImage, Button, Text>(*this);
    Hide(mainObject);
    for (Dashboard& dashboard : dashboards) dashboard.DisableAll();
}

} // namespace Korvane::Velotrix
