/*
 * Drives rows of lamps from the race's state by recolouring their mesh renderers. Awake records
 * each lamp's authored colours, which Show later treats as the lit state, so it must run before
 * Update overwrites them. Update turns the race state into one amber row or the green row, and
 * rewrites the lamps only when that choice changes.
 */
#include "race/StartLights.h"

#include "platform/Engine.h"
#include "race/GameManager.h"
#include "vehicle/VehicleController.h"

#include <cmath>
#include <cstdint>

namespace Korvane::Velotrix {

void StartLights::Fields(Platform::FieldVisitor& v) {
    Platform::Field(v, "ambers", ambers);
    Platform::Field(v, "green", green);
    Platform::Field(v, "darkness", darkness);
}

namespace {
std::vector<Platform::MeshRenderer*> LampsOf(const Platform::GameObject* row) {
    std::vector<Platform::MeshRenderer*> out;
    if (!row) return out;
    for (const auto& c : row->Components())
        if (auto* mr = dynamic_cast<Platform::MeshRenderer*>(c.get())) out.push_back(mr);
    return out;
}
} // namespace

void StartLights::Awake() {
    auto take = [](const Platform::GameObject* row) {
        std::vector<Lamp> lamps;
        for (Platform::MeshRenderer* mr : LampsOf(row)) lamps.push_back({mr, mr->color, mr->emission});
        return lamps;
    };
    amberLamps_.clear();
    for (const auto& row : ambers) amberLamps_.push_back(take(row.Get()));
    greenLamps_ = take(green.Get());
}

int StartLights::AmberFor(float remaining, int rows) {
    // The countdown's numbers round half away from zero; "GO!" comes below one half.
    const auto shown = static_cast<int>(std::lround(remaining));
    if (shown > rows) return -1;
    // With three rows, 2.6 seconds rounds to 3 and gives row 0; 0.4 rounds to 0, is raised to 1
    // and keeps row 2 lit.
    return rows - std::max(shown, 1);
}

void StartLights::Show(std::vector<Lamp>& row, bool lit) const {
    for (Lamp& lamp : row) {
        if (!lamp.renderer) continue;
        Platform::Color c = lamp.color;
        if (!lit) c = {c.r * darkness, c.g * darkness, c.b * darkness, c.a};
        lamp.renderer->color = c;
        lamp.renderer->emission = lit ? lamp.emission : Platform::Color{0, 0, 0, 1};
    }
}

void StartLights::Update() {
    // The search repeats on each update until a GameManager is found.
    if (!race_) race_ = Platform::Engine::Get().FindComponent<GameManager>();
    const GameManager* race = race_.Get();
    int amber = -1;
    bool greenLit = false;
    if (race && race->gameStarted) {
        greenLit = true;
    } else if (race && race->playerController) { // the cars are on the grid: the countdown runs
        const float remaining = float(int32_t(race->countdownValue)) - race->currentTimerValue;
        amber = AmberFor(remaining, int(amberLamps_.size()));
    }
    // shownAmber_ starts at -2, which AmberFor does not return for a row count, so the first
    // update writes the lamps even when no race is found.
    if (amber == shownAmber_ && greenLit == shownGreen_) return;
    for (size_t i = 0; i < amberLamps_.size(); ++i) Show(amberLamps_[i], int(i) == amber);
    Show(greenLamps_, greenLit);
    shownAmber_ = amber;
    shownGreen_ = greenLit;
}

} // namespace Korvane::Velotrix
