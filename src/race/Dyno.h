// Dyno: what a car does on the strip, measured by the game itself. A practice run from launch in a
// headless engine of its own, on the shipped content, with a save record the caller gives: the
// perfect driver clicks Practice (after choosing the track) and drives as the balance tool's perfect
// driver does (the rev held in the start window, each shift aimed at the middle of the shift window,
// nitro at the first perfect shift), pressing keys between frames as a player does. The run's input
// journal is kept, so `velotrix --replay` on the same save file and seed drives the same run again.
// Includes the catalogue's records. Needs the game's types registered and no other engine alive.
// Called by the upgrade shop and the tests.
#pragma once
#include "data/GameAssets.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace Korvane::Velotrix::Dyno {

struct Sample {
    float time = 0;  // seconds since the start signal
    float speed = 0; // the car's speed value (km/h)
};

struct Run {
    bool finished = false;
    float time = 0;             // the finish time the results show, seconds
    float trap = 0;             // the slip's trap speed over the run's last 20 m
    std::vector<Sample> speeds; // one a frame from the start signal to the finish
    std::string journal;        // the run's input events, in the --record/--replay format
};

// The seed every prediction runs with (a replay of its journal takes the same).
inline constexpr uint64_t kSeed = 1;

// A practice run on race track track (0: the first race scene) with values as the save record.
// Inside a running game, settings are its stored preferences: the run's engine takes them, so what
// its pages set up at start (the palette, the volumes) stays as the game has it.
Run PracticeRun(const std::filesystem::path& content, const ValuesToSave& values, int32_t track, uint64_t seed = kSeed,
                const std::map<std::string, int>* settings = nullptr);

} // namespace Korvane::Velotrix::Dyno
