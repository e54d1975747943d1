// Registers the game's input actions with their default keys, and the component and record types
// that content files may name.
// Engine types (widgets, audio, meshes) register themselves in the type registry's constructor.
#include "ContentRules.h"
#include "data/GameActions.h"
#include "data/GameAssets.h"
#include "platform/Resources.h"
#include "race/EventsManager.h"
#include "shell/MinMaxSliderAttribute.h"
#include "shell/ShellRegistration.h"
#include "ui/Dashboard.h"
#include "ui/UIManager.h"
#include "vehicle/VehicleTypes.h"

namespace Korvane::Velotrix {

void RegisterGarageTypes();

void RegisterGameTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    GameAction::Register();
    RegisterDataTypes();
    RegisterUiTypes();
    RegisterVehicleTypes();
    RegisterRaceTypes();
    RegisterGarageTypes();
    ::RegisterShellTypes();
    RegisterContentRules();
    // Authored angle pairs of a dashboard, each picked within -180..180 (checked with the content).
    for (const char* field :
         {"perfectStartRange", "perfectShiftRange", "tachometerLimits", "speedometerLimits", "nitrometerLimits"})
        RangeAnnotations::Attach<Dashboard>(field, MinMaxSliderAttribute(-180, 180));
    // A level's score band, picked within 0..10000.
    RangeAnnotations::Attach<GameHelper::LevelParameters>("limits", MinMaxSliderAttribute(0, 10000));
}

} // namespace Korvane::Velotrix
