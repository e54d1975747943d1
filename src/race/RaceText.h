// RaceText: the two number formats of the race screen and the results.
// Standard library only. Used by the race controller and its tests.
#pragma once
#include <string>

namespace Korvane::Velotrix::RaceText {

// Format "00": rounded to a whole number (halves away from zero), at least two digits ("05", "-03").
std::string TwoDigits(float value);
// General format "G" of a 32-bit float: at most seven significant digits, trailing zeros dropped
// (12.3456789 -> "12.34568", 3 -> "3"); exponent form only for very large or small values ("1E+07").
std::string General(float value);

} // namespace Korvane::Velotrix::RaceText
