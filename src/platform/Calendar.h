// Calendar: today's date on the player's clock, for what the game dates (personal bests). The one
// place besides the log and screenshots where the wall clock is read; the game's time never is.
#pragma once
#include <string>

namespace Platform::Calendar {

// "YYYY-MM-DD" in local time.
std::string Today();

} // namespace Platform::Calendar
