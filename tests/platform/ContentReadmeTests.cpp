// The complete example of content/README.md stays true: its files, put into a copy of the shipped
// content, pass the content check and are in the canonical layout.
#include "platform/Content.h"
#include "platform/ContentFormat.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace Korvane::Velotrix {
void RegisterGameTypes();
}

namespace fs = std::filesystem;

namespace {

// The example's files: a caption line naming one or more `folder/Name.json` files, then as many
// json blocks, in order.
std::vector<std::pair<std::string, std::string>> ExampleFiles(const std::string& readme) {
    std::vector<std::pair<std::string, std::string>> files;
    // If the heading is gone, find gives npos and substr throws, so the test fails instead of
    // passing with no files.
    std::istringstream in(readme.substr(readme.find("## A complete example")));
    std::vector<std::string> names;
    const std::regex file("`((templates|scenes)/[^`]+\\.json)`");
    for (std::string line; std::getline(in, line);) {
        // Stops at the next heading of the same level. A "### " line does not match, since its
        // third character is not a blank.
        if (line.rfind("## ", 0) == 0 && line != "## A complete example") break;
        if (line == "```json") {
            std::string text;
            // Each line gets its newline back, so the text ends in one, as the canonical layout
            // requires.
            for (std::string body; std::getline(in, body) && body != "```";) text += body + "\n";
            // A block with no name waiting is not one of the example's files.
            if (names.empty()) continue;
            files.emplace_back(names.front(), text);
            names.erase(names.begin());
            continue;
        }
        // Names queue up until blocks use them: a caption with two names gives the first to the
        // next block and the second to the one after.
        for (std::sregex_iterator it(line.begin(), line.end(), file), end; it != end; ++it) names.push_back((*it)[1]);
    }
    return files;
}

TEST(ContentReadme, TheCompleteExamplePassesTheCheckAndIsInTheLayout) {
    // The game's component types have to be registered before the check reads content that uses
    // them.
    Korvane::Velotrix::RegisterGameTypes();
    std::ifstream in(fs::path(VELOTRIX_CONTENT_DIR) / "README.md");
    std::stringstream readme;
    readme << in.rdbuf();
    const auto files = ExampleFiles(readme.str());
    ASSERT_EQ(files.size(), 5u) << "the example's captions and blocks no longer pair up";

    const fs::path dir = fs::temp_directory_path() / ("velotrix-readme-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::copy(VELOTRIX_CONTENT_DIR, dir, fs::copy_options::recursive);
    for (const auto& [name, text] : files) {
        std::ofstream(dir / name) << text;
        std::string formatted, why;
        ASSERT_TRUE(Platform::FormatContentText(text, &formatted, &why)) << name << ": " << why;
        EXPECT_EQ(formatted, text) << name << " is not in the canonical layout";
    }
    // Replaces the shipped list, so the example's race is the one scene listed.
    std::ofstream(dir / "scenes.json") << "{\"scenes\": [\"Race Example\"]}\n";
    Platform::LogCapture log;
    std::vector<std::string> problems;
    // Runs after the loop because the files refer to one another and must be in place together.
    for (const auto& e : Platform::CheckContent(dir)) problems.push_back(e.ToString());
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    fs::remove_all(dir);
}

} // namespace
