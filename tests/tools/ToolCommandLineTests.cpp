// The tools' command lines, run as a developer runs them.
#include "../data/DataTestSupport.h"
#include "RunCommand.h"

#include <gtest/gtest.h>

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

// The full table writes its plot only where --plot asks, never into the folder it runs in.
TEST(ToolCommandLine, BalanceWritesAPlotOnlyWhereAsked) {
    DataTest::TempDir here;
    const std::string content = std::string("'") + VELOTRIX_CONTENT_DIR + "'";
    std::string out;
    ASSERT_EQ(RunTool("balance", content + " --runs 1", &out, here.path), 0) << out;
    EXPECT_TRUE(fs::is_empty(here.path)) << "a picture was left in the current folder";
    EXPECT_EQ(out.find("Plot of"), std::string::npos) << out;

    const fs::path plot = here.path / "plots" / "time.png";
    fs::create_directories(plot.parent_path());
    out.clear();
    ASSERT_EQ(RunTool("balance", content + " --runs 1 --plot '" + plot.string() + "'", &out, here.path), 0) << out;
    EXPECT_NE(out.find("Plot of time against upgrade level: " + plot.string()), std::string::npos) << out;
    const std::string png = DataTest::ReadBytes(plot);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_LT(png.size(), 200u * 1024u) << "the plot is written compressed";
    EXPECT_EQ(out.find('\r'), std::string::npos) << "no progress bar when standard error is no terminal";
}
