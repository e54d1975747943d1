// SpeedUnits: the units setting (km/h or mph) and speeds written in it. A car's speed value is in
// km/h as the dashboard shows it; mph is km/h x 0.621, rounded. Stored as the preference "SpeedUnits"
// (0 or absent km/h, 1 mph). Used by the slip, the records, the car shop, the dashboard and the
// settings page.
#pragma once
#include <cstdint>
#include <string>

namespace Korvane::Velotrix::SpeedUnits {

inline constexpr const char* kPreferenceKey = "SpeedUnits";
inline constexpr float kMphPerKmh = 0.621f;

// True while the stored setting is mph (reads the engine's preferences; false without an engine).
bool Mph();
void SetMph(bool mph);

// The speed in the chosen units as a whole number: km/h unchanged (rounded), mph = km/h x 0.621 rounded.
int32_t Whole(float kmh, bool mph);
// "187 km/h" or "116 mph", whole numbers; Tenths: "187.3 km/h" / "116.3 mph".
std::string Text(float kmh, bool mph);
std::string Tenths(float kmh, bool mph);
const char* Name(bool mph);

} // namespace Korvane::Velotrix::SpeedUnits
