// EventsManager: the race controller's companion on the same object; the controller links it to itself
// at creation. SpawnPoint: a marker whose object's position and forward axis give a lane's start.
// Includes the engine's object model only. Placed in race scenes; read by GameManager.
#pragma once
#include "platform/GameObject.h"

namespace Korvane::Velotrix {

class GameManager;

class EventsManager final : public Platform::Component {
    VELOTRIX_COMPONENT(EventsManager)
public:
    Platform::Ref<GameManager> gameManager;
    void Fields(Platform::FieldVisitor& v) override { Platform::Field(v, "gameManager", gameManager); }
};

class SpawnPoint final : public Platform::Component {
    VELOTRIX_COMPONENT(SpawnPoint)
};

// Registers the race scene's component types with the content loader.
void RegisterRaceTypes();

} // namespace Korvane::Velotrix
