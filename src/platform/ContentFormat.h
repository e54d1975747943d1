// The canonical layout of content files: two-space indents, members in their written order, and any
// list or object that fits on one line (100 columns, with its indent, key and comma) written on one
// line, so short number lists read "position": [0, 0.01, 4] and a small component reads
// {"type": "Light", "intensity": 1}; anything longer has one member a line. Values, the way each number
// is written and the order of members are kept.
// Includes nothing of the game; called by the program's --format-content and --check-content-format.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace Platform {

// The canonical text of a JSON document (ending in a newline); false with why when it is not JSON.
bool FormatContentText(const std::string& text, std::string* out, std::string* why);

struct ContentFormatResult {
    std::vector<std::string> changed;  // files (relative to the folder) not in the layout
    std::vector<std::string> problems; // "file: reason" for files that could not be read or written
};

// Every .json file below dir, in name order. With rewrite, files not in the layout are rewritten
// (atomically); without, they are only listed.
ContentFormatResult FormatContentFolder(const std::filesystem::path& dir, bool rewrite);

} // namespace Platform
