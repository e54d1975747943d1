// StartLights: the start tree beside the grid. Its lamps follow the race's countdown: all dark while
// the opponent is sought and the countdown begins, then the amber rows one after another, each with
// one number of the countdown (the last stays lit through "GO!"), and the green row at the start
// signal. Presentation only: it reads the race controller and writes its lamps' colours.
// Includes the engine's object model; finds the scene's GameManager once. Placed on the start-tree
// template; the engine calls its steps.
#pragma once
#include "platform/GameObject.h"
#include "platform/Render.h"

#include <vector>

namespace Korvane::Velotrix {

class GameManager;

class StartLights final : public Platform::Component {
    VELOTRIX_COMPONENT(StartLights)
public:
    // Authored: the amber rows top to bottom and the green row; every MeshRenderer on a row's
    // object is one lamp, lit as authored (colour and emission) and dark otherwise.
    std::vector<Platform::Ref<Platform::GameObject>> ambers;
    Platform::Ref<Platform::GameObject> green;
    float darkness = 0.18f; // authored: a dark lamp's colour as a share of its lit colour

    void Fields(Platform::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;

    // Which amber row (0 at the top) the countdown lights with remaining seconds to zero, of rows
    // in all; -1 for none. The countdown shows rows, rows - 1, ... 1: row 0 at the first of them,
    // the last row from "1" until the start signal.
    static int AmberFor(float remaining, int rows);

private:
    struct Lamp {
        Platform::MeshRenderer* renderer = nullptr;
        Platform::Color color, emission;
    };
    void Show(std::vector<Lamp>& row, bool lit) const;
    std::vector<std::vector<Lamp>> amberLamps_;
    std::vector<Lamp> greenLamps_;
    Platform::Ref<GameManager> race_;
    int shownAmber_ = -2; // what the lamps show now (-2 before the first frame)
    bool shownGreen_ = false;
};

} // namespace Korvane::Velotrix
