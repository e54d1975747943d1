// SpawnPoint lives with EventsManager: both are small markers of the race scene.
#pragma once
#include "race/EventsManager.h"
