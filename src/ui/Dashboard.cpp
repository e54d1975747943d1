#include "ui/Dashboard.h"

#include "ui/PanelWalk.h"

namespace Korvane::Velotrix {

using Platform::Button;
using Platform::RawImage;
using Platform::Text;
using namespace PanelWalk;

void Dashboard::ActivateAll() {
    Show(mainObject);
    ShowKinds<Button, Text, RawImage>(*this);
}

void Dashboard::DisableAll() {
    Hide(mainObject);
    HideKinds<RawImage, Button, Text>(*this);
}

} // namespace Korvane::Velotrix
