/*
 * Formats floats into fixed stack buffers, rounding whole numbers before printing and spelling out
 * non-finite values by hand.
 */
#include "race/RaceText.h"

#include <cmath>
#include <cstdio>

namespace Korvane::Velotrix::RaceText {

std::string TwoDigits(float value) {
    const double rounded = std::round(static_cast<double>(value)); // halves away from zero
    const long long whole = std::llround(rounded);
    char buffer[32];
    // The sign comes from the rounded number, so -0.4 gives "00", and -3 keeps both digits after
    // its minus.
    if (whole < 0) {
        std::snprintf(buffer, sizeof buffer, "-%02lld", -whole);
    } else {
        std::snprintf(buffer, sizeof buffer, "%02lld", whole);
    }
    return buffer;
}

std::string General(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.7G", static_cast<double>(value));
    return buffer;
}

} // namespace Korvane::Velotrix::RaceText
