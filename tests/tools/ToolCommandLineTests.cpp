// The tools' command lines, run as a developer runs them.
#include "../data/DataTestSupport.h"
#include "RunCommand.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Runs a tool of the build with arguments (shell words) in a folder.
int RunTool(const std::string& tool, const std::string& args, std::string* output,
            const fs::path& in = fs::temp_directory_path()) {
    return RunCommand("cd '" + in.string() + "' && '" + VELOTRIX_TOOL_DIR + "/" + tool + "' " + args, output);
}

} // namespace

TEST(ToolCommandLine, EachToolHasItsHelpAndRefusesABadOptionInOneLine) {
    struct Case {
        std::string tool, args;
        int exitCode;
        std::string says;
    };
    const Case cases[] = {
        {"balance", "--help", 0, "Usage: balance"},
        {"balance", "--bogus", 2, "balance: The following argument was not expected: --bogus"},
        {"balance", "content more", 2, "not expected: more"},
        {"balance", "--runs 0", 2, "balance: --runs"},
        {"balance", "--runs", 2, "balance: --runs"},
        {"balance", "--quick --plot plot.png", 2, "excludes"}, // the reduced table has no plot
        {"make_pictures", "--help", 0, "Usage: make_pictures"},
        {"make_pictures", "--bogus", 2, "make_pictures: The following argument was not expected: --bogus"},
        {"make_pictures", "one two", 2, "not expected: two"},
        {"make_pictures", "--icons", 2, "make_pictures: --icons"},
        {"make_pictures", "folder --icons icons", 2, "excludes"},
        {"make_sounds", "-h", 0, "Usage: make_sounds"},
        {"make_sounds", "--bogus", 2, "make_sounds: The following argument was not expected: --bogus"},
        {"velotrix_race_soak", "--race 5", 2, "velotrix_race_soak: The following arguments were not expected"},
        {"velotrix_race_soak", "--help", 0, "--limit-kb"},
    };
    for (const Case& c : cases) {
        const std::string what = c.tool + " " + c.args;
        std::string out;
        EXPECT_EQ(RunTool(c.tool, c.args, &out), c.exitCode) << what << "\n" << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << what << "\n" << out;
        if (c.exitCode == 2) {
            EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << what << "\n" << out;
        }
    }
}

namespace {

// A copy of the shipped content whose garage sells two cars with one stage of each upgrade kind and
// races one opponent: a full table of it is a few dozen races.
fs::path SmallTableContent(const fs::path& folder) {
    fs::copy(VELOTRIX_CONTENT_DIR, folder, fs::copy_options::recursive);
    const fs::path garage = folder / "scenes" / "Garage.json";
    nlohmann::ordered_json scene = nlohmann::ordered_json::parse(DataTest::ReadBytes(garage));
    for (auto& object : scene["objects"])
        for (auto& c : object["components"])
            if (c["type"] == "MenuManager") {
                c["cars"].erase(c["cars"].begin() + 2, c["cars"].end());
                c["opponentCars"].erase(c["opponentCars"].begin() + 1, c["opponentCars"].end());
                for (auto& [kind, stages] : c["upgradeParameters"].items())
                    stages.erase(stages.begin() + 1, stages.end());
            }
    DataTest::WriteBytes(garage, scene.dump(2));
    return folder;
}

} // namespace

// The full table writes its plot only where --plot asks, never into the folder it runs in. Whether the
// small table keeps the balance rules is not asked here (exit 1 says it does not): only the plot.
TEST(ToolCommandLine, BalanceWritesAPlotOnlyWhereAsked) {
    DataTest::TempDir temp;
    const fs::path here = temp.path / "run";
    fs::create_directories(here);
    const std::string content = "'" + SmallTableContent(temp.path / "content").string() + "'";
    std::string out;
    const int plain = RunTool("balance", content + " --runs 1", &out, here);
    ASSERT_TRUE(plain == 0 || plain == 1) << out;
    EXPECT_NE(out.find("Pipit Hatch -> Solenne Saloon"), std::string::npos) << "the table was raced\n" << out;
    EXPECT_TRUE(fs::is_empty(here)) << "a picture was left in the current folder";
    EXPECT_EQ(out.find("Plot of"), std::string::npos) << out;

    const fs::path plot = here / "plots" / "time.png";
    fs::create_directories(plot.parent_path());
    out.clear();
    const int plotted = RunTool("balance", content + " --runs 1 --plot '" + plot.string() + "'", &out, here);
    ASSERT_TRUE(plotted == 0 || plotted == 1) << out;
    EXPECT_NE(out.find("Plot of time against upgrade level: " + plot.string()), std::string::npos) << out;
    const std::string png = DataTest::ReadBytes(plot);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_LT(png.size(), 200u * 1024u) << "the plot is written compressed";
    EXPECT_EQ(out.find('\r'), std::string::npos) << "no progress bar when standard error is no terminal";
}
