#include "ui/Dashboard.h"

#include "ui/PanelSwitch.h"

namespace Korvane::Velotrix {

using Platform::Button;
using Platform::RawImage;
using Platform::Text;
using namespace PanelSwitch;

void Dashboard::ActivateAll() {
    Apply(*this, Act::Show, {Path("mainObject"), Kind<Button>(), Kind<Text>(), Kind<RawImage>()});
}

void Dashboard::DisableAll() {
    Apply(*this, Act::Hide, {Path("mainObject"), Kind<RawImage>(), Kind<Button>(), Kind<Text>()});
}

} // namespace Korvane::Velotrix
