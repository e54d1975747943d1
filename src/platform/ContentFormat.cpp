/*
 * Puts JSON text into one fixed layout and applies that to a folder of files. The text is parsed
 * into a document that keeps member order; Write then goes down it, taking the flat form from
 * OneLine at each level and breaking a list or object over several lines only when that form is
 * too wide. FormatContentFolder compares the result with the text it read to find files not in the
 * layout. A file that fails is reported and the rest are still handled.
 */
#include "platform/ContentFormat.h"

#include "platform/Content.h"
#include "platform/FileSystem.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace Platform {

namespace {
using json = nlohmann::ordered_json;
constexpr size_t kWidth = 100;

std::string OneLine(const json& j) {
    if (j.is_array()) {
        std::string s = "[";
        for (size_t i = 0; i < j.size(); ++i) s += (i ? ", " : "") + OneLine(j[i]);
        return s + "]";
    }
    if (j.is_object()) {
        std::string s = "{";
        bool first = true;
        for (auto it = j.begin(); it != j.end(); ++it, first = false)
            s += (first ? "" : ", ") + json(it.key()).dump() + ": " + OneLine(it.value());
        return s + "}";
    }
    return j.dump(-1, ' ', false, json::error_handler_t::strict);
}

// Writes j at the given indent; lead is what stands before it on its line ("key": or nothing).
void Write(const json& j, size_t indent, size_t lead, std::string& out) {
    const std::string flat = OneLine(j);
    // Scalars and empty containers have nothing to split, so they go out flat however wide they
    // are.
    const bool container = (j.is_array() || j.is_object()) && !j.empty();
    // The 1 is room for a comma, counted even where none follows. At indent 2 with "position": as
    // lead (12 with its space), a flat list of 85 characters gives 2 + 12 + 85 + 1 = 100 and stays
    // whole; one of 86 is broken up.
    if (!container || indent + lead + flat.size() + 1 <= kWidth) {
        out += flat;
        return;
    }
    const std::string pad(indent + 2, ' ');
    out += j.is_array() ? "[\n" : "{\n";
    size_t i = 0;
    for (auto it = j.begin(); it != j.end(); ++it, ++i) {
        out += pad;
        size_t keyLead = 0;
        if (j.is_object()) {
            const std::string key = json(it.key()).dump() + ": ";
            out += key;
            keyLead = key.size();
        }
        Write(it.value(), indent + 2, keyLead, out);
        out += i + 1 < j.size() ? ",\n" : "\n";
    }
    out += std::string(indent, ' ') + (j.is_array() ? "]" : "}");
}
} // namespace

bool FormatContentText(const std::string& text, std::string* out, std::string* why) {
    // The writer below recurses: nesting beyond the readers' limit is refused before parsing.
    if (NestedTooDeep(text, why)) return false;
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        ParseContentJson(text, why); // names the line and column
        return false;
    }
    // Cleared only once the text has parsed, so a parse failure leaves the caller's string as it
    // was.
    out->clear();
    try {
        Write(doc, 0, 0, *out);
    } catch (const json::exception&) {
        if (why) *why = "holds text that is not valid UTF-8";
        return false;
    }
    *out += "\n";
    return true;
}

ContentFormatResult FormatContentFolder(const std::filesystem::path& dir, bool rewrite) {
    ContentFormatResult result;
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        result.problems.push_back(dir.string() + ": not a folder");
        return result;
    }
    std::vector<std::filesystem::path> files;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
    // Directory iteration has no set order; sorting keeps the reports the same from run to run.
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        const std::string name = path.lexically_relative(dir).generic_string();
        std::string error;
        const auto text = FileSystem::ReadWholeFile(path, &error);
        if (!text) {
            result.problems.push_back(name + ": cannot be read: " + error);
            continue;
        }
        std::string formatted, why;
        if (!FormatContentText(*text, &formatted, &why)) {
            result.problems.push_back(name + ": " + why);
            continue;
        }
        if (formatted == *text) continue;
        // Listed before the write is tried, so a file whose write fails stands in both changed and
        // problems.
        result.changed.push_back(name);
        if (!rewrite) continue;
        if (const FileResult written = FileSystem::WriteAtomic(path, formatted); !written.ok)
            result.problems.push_back(name + ": cannot be written: " + written.error);
    }
    return result;
}

} // namespace Platform
