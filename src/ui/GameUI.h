// GameUI: the race screen (heads-up display) record: mini-map, countdown, popup, pause button and the
// dashboards a car can select. A plain record filled in the UI template, held by the UI root.
// Includes the engine's widget header and Dashboard.h. Read and written by the race controller and
// the cars (popup, current dashboard).
#pragma once
#include "platform/Widgets.h"
#include "ui/Dashboard.h"

#include <vector>

namespace Korvane::Velotrix {

struct GameUI {
    Platform::Ref<Platform::GameObject> mainObject;
    Platform::Ref<Platform::RawImage> roadPlaceholder;
    Platform::Ref<Platform::RawImage> playerCarPlaceholder;
    Platform::Ref<Platform::RawImage> opponentCarPlaceholder;
    Platform::Ref<Platform::Text> countdownText; // the one widget the race loop requires
    Platform::Ref<Platform::Text> gamePopUp;     // short in-race messages
    Platform::Ref<Platform::Button> pauseButton;
    std::vector<Dashboard> dashboards = DefaultDashboards();

    void Fields(Platform::FieldVisitor& v) {
        Platform::Field(v, "mainObject", mainObject);
        Platform::Field(v, "roadPlaceholder", roadPlaceholder);
        Platform::Field(v, "playerCarPlaceholder", playerCarPlaceholder);
        Platform::Field(v, "opponentCarPlaceholder", opponentCarPlaceholder);
        Platform::Field(v, "countdownText", countdownText);
        Platform::Field(v, "gamePopUp", gamePopUp);
        Platform::Field(v, "pauseButton", pauseButton);
        Platform::Field(v, "dashboards", dashboards);
    }

    // The dashboard at index, or nullptr when the index lies outside the list.
    Dashboard* DashboardAt(int32_t index) {
        if (index < 0 || static_cast<size_t>(index) >= dashboards.size()) return nullptr;
        return &dashboards[static_cast<size_t>(index)];
    }

    // Show the race screen with dashboard number selectedDashboard, or hide it all (page switching).
    void ActivateAll(int32_t selectedDashboard);
    void DisableAll();

    static std::vector<Dashboard> DefaultDashboards() {
        Dashboard first;
        first.name = "Dashboard 1";
        return {first};
    }
};

} // namespace Korvane::Velotrix
