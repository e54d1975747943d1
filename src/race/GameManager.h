// GameManager: the race controller of a race scene. Owns the race state that the cars read (started,
// paused, gas held, start judgement), the perfect-shift count and the race's designer hooks.
// Includes the engine layer and the hook type; refers to the cars and the UI root by handle.
// The cars (VehicleController) read its flags, count perfect shifts, fire its hooks and run its
// popup-hiding routine; the race loop itself builds on these fields.
#pragma once
#include "data/VelotrixEvent.h"
#include "platform/GameObject.h"
#include "platform/Render.h"
#include "platform/Routine.h"

#include <cstdint>

namespace Korvane::Velotrix {

class UIManager;
class VehicleController;
struct GameUI;
struct Dashboard;

class GameManager final : public Platform::Component {
    VELOTRIX_COMPONENT(GameManager)
public:
    GameManager();

    Platform::Ref<VehicleController> playerController;
    Platform::Ref<VehicleController> opponentController;
    Platform::Ref<Platform::Camera> mainCamera;       // optional race camera
    Platform::Ref<UIManager> currentUIManager;        // the scene's UI root
    int32_t perfectShifts = 0;                        // the player's perfect shifts in this race
    bool gameStarted = false;                         // from the start signal on
    bool pause = false;
    bool pressGas = false;                            // the player holds the gas control
    bool opponentPressGas = false;                    // authored: the opponent revs during the countdown
    bool playerPerfectStart = false;
    bool opponentPerfectStart = false;
    bool playerGoodStart = false;

    VelotrixEvent raceStartedEvent;
    VelotrixEvent playerFinishedEvent;
    VelotrixEvent opponentFinishedEvent;
    VelotrixEvent victoryEvent;
    VelotrixEvent lossEvent;
    VelotrixEvent gearUpEvent;
    VelotrixEvent gearDownEvent;
    VelotrixEvent startUsingNitroEvent;
    VelotrixEvent endUsingNitroEvent;
    VelotrixEvent perfectShiftEvent;
    VelotrixEvent perfectStartEvent;

    void Fields(Platform::FieldVisitor& v) override;

    // The race screen of the UI root, or nullptr without one.
    GameUI* RaceScreen() const;
    // The dashboard the race screen shows (entry currentDashboard of its list), or nullptr.
    Dashboard* CurrentDashboard() const;

    // Routine: waits 2 s of game time, then hides the race screen's popup (if any). It belongs to the
    // component that starts it, so a car stopping its routines drops a pending hide.
    Platform::Routine DisableGamePopup();
};

} // namespace Korvane::Velotrix
