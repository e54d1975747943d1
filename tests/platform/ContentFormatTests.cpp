// The canonical content layout: what --format-content writes and --check-content-format checks.
#include "platform/ContentFormat.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace Platform;
namespace fs = std::filesystem;

namespace {

// A failed format is recorded without ending the test, and the caller then compares whatever text
// came back.
std::string Format(const std::string& text) {
    std::string out, why;
    EXPECT_TRUE(FormatContentText(text, &out, &why)) << why;
    return out;
}

// The whole file as text; one that cannot be opened reads as an empty string.
std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ContentFormat, ShortListsAndSmallRecordsGoOnOneLineLongerOnesOneMemberALine) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The limit is 100 characters a line. The "Ground" record would take 129 on one line, so it is
    // split by member, while its components line takes 82 and stays whole. Each result ends with
    // one newline, and blanks around the input disappear.
    const Case cases[] = {
        {R"({"scenes": ["Garage", "Race City"]})", "{\"scenes\": [\"Garage\", \"Race City\"]}\n"},
        {"{\n \"position\": [\n  0,\n  0.01,\n  4\n ]\n}", "{\"position\": [0, 0.01, 4]}\n"},
        // Numbers keep the way they are written (1.0 stays a decimal), strings their escapes' meaning.
        {R"({"a": 1.0, "b": 1, "c": -0.25, "d": 1e-05, "e": "say \"hi\"", "f": null, "g": [], "h": {}})",
         "{\"a\": 1.0, \"b\": 1, \"c\": -0.25, \"d\": 1e-05, \"e\": \"say \\\"hi\\\"\", \"f\": null, \"g\": [], \"h\": {}}\n"},
        // Too long for one line: one member a line, each member as short as it fits.
        {R"({"name": "Ground", "position": [0, -0.01, 150], "components": [{"type": "MeshRenderer", "mesh": "Plane", "size": [400, 1, 500]}]})",
         "{\n"
         "  \"name\": \"Ground\",\n"
         "  \"position\": [0, -0.01, 150],\n"
         "  \"components\": [{\"type\": \"MeshRenderer\", \"mesh\": \"Plane\", \"size\": [400, 1, 500]}]\n"
         "}\n"},
        // Members stay in their written order, not sorted.
        {R"({"z": 1, "a": 2})", "{\"z\": 1, \"a\": 2}\n"},
        {"  [1,2,3]  ", "[1, 2, 3]\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Format(c.in), c.out) << c.in;
}

TEST(ContentFormat, EveryLineFitsUnlessASingleValueIsLongerAndTheLayoutIsStable) {
    // Longer than the limit by itself, so the record has to be split and the line with this name
    // is the one exception below.
    std::string longName(120, 'x');
    const std::string text =
        R"({"objects": [{"name": ")" + longName +
        R"(", "children": [{"name": "a", "position": [1, 2, 3]}, {"name": "b", "position": [4, 5, 6], "scale": [2, 2, 2], "rotation": [0, 90, 0]}]}]})";
    const std::string once = Format(text);
    EXPECT_EQ(Format(once), once); // formatting is idempotent
    // ordered_json compares members in order as well, so a layout that kept the values but moved a
    // member would fail.
    EXPECT_EQ(nlohmann::ordered_json::parse(once), nlohmann::ordered_json::parse(text));
    std::istringstream lines(once);
    for (std::string line; std::getline(lines, line);)
        if (line.find(longName) == std::string::npos) {
            EXPECT_LE(line.size(), 100u) << line;
        }
}

TEST(ContentFormat, TheShippedAndTestContentKeepTheirValues) {
    for (const fs::path& dir : {fs::path(VELOTRIX_CONTENT_DIR), fs::path(VELOTRIX_TEST_DIR)}) {
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            if (entry.path().extension() != ".json") continue;
            const std::string text = Read(entry.path());
            // With exceptions turned off, a syntax error gives a discarded value that can be
            // tested for.
            const auto before = nlohmann::ordered_json::parse(text, nullptr, false);
            if (before.is_discarded()) continue; // the broken fixtures
            std::string out, why;
            ASSERT_TRUE(FormatContentText(text, &out, &why)) << entry.path() << ": " << why;
            // nlohmann treats 1 and 1.0 as equal, so the written form of numbers is held by the
            // table in the first test, not by this comparison.
            EXPECT_EQ(nlohmann::ordered_json::parse(out), before) << entry.path();
        }
    }
}

TEST(ContentFormat, TheFolderCheckListsFilesAndTheRewriteLeavesBrokenFilesAlone) {
    // The process id keeps test runs side by side out of each other's folder, and remove_all
    // clears what an aborted run with the same id left behind.
    const fs::path dir = fs::temp_directory_path() / ("velotrix-format-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // folder is read.
    std::ofstream(dir / "scenes.json") << "{\"scenes\": [\"Track\"]}\n"; // already canonical
    std::ofstream(dir / "scenes" / "Track.json") << "{\"objects\": [\n]}";
    std::ofstream(dir / "scenes" / "Broken.json") << "{\"objects\": [";
    std::ofstream(dir / "notes.txt") << "not content";

    // False reports what would change without writing; true below also writes it. Both list the
    // same path, relative to the folder. The text file appears in neither list.
    ContentFormatResult check = FormatContentFolder(dir, false);
    EXPECT_EQ(check.changed, std::vector<std::string>{"scenes/Track.json"});
    ASSERT_EQ(check.problems.size(), 1u);
    // rfind from position 0 tests for a prefix: the path comes first, then the parser's reason.
    EXPECT_EQ(check.problems[0].rfind("scenes/Broken.json: ", 0), 0u) << check.problems[0];
    EXPECT_EQ(Read(dir / "scenes" / "Track.json"), "{\"objects\": [\n]}"); // the check writes nothing

    ContentFormatResult rewrite = FormatContentFolder(dir, true);
    EXPECT_EQ(rewrite.changed, std::vector<std::string>{"scenes/Track.json"});
    EXPECT_EQ(Read(dir / "scenes" / "Track.json"), "{\"objects\": []}\n");
    EXPECT_EQ(Read(dir / "scenes" / "Broken.json"), "{\"objects\": [");
    // After the rewrite nothing is left to change. The broken file counts as a problem, not as a
    // change.
    EXPECT_TRUE(FormatContentFolder(dir, false).changed.empty());

    // A folder that does not exist is reported as one problem rather than thrown.
    EXPECT_EQ(FormatContentFolder(dir / "absent", false).problems.size(), 1u);
    fs::remove_all(dir);
}

} // namespace
