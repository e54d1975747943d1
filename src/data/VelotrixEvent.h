// VelotrixEvent: a parameterless designer hook. Listeners are attached by the author (or a test);
// the game only fires it, and firing calls every listener in the order attached.
// Includes the engine's widget header (its event type). Held by the scene controllers.
#pragma once
#include "platform/Fields.h"
#include "platform/Widgets.h"

namespace Korvane::Velotrix {

class VelotrixEvent : public Platform::UiEvent<> {
public:
    // No serialised fields of its own: content may name the hook, listeners are attached in code.
    void Fields(Platform::FieldVisitor&) {}
};

} // namespace Korvane::Velotrix
