// The keys of the engine's stored-preference store (integers by key; an absent key reads 0).
// The full data reset never touches them. Used by the garage, the race set-up and the settings page.
#pragma once

namespace Korvane::Velotrix::PreferenceKeys {

// Countdown length of a race in whole seconds; written at every garage start.
inline constexpr const char* kStartGameTimer = "startGameTimer";
// Opponent-search length in seconds; written at every garage start (the search itself lasts 2 s).
inline constexpr const char* kFindingOpponentsTimer = "findingOpponentsTimer";
// Index of the chosen quality button of the settings page.
inline constexpr const char* kCurrentQualityButton = "CurrentQualityButton";
// Index of the chosen resolution button (desktop only).
inline constexpr const char* kCurrentResolutionButton = "CurrentResolutionButton";
// The size and refresh rate of the chosen resolution entry (desktop only): the index alone names a
// place in a list that differs between window modes and between displays.
inline constexpr const char* kCurrentResolutionWidth = "CurrentResolutionWidth";
inline constexpr const char* kCurrentResolutionHeight = "CurrentResolutionHeight";
inline constexpr const char* kCurrentResolutionRefreshRate = "CurrentResolutionRefreshRate";
// 0 = exclusive full screen, 1 = windowed (desktop only).
inline constexpr const char* kCurrentWindowModeButton = "CurrentWindowModeButton";

} // namespace Korvane::Velotrix::PreferenceKeys
