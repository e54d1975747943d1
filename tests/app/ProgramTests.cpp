// The program's command line as a player meets it: one plain line and exit code 2 for a bad option
// or value, --version and --help, the log levels and the log files.
#include "../data/DataTestSupport.h"
#include "RunCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// The null audio driver lets the program run on machines without a sound device. VELOTRIX_BINARY
// is joined to its neighbours as adjacent string literals, so the build must define it as a quoted
// string.
int RunVelotrix(const std::string& args, std::string* output) {
    return RunCommand(std::string("ALSOFT_DRIVERS=null " VELOTRIX_BINARY " ") + args, output);
}

// The process id in the path keeps test processes running at the same time apart. Whatever an
// earlier call left under the same name is deleted first, so a test can rely on finding the folder
// empty.
fs::path TempFolder(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("velotrix-program-" + std::to_string(::getpid())) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

} // namespace

TEST(Program, BadCommandLinesGetOneLineAndTheirExitCode) {
    struct Case {
        std::string args;
        int code;
        std::string line; // the whole output, when it is a usage error; else a part of it
    };
    // Also marks the usage errors: a case whose line ends with this text is compared in full, the
    // others by search.
    const std::string hint = " (see velotrix --help)\n";
    // The last two cases carry no hint. The display mode there is spelled with a letter O in place
    // of the final zero, and the missing content folder expects code 1 instead of 2.
    const Case cases[] = {
        {"--frames -3", 2, "velotrix: --frames -3: expected a whole number, 0 or more" + hint},
        {"--frames 1.5", 2, "velotrix: --frames 1.5: expected a whole number, 0 or more" + hint},
        {"--seed x", 2, "velotrix: --seed x: expected a whole number, 0 or more" + hint},
        {"--bogus", 2, "velotrix: unknown option or argument --bogus" + hint},
        {"--headless --frames", 2, "velotrix: --frames: 1 required N missing" + hint},
        {"--log-level loud", 2, "velotrix: --log-level loud: expected error, warn, info or debug" + hint},
        {"--verbose --quiet", 2, "velotrix: --log-level, --verbose and --quiet: give one of them" + hint},
        {"--headless --script /no/such/script.txt", 2,
         "velotrix: --script: File does not exist: /no/such/script.txt" + hint},
        {"--headless --frames 1 --display-modes 1280x72O@60", 2, "--display-modes: "},
        {"--headless --frames 1 --content /no/such/folder", 1, "--content /no/such/folder: no such folder"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(RunVelotrix(c.args, &out), c.code) << c.args << ": " << out;
        // Full equality also proves that nothing else was printed, which a search for the message
        // would miss.
        if (c.line.ends_with(hint)) {
            EXPECT_EQ(out, c.line) << c.args;
        } else {
            EXPECT_NE(out.find(c.line), std::string::npos) << c.args << ": " << out;
        }
    }
}

TEST(Program, VersionAndHelpExitZeroAndNameTheExitCodes) {
    std::string out;
    EXPECT_EQ(RunVelotrix("--version", &out), 0);
    // The whole output must match, final newline included. The commit part is optional, so both
    // "velotrix 1.2.3" and "velotrix 1.2.3 (commit 3fa9c1-dirty)" pass.
    EXPECT_TRUE(std::regex_match(out, std::regex(R"(velotrix \d+\.\d+\.\d+( \(commit [0-9a-f]+(-dirty)?\))?\n)")))
        << out;
    // Text left from the version run must not be able to satisfy the searches below.
    out.clear();
    EXPECT_EQ(RunVelotrix("--help", &out), 0);
    // The parts are matched literally, down to the two spaces after each exit code, so realigning
    // the help text means changing them here too.
    for (const char* part : {"--log-level LEVEL", "--log-file FILE", "Exit codes:", "0  done",
                             "1  a content, file or display problem", "2  a usage error", "velotrix.log"})
        EXPECT_NE(out.find(part), std::string::npos) << part << "\n" << out;
}

// The levels decide what reaches standard error; a headless run writes a log file only when asked,
// and that file has a time stamp on every line.
TEST(Program, LogLevelsAndTheHeadlessLogFile) {
    const fs::path dir = TempFolder("log");
    // Pointing XDG_STATE_HOME into the test's folder means a log written to the user's state
    // folder would appear there, where the test can look for it, and not in the real home.
    const std::string run = "XDG_STATE_HOME=" + (dir / "state").string() +
                            " " VELOTRIX_BINARY " --headless --frames 1 --data-dir " + (dir / "data").string();
    struct Case {
        std::string options;
        bool showsInfo;
    };
    // The empty options stand for the default level, which must show info lines just as
    // --log-level info does.
    for (const Case& c : {Case{"", true}, Case{"--log-level info", true}, Case{"--verbose", true},
                          Case{"--quiet", false}, Case{"--log-level error", false}}) {
        std::string out;
        ASSERT_EQ(RunCommand(run + " " + c.options, &out), 0) << out;
        // Compares presence with expectation, so a quiet run that still prints the info line fails
        // as surely as a normal run that lacks it.
        EXPECT_EQ(out.find("content folder: ") != std::string::npos, c.showsInfo) << c.options << ": " << out;
    }
    // Checked once after all five runs, so a log written at any of the levels is caught.
    EXPECT_FALSE(fs::exists(dir / "state")) << "a headless run wrote a log file without --log-file";

    std::string out;
    const fs::path file = dir / "run.log";
    ASSERT_EQ(RunCommand(run + " --log-file " + file.string(), &out), 0) << out;
    const std::string log = DataTest::ReadBytes(file);
    EXPECT_NE(log.find("content folder: "), std::string::npos) << log;
    std::istringstream lines(log);
    // Needs milliseconds, a space and at least one more character, so a blank line or a
    // continuation line without its own stamp fails.
    const std::regex stamped(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} .+)");
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) EXPECT_TRUE(std::regex_match(line, stamped)) << line;
    // An empty file would pass the loop without a single check; the minimum count rules that out.
    EXPECT_GE(count, 3);

    out.clear();
    // The parent folders do not exist. The run must still exit with 0 and only report that the log
    // cannot be written.
    EXPECT_EQ(RunCommand(run + " --log-file " + (dir / "no" / "such" / "run.log").string(), &out), 0);
    EXPECT_NE(out.find("run.log: cannot write it"), std::string::npos) << out;
}
