// CarRace: the race as a car sees it. The race controller (GameManager) is one; a car holds a handle
// to it, reads the race's state and its dial from it once a physics step, and reports its shifts,
// nitro and popups to it. Lives here so that the car needs nothing of the race, the UI or the garage.
// Includes the engine's object header and the drive model's records. Implemented by the race
// controller; used by VehicleController.
#pragma once
#include "platform/GameObject.h"
#include "vehicle/DriveModel.h"

#include <cstdint>

namespace Platform {
class Camera;
}

namespace Korvane::Velotrix {

class CarRace : public Platform::Component {
public:
    // The race's state that the cars read, as the race controller holds it.
    struct State {
        bool started = false; // the start signal has come
        bool paused = false;
        bool gas = false; // the player holds the gas control
        bool playerPerfectStart = false, playerGoodStart = false, opponentPerfectStart = false;
    };
    // The dial the cars are judged on (the race screen's current dashboard) and which of its needles
    // and labels it shows; dial is null without one.
    struct Dial {
        const CarDial* dial = nullptr;
        bool tachometerNeedle = false, speedometerNeedle = false, nitroNeedle = false, gearText = false;
    };
    // What a car reports, each firing the race's hook of that name.
    enum class Report { GearUp, GearDown, PerfectShift, StartUsingNitro, EndUsingNitro };

    virtual State RaceState() const = 0;
    virtual Dial CurrentDial() const = 0;
    // The camera the race is drawn from, or null.
    virtual const Platform::Camera* RaceCamera() const = 0;
    // A perfect shift also counts on the race.
    virtual void Reported(Report report) = 0;
    // The player's engaged gear (index) on the dashboard's gear label, if it has one.
    virtual void ShowGear(int32_t gear) = 0;
    // Shows text on the race screen's popup; its hide is a routine of owner, so the owner's next stop
    // of its routines drops a pending hide.
    virtual void PopUp(Platform::Component& owner, const char* text) = 0;
};

} // namespace Korvane::Velotrix
