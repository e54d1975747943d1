// The log: its levels, the rotated log files of window runs (three runs kept, rotation under a
// lock) and the last line a fatal signal leaves.
#include "../data/DataTestSupport.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Platform::Log;
using Platform::LogLevel;

namespace {
// The process id keeps test processes running side by side apart, and clearing the folder first
// means a second call with the same name, as in the crash test's loop, starts without the earlier
// log.
fs::path TempFolder(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("velotrix-log-" + std::to_string(::getpid())) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Restores the level (and closes any log file) after a test.
struct LevelGuard {
    // Read when the guard is constructed, so the guard has to be declared before the test's first
    // SetLevel.
    LogLevel saved = Log::Level();
    ~LevelGuard() {
        Log::SetLevel(saved);
        Log::CloseFile();
    }
};
} // namespace

TEST(Log, EachLevelShowsItselfAndTheLevelsAboveIt) {
    LevelGuard guard;
    // The comparisons below rely on the enum rising from Error to Debug: at Warning, "odd" must
    // show while "news" and "detail" must not.
    for (LogLevel level : {LogLevel::Error, LogLevel::Warning, LogLevel::Info, LogLevel::Debug}) {
        Log::SetLevel(level);
        Platform::LogCapture log;
        Log::Error("bad");
        Log::Warning("odd");
        Log::Line("news");
        Log::Debug("detail");
        EXPECT_TRUE(log.Contains("error: bad"));
        EXPECT_EQ(log.Contains("warning: odd"), level >= LogLevel::Warning);
        EXPECT_EQ(log.Contains("news"), level >= LogLevel::Info);
        EXPECT_EQ(log.Contains("debug: detail"), level == LogLevel::Debug);
    }
    EXPECT_EQ(Log::ParseLevel("warn"), LogLevel::Warning);
    EXPECT_EQ(Log::ParseLevel("debug"), LogLevel::Debug);
    // Only the exact short lower-case names parse: "warning" is refused although "warn" is
    // accepted, and so are capitals, an empty string and a number.
    for (const char* bad : {"warning", "INFO", "", "3"}) EXPECT_FALSE(Log::ParseLevel(bad).has_value()) << bad;
}

TEST(Log, RotationKeepsTheLastThreeRuns) {
    LevelGuard guard;
    // TempFolder creates "rotate" but not "state", so opening the log must create the missing
    // folder itself.
    const fs::path dir = TempFolder("rotate") / "state";
    // Four runs for three kept files: run 4 ends in the plain name, run 3 in .1, run 2 in .2, and
    // run 1 is dropped instead of moving to .3.
    for (int run = 1; run <= 4; ++run) {
        ASSERT_TRUE(Log::OpenRotatedFile(dir, "velotrix.log"));
        Log::Line("run " + std::to_string(run));
        Log::CloseFile();
    }
    EXPECT_NE(DataTest::ReadBytes(dir / "velotrix.log").find("run 4"), std::string::npos);
    EXPECT_NE(DataTest::ReadBytes(dir / "velotrix.log.1").find("run 3"), std::string::npos);
    EXPECT_NE(DataTest::ReadBytes(dir / "velotrix.log.2").find("run 2"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "velotrix.log.3"));
}

// Three runs starting at once each end with a log of their own: none is overwritten or lost.
TEST(Log, RunsStartingTogetherEachKeepTheirLog) {
    const fs::path dir = TempFolder("together");
    std::vector<pid_t> children;
    for (int i = 0; i < 3; ++i) {
        // The folder is made before forking, so the children share it; a child calling TempFolder
        // would get a path with its own process id.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child leaves through _exit, so it neither goes on to the remaining tests nor runs
        // the exit handlers inherited from the parent; its exit code carries the result of
        // opening.
        if (pid == 0) {
            const bool ok = Log::OpenRotatedFile(dir, "velotrix.log");
            // This sink discards what it is given, yet the parent looks for the child's line in
            // the files, so writing to the file must not depend on the sink.
            Log::SetSink([](LogLevel, const std::string&) {});
            Log::Line("child " + std::to_string(i));
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Which child ends up in which file depends on timing, so the three files are searched as one
    // text.
    std::string all;
    for (const char* name : {"velotrix.log", "velotrix.log.1", "velotrix.log.2"})
        all += DataTest::ReadBytes(dir / name);
    for (int i = 0; i < 3; ++i) EXPECT_NE(all.find("child " + std::to_string(i)), std::string::npos) << all;
}

TEST(LogDeathTest, AFatalSignalLeavesOneLastLineWithABacktrace) {
    for (int sig : {SIGSEGV, SIGABRT}) {
        const fs::path file = TempFolder("crash") / "velotrix.log";
        // The block runs in a child process whose error output must match "fatal signal"; the
        // parent survives and reads the file the child left.
        EXPECT_DEATH(
            {
                Log::OpenFile(file);
                Log::InstallCrashHandler();
                Log::Line("playing");
                std::raise(sig);
            },
            "fatal signal");
        const std::string log = DataTest::ReadBytes(file);
        const std::string name = sig == SIGSEGV ? "SIGSEGV" : "SIGABRT";
        // Starting at size - 2 skips the newline that ends the log: in "a\nb\n" the search starts
        // at index 2, finds the newline at 1, and the last line is "b\n".
        const size_t last = log.rfind('\n', log.size() - 2);
        const std::string lastLine = log.substr(last + 1);
        EXPECT_NE(lastLine.find("fatal signal " + name), std::string::npos) << log;
        EXPECT_NE(lastLine.find("backtrace: "), std::string::npos) << log;
        // An ordinary line written just before the signal must also have reached the file.
        EXPECT_NE(log.find("playing"), std::string::npos) << log;
    }
}
