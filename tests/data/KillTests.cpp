// The game killed (SIGKILL) at random moments of a journey, a few hundred times on one data folder:
// after each kill every save file and every copy reads back as exactly what the game writes, so no
// kill ever leaves a torn file that looks real, and the next run starts from it.
#include "DataTestSupport.h"
#include "data/GameAssets.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

using namespace Korvane::Velotrix;
using namespace DataTest;

extern char** environ;

namespace {

// Starts the game on the journey script with its output thrown away; the child's pid.
pid_t StartJourney(const fs::path& data) {
    const std::string program = VELOTRIX_BINARY;
    const std::string dir = data.string();
    const std::string script = (fs::path(VELOTRIX_TEST_DIR) / "data" / "scripts" / "kill_journey.txt").string();
    const char* argv[] = {program.c_str(), "--headless", "--seed",       "3",    "--data-dir",
                          dir.c_str(),     "--script",   script.c_str(), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, program.c_str(), &quiet, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&quiet);
    return failed ? -1 : pid;
}

// A file the game wrote reads back as a record that writes the very same bytes.
::testing::AssertionResult WrittenByTheGame(const fs::path& file) {
    const std::string text = ReadBytes(file);
    ValuesToSave record;
    std::vector<std::string> replaced;
    std::string error;
    if (!GameAssets::FromJson(text, record, file.string(), &error, &replaced))
        return ::testing::AssertionFailure() << file << " does not parse (" << error << "): " << text;
    if (!replaced.empty() || GameAssets::ToJson(record) != text)
        return ::testing::AssertionFailure() << file << " is not what the game writes: " << text;
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(KillTest, NoKillLeavesATornSaveOrCopy) {
    TempDir dir;
    Platform::LogCapture quiet; // the reader's lines for the checks below
    std::mt19937 random(27);
    std::uniform_int_distribution<int> moment(0, 250); // ms: a journey takes about 200 ms here
    constexpr int kKills = 250;
    int killedMidway = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        const pid_t pid = StartJourney(dir.path);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
        if (::kill(pid, SIGKILL) == 0) ++killedMidway;
        int status = 0;
        ::waitpid(pid, &status, 0);
        for (const auto& entry : fs::directory_iterator(dir.path)) {
            const std::string name = entry.path().filename().string();
            SCOPED_TRACE("after kill " + std::to_string(kill) + ": " + name);
            EXPECT_EQ(name.find(".corrupt-"), std::string::npos) << "the game found a file of its own unreadable";
            const bool temporary = name.size() > 4 && name.substr(name.size() - 4) == ".tmp"; // never read
            if (!temporary && (name == "GameData.json" || name.find(".before-reset-") != std::string::npos ||
                               name.find(".repaired-") != std::string::npos)) {
                EXPECT_TRUE(WrittenByTheGame(entry.path()));
            }
            if (name == "preferences.json") {
                EXPECT_TRUE(nlohmann::json::parse(ReadBytes(entry.path()), nullptr, false).is_object());
            }
        }
        if (HasFailure()) return;
    }
    // Most kills land inside a run, not after it ended.
    EXPECT_GT(killedMidway, kKills / 2);
}
