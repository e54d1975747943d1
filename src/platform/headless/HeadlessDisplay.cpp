/*
 * Keeps display and quality settings in memory, with no real screen behind them. ParseModes cuts a
 * comma-separated text into items that pass through Trim, ParseMode and ReadNumber, and replaces
 * the mode list only when all of them parse. Quality levels are clamped to the list of names.
 */
#include "platform/headless/HeadlessDisplay.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace Platform {

HeadlessDisplay::HeadlessDisplay() : modes{{1280, 720, 60}, {1600, 900, 60}, {1920, 1080, 60}} {}

void HeadlessDisplay::SetResolution(int w, int h, ScreenMode m, int hz) {
    requests.push_back({w, h, m, hz});
    // A rate of 0 or less keeps the present one: at 60 Hz, hz 0 is recorded as 0 while current
    // stays at 60.
    current = {w, h, hz > 0 ? hz : current.refreshRate};
    screenMode = m;
}

namespace {

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// A whole positive decimal number, nothing else.
bool ReadNumber(std::string_view s, int* out) {
    // At most six characters, so the value fits an int; a minus sign gets through from_chars and
    // is refused by the check for a positive value.
    if (s.empty() || s.size() > 6) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
    return ec == std::errc() && end == s.data() + s.size() && *out > 0;
}

bool ParseMode(std::string_view item, DisplayMode* mode) {
    const size_t x = item.find('x');
    const size_t at = item.find('@');
    if (x == std::string_view::npos || at == std::string_view::npos || at < x) return false;
    return ReadNumber(item.substr(0, x), &mode->width) && ReadNumber(item.substr(x + 1, at - x - 1), &mode->height) &&
           ReadNumber(item.substr(at + 1), &mode->refreshRate);
}

} // namespace

bool HeadlessDisplay::ParseModes(const std::string& text, std::string* error) {
    std::vector<DisplayMode> parsed;
    std::string_view rest = text;
    for (int index = 1;; ++index) {
        const size_t comma = rest.find(',');
        const std::string_view item = Trim(rest.substr(0, comma));
        DisplayMode mode;
        // An empty item fails too, so an empty text or a trailing comma refuses the whole list.
        if (!ParseMode(item, &mode)) {
            if (error)
                *error = "display mode " + std::to_string(index) + " \"" + std::string(item) +
                         "\" is not WIDTHxHEIGHT@HZ (for example 1280x720@60)";
            return false;
        }
        parsed.push_back(mode);
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    modes = std::move(parsed);
    return true;
}

void HeadlessQuality::SetLevel(int l, bool applyExpensive) {
    const int last = static_cast<int>(names.size()) - 1;
    // Without names last is -1, which clamp cannot take as its upper bound; with six names, level
    // 9 becomes 5.
    level = last < 0 ? 0 : std::clamp(l, 0, last);
    lastApplyExpensive = applyExpensive;
}

} // namespace Platform
