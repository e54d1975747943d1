// DemoInfo: the first-run overlay of the garage, two information boards for a player without a car.
// Owns nothing; refers to its authored boards and finds the scene's MenuManager at its start step.
// Shown from the start step until 7 s have passed or a page that sets MenuManager::openAnyMenu opens.
#pragma once
#include "platform/GameObject.h"
#include "platform/Routine.h"
#include "platform/Widgets.h"

namespace Korvane::Velotrix {

class MenuManager;

class DemoInfo final : public Platform::Component {
    VELOTRIX_COMPONENT(DemoInfo)
public:
    Platform::Ref<Platform::GameObject> mainCanvas;
    Platform::Ref<Platform::GameObject> firstBoard;
    Platform::Ref<Platform::GameObject> secondBoard;
    Platform::Ref<Platform::Button> resume;
    Platform::Ref<MenuManager> menuManager;
    bool showMenu = false;
    bool canShowMenu = false;

    void Fields(Platform::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    // Bound to resume: the second board replaces the first; the overlay still closes on time.
    void OpenNextBoard();
    // Waits 7 s of game time, then hides the overlay.
    Platform::Routine ShowInfoTimer();

private:
    bool NoCarSelected() const;
};

} // namespace Korvane::Velotrix
