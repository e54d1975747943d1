// The app shell: frame rate, advertisements and the camera height lock (outside the game namespace).
// RegisterShellTypes makes its components (and the rig's VirtualCamera) known to content and adds
// the range check of MinMaxSliderAttribute to the content check.
// Called once from the game's type registration.
#pragma once

void RegisterShellTypes();
