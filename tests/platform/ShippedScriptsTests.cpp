// The player scripts: every script under tests/scripts plays against the program and content as
// shipped, from launch on a fresh data folder, and every script the README shows is the file it names,
// word for word, so what a reader copies is what CTest runs.
#include "../data/DataTestSupport.h"
#include "RunCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> PlayerScripts() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(VELOTRIX_TEST_DIR) / "scripts"))
        if (entry.path().extension() == ".txt") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class PlayerScript : public ::testing::TestWithParam<std::string> {};

TEST_P(PlayerScript, PlaysFromLaunchOnTheShippedContent) {
    const fs::path data =
        fs::temp_directory_path() / ("velotrix-player-script-" + std::to_string(::getpid()) + "-" + GetParam());
    fs::remove_all(data);
    std::string output;
    const int code = RunCommand(std::string("'") + VELOTRIX_BINARY +
                                    "' --headless --seed 1 --content '" VELOTRIX_CONTENT_DIR "' --data-dir '" +
                                    data.string() + "' --script '" VELOTRIX_TEST_DIR "/scripts/" + GetParam() + "'",
                                &output);
    EXPECT_EQ(code, 0) << output;
    fs::remove_all(data);
}

INSTANTIATE_TEST_SUITE_P(TestsScripts, PlayerScript, ::testing::ValuesIn(PlayerScripts()), [](const auto& scriptInfo) {
    std::string name = scriptInfo.param.substr(0, scriptInfo.param.size() - 4);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

struct ShownScript {
    std::string file; // as the block's first line names it, from the checkout
    std::string text; // the whole block
};

// The fenced blocks of the README's "Scripts" section.
std::vector<ShownScript> ReadmeScripts(const std::string& readme) {
    std::vector<ShownScript> shown;
    const size_t start = readme.find("\n## Scripts\n");
    if (start == std::string::npos) return shown;
    const size_t end = readme.find("\n## ", start + 1);
    std::istringstream in(readme.substr(start, end == std::string::npos ? std::string::npos : end - start));
    std::string line;
    bool inBlock = false;
    while (std::getline(in, line)) {
        if (line.rfind("```", 0) == 0) {
            inBlock = !inBlock;
            if (inBlock) shown.push_back({});
            continue;
        }
        if (!inBlock) continue;
        ShownScript& s = shown.back();
        if (s.text.empty() && line.rfind("# ", 0) == 0) s.file = line.substr(2);
        s.text += line + "\n";
    }
    return shown;
}

} // namespace

TEST(ReadmeScripts, EveryShownScriptIsAFileThatCTestPlays) {
    const std::vector<ShownScript> shown =
        ReadmeScripts(DataTest::ReadBytes(fs::path(VELOTRIX_TEST_DIR) / ".." / "README.md"));
    ASSERT_FALSE(shown.empty()) << "the README's Scripts section shows no script";
    for (const ShownScript& s : shown) {
        SCOPED_TRACE(s.text);
        ASSERT_FALSE(s.file.empty()) << "a shown script starts with a comment naming its file";
        // tests/scripts plays against the shipped program (above); tests/support/scripts belongs to
        // the test build and its sample scene (ScriptRunnerProgram.SampleSceneRunsEndToEnd).
        const bool played =
            s.file.rfind("tests/scripts/", 0) == 0 || s.file == "tests/support/scripts/sample_click.txt";
        EXPECT_TRUE(played) << s.file << " is not among the scripts CTest plays";
        const fs::path file = fs::path(VELOTRIX_TEST_DIR) / ".." / s.file;
        ASSERT_TRUE(fs::exists(file)) << s.file;
        EXPECT_EQ(s.text, "# " + s.file + "\n" + DataTest::ReadBytes(file))
            << "the README shows " << s.file << " otherwise";
    }
}
