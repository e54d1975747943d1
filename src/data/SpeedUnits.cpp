/*
 * Keeps the unit choice as an engine preference and formats km/h speeds in either unit. The
 * formatting functions take the unit as an argument, so they work without an engine.
 */
#include "data/SpeedUnits.h"

#include "platform/Engine.h"
#include "platform/Preferences.h"

#include <cmath>
#include <cstdio>

namespace Korvane::Velotrix::SpeedUnits {

bool Mph() {
    Platform::Engine* engine = Platform::Engine::TryGet();
    return engine && engine->prefs().GetInt(kPreferenceKey) == 1;
}

void SetMph(bool mph) {
    if (Platform::Engine* engine = Platform::Engine::TryGet()) engine->prefs().SetInt(kPreferenceKey, mph ? 1 : 0);
}

int32_t Whole(float kmh, bool mph) {
    const double value = mph ? static_cast<double>(kmh) * static_cast<double>(kMphPerKmh) : static_cast<double>(kmh);
    // Halves round away from zero; 187 km/h x 0.621 = 116.127 gives 116.
    return static_cast<int32_t>(std::lround(value));
}

std::string Text(float kmh, bool mph) { return std::to_string(Whole(kmh, mph)) + " " + Name(mph); }

std::string Tenths(float kmh, bool mph) {
    const double value = mph ? static_cast<double>(kmh) * static_cast<double>(kMphPerKmh) : static_cast<double>(kmh);
    char text[32];
    // Rounding first settles ties: 0.25 becomes round(2.5) / 10 = 0.3, where "%.1f" alone may
    // print 0.2.
    std::snprintf(text, sizeof text, "%.1f %s", std::round(value * 10.0) / 10.0, Name(mph));
    return text;
}

const char* Name(bool mph) { return mph ? "mph" : "km/h"; }

} // namespace Korvane::Velotrix::SpeedUnits
