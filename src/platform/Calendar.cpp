/*
 * Formats the wall clock's local date as text, or gives an empty string if the conversion fails.
 */
#include "platform/Calendar.h"

#include <ctime>

namespace Platform::Calendar {

std::string Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[16] = "";
    if (localtime_r(&now, &local)) std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

} // namespace Platform::Calendar
