// SaveNotice: the small line at the top of the screen, in the garage and in a race, that says when the
// player's progress or settings are not being saved, and why (a full disk, a read-only folder, a file
// that could not be read and is kept as it is). Empty while all is saved.
// Includes the engine's widgets. Sits on the "Save Notice" label of the UI template; reads the save
// keeper of the catalogue and the stored preferences each frame.
#pragma once
#include "platform/GameObject.h"

#include <memory>

namespace Korvane::Velotrix {

class GameAssets;

class SaveNotice final : public Platform::Component {
    VELOTRIX_COMPONENT(SaveNotice)
public:
    void Awake() override;
    // Shows the save keeper's line, else the preferences' line, else nothing.
    void Update() override;

private:
    std::shared_ptr<GameAssets> gameAssets_;
};

} // namespace Korvane::Velotrix
