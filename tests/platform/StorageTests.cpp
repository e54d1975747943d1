#include "platform/FileSystem.h"
#include "platform/Log.h"
#include "platform/Preferences.h"

#include <gtest/gtest.h>

#include <climits>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace Platform;

namespace {
struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("velotrix-test-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        fs::permissions(path, fs::perms::owner_all, ec);
        fs::remove_all(path, ec);
    }
};
void WriteRaw(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }
std::string ReadBack(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// While set, every fsync of this program records what it flushed (the file or folder behind the fd).
std::vector<std::string>* g_synced = nullptr;
} // namespace

// Stands in front of the C library's fsync for this test program, so a test can see what was synced.
extern "C" int fsync(int fd) {
    using Fn = int (*)(int);
    static const Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "fsync"));
    if (g_synced) {
        char target[PATH_MAX];
        const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
        g_synced->push_back(n > 0 ? std::string(target, size_t(n)) : "?");
    }
    return real ? real(fd) : 0;
}

TEST(Preferences, SurviveBetweenRuns) {
    TempDir dir;
    {
        Preferences prefs(dir.path / "preferences.json");
        prefs.SetInt("startGameTimer", 3);
        prefs.SetInt("CurrentQualityButton", -1);
    }
    Preferences again(dir.path / "preferences.json");
    EXPECT_EQ(again.GetInt("startGameTimer"), 3);
    EXPECT_EQ(again.GetInt("CurrentQualityButton"), -1);
    EXPECT_FALSE(again.HasKey("missing"));
    EXPECT_EQ(again.GetInt("missing", 7), 7);
}

TEST(Preferences, CorruptFileIsMovedAsideAndDefaultsUsed) {
    TempDir dir;
    const fs::path file = dir.path / "preferences.json";
    WriteRaw(file, "{\"startGameTimer\": 3,");
    LogCapture log;
    Preferences prefs(file);
    EXPECT_FALSE(prefs.HasKey("startGameTimer"));
    // It says that the file does not parse, and where, not that it is something else.
    EXPECT_TRUE(log.Contains(file.string() + ": it does not parse: parse error at line 1, column 22")) << log.Text();
    EXPECT_TRUE(fs::exists(file.string() + ".corrupt-1"));
    prefs.SetInt("startGameTimer", 5); // a fresh file is written; the bad one stays aside
    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(fs::exists(file.string() + ".corrupt-1"));
}

TEST(Preferences, BadValuesAreSkippedOneByOne) {
    TempDir dir;
    const fs::path file = dir.path / "preferences.json";
    WriteRaw(file, R"({"a": 1, "b": "two", "c": 99999999999, "d": 4})");
    LogCapture log;
    Preferences prefs(file);
    EXPECT_EQ(prefs.GetInt("a"), 1);
    EXPECT_EQ(prefs.GetInt("d"), 4);
    EXPECT_FALSE(prefs.HasKey("b"));
    EXPECT_FALSE(prefs.HasKey("c"));
    EXPECT_EQ(log.Count(), 2);
}

TEST(Preferences, ValuesOutsideThe32BitRangeAreIgnoredWhateverTheirSize) {
    TempDir dir;
    const fs::path file = dir.path / "preferences.json";
    WriteRaw(file,
             R"({"max": 2147483647, "min": -2147483648, "u64max": 18446744073709551615,)"
             R"( "u32max": 4294967295, "over": 2147483648, "under": -2147483649, "i64min": -9223372036854775808})");
    LogCapture log;
    Preferences prefs(file);
    EXPECT_EQ(prefs.GetInt("max"), 2147483647);
    EXPECT_EQ(prefs.GetInt("min"), -2147483647 - 1);
    for (const char* key : {"u64max", "u32max", "over", "under", "i64min"}) {
        EXPECT_FALSE(prefs.HasKey(key)) << key << " reads as " << prefs.GetInt(key);
        EXPECT_TRUE(log.Contains("\"" + std::string(key) + "\" is not a 32-bit integer")) << key;
    }
}

TEST(Preferences, ABrokenFileThatCannotBeMovedSaysItWasLeftInPlace) {
    // A name so long that "<name>.corrupt-1" cannot exist: the move fails as in a read-only folder,
    // and does so for every user, root included.
    TempDir dir;
    const fs::path file = dir.path / (std::string(250, 'p') + ".json");
    WriteRaw(file, "[1, 2]");
    LogCapture log;
    Preferences prefs(file);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(log.Contains(file.string() + ": the top level is array, not an object")) << log.Text();
    EXPECT_TRUE(log.Contains("could not be moved and was left in place")) << log.Text();
    EXPECT_FALSE(log.Contains("moved aside to ,")) << log.Text();
    // Left in place means kept: a change this run stays in memory and the screen says so.
    prefs.SetInt("CurrentQualityButton", 2);
    EXPECT_EQ(prefs.GetInt("CurrentQualityButton"), 2);
    EXPECT_EQ(ReadBack(file), "[1, 2]");
    EXPECT_NE(prefs.Problem().find("not being saved"), std::string::npos) << prefs.Problem();
}

TEST(FileSystem, AtomicWriteSyncsTheFileAndThenTheFolderItWasRenamedIn) {
    TempDir dir;
    const fs::path file = dir.path / "GameData.json";
    std::vector<std::string> synced;
    g_synced = &synced;
    const FileResult r = FileSystem::WriteAtomic(file, "contents");
    g_synced = nullptr;
    ASSERT_TRUE(r.ok) << r.error;
    const std::string folder = fs::canonical(dir.path).string();
    EXPECT_EQ(synced, (std::vector<std::string>{folder + "/GameData.json.tmp", folder}));
    EXPECT_TRUE(FileSystem::SyncFolder(dir.path).ok);
    EXPECT_FALSE(FileSystem::SyncFolder(dir.path / "missing").ok);
}

TEST(FileSystem, AtomicWriteReplacesWholeFile) {
    TempDir dir;
    const fs::path file = dir.path / "GameData.json";
    ASSERT_TRUE(FileSystem::WriteAtomic(file, "old").ok);
    ASSERT_TRUE(FileSystem::WriteAtomic(file, "new contents").ok);
    EXPECT_EQ(*FileSystem::ReadWholeFile(file), "new contents");
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
}

TEST(FileSystem, FailedWriteKeepsTheOldFile) {
    // A folder in the way of the temporary file makes the write fail, even for root.
    TempDir dir;
    const fs::path file = dir.path / "GameData.json";
    ASSERT_TRUE(FileSystem::WriteAtomic(file, "old").ok);
    fs::create_directories(file.string() + ".tmp");
    const FileResult r = FileSystem::WriteAtomic(file, "new");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(*FileSystem::ReadWholeFile(file), "old");
}

TEST(FileSystem, InterruptedWriteLeavesTheOldFile) {
    // A crash between writing the temporary file and the rename leaves a stray temporary file and
    // the old file intact; the next write simply replaces both.
    TempDir dir;
    const fs::path file = dir.path / "GameData.json";
    ASSERT_TRUE(FileSystem::WriteAtomic(file, "old").ok);
    WriteRaw(file.string() + ".tmp", "half a fi");
    EXPECT_EQ(*FileSystem::ReadWholeFile(file), "old");
    ASSERT_TRUE(FileSystem::WriteAtomic(file, "new").ok);
    EXPECT_EQ(*FileSystem::ReadWholeFile(file), "new");
}

TEST(FileSystem, WriteIntoAMissingFolderFails) {
    TempDir dir;
    const FileResult r = FileSystem::WriteAtomic(dir.path / "no" / "such" / "file", "x");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
}

TEST(FileSystem, DataFolderPrecedence) {
    TempDir dir;
    ::setenv("VELOTRIX_DATA_DIR", (dir.path / "env").c_str(), 1);
    EXPECT_EQ(FileSystem::ResolveDataFolder((dir.path / "cli").string()), dir.path / "cli");
    EXPECT_EQ(FileSystem::ResolveDataFolder(""), dir.path / "env");
    EXPECT_TRUE(fs::is_directory(dir.path / "env"));
    ::unsetenv("VELOTRIX_DATA_DIR");
}

// An XDG base folder counts only when it is an absolute path; a relative one is ignored.
TEST(FileSystem, RelativeXdgFoldersAreIgnored) {
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", "/home/player", 1);
    struct Case {
        const char* value;
        const char* expected;
    };
    for (const Case& c :
         {Case{"/srv/state", "/srv/state/velotrix"}, Case{"state", "/home/player/.local/state/velotrix"},
          Case{"./state", "/home/player/.local/state/velotrix"}, Case{"", "/home/player/.local/state/velotrix"}}) {
        ::setenv("XDG_STATE_HOME", c.value, 1);
        EXPECT_EQ(FileSystem::XdgFolder("XDG_STATE_HOME", fs::path(".local") / "state"), fs::path(c.expected))
            << c.value;
    }
    ::unsetenv("XDG_STATE_HOME");
    ::setenv("HOME", home.c_str(), 1);
}
