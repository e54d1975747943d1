/*
 * Joins a display mode's numbers into text; a default mode reads 0 x 0 @ 0Hz.
 */
#include "platform/Display.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace Platform {

std::string DisplayMode::ToString() const {
    return std::to_string(width) + " x " + std::to_string(height) + " @ " + std::to_string(refreshRate) + "Hz";
}

} // namespace Platform
