/*
 * Checks script parsing in process, by handing text to a ScriptRunner and reading back its
 * commands or its error, then runs the built programs and judges them by exit code and printed
 * output. Exit code 0 means success, 1 content that is refused or not in the canonical layout, 2 a
 * failed expectation. The last test plays a script against an Engine in this process and expects
 * the same 2 from RunGame. Tests that need files share one temporary folder per process and keep
 * apart by the names they use inside it.
 */
#include "RunCommand.h"

#include "platform/Engine.h"
#include "platform/RunLoop.h"
#include "platform/ScriptRunner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

using namespace Platform;

TEST(ScriptRunner, BadLinesAreReportedWithTheirLineNumber) {
    struct Case {
        const char* script;
        const char* expected; // part of the message
    };
    // The two expect-file rows show that a name with a folder in it is refused while parsing,
    // before a run could touch any file.
    const Case cases[] = {
        {"frames 1\nfly away\n", "s.txt:2: unknown command \"fly\""},
        {"# comment\n\nkey W sideways\n", "s.txt:3: key state"},
        {"key Banana down\n", "s.txt:1: unknown key"},
        {"wait soon\n", "s.txt:1: wait needs a number"},
        {"wait -1\n", "s.txt:1: wait needs a number"},
        {"frames 2.5\n", "s.txt:1: frames needs a whole number"},
        {"expect-active A maybe\n", "s.txt:1: state must be"},
        {"click\n", "s.txt:1: \"click\" takes 1 argument"},
        {"type \"Profile/Name\n", "s.txt:1: unclosed double quote"},
        {"quit now\n", "s.txt:1: \"quit\" takes 0"},
        {"expect-interactable Start perhaps\n", "s.txt:1: state must be"},
        {"expect-scene one\n", "s.txt:1: expect-scene needs scene numbers"},
        {"expect-scene 1 2 3\n", "s.txt:1: \"expect-scene\" takes 1 to 2"},
        {"expect-file ../GameData.json expected.json\n", "s.txt:1: expect-file takes a plain file name"},
        {"expect-file saves/GameData.json expected.json\n", "s.txt:1: expect-file takes a plain file name"},
    };
    for (const Case& c : cases) {
        // A new runner for each case keeps commands and errors of one script out of the next.
        ScriptRunner runner;
        std::string error;
        EXPECT_FALSE(runner.Parse(c.script, "s.txt", &error)) << c.script;
        EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error;
    }
}

// The last argument takes the rest of the line, spaces and inner quotes included, so "click Main
// Menu/Start Game" needs no quotes. An earlier argument with a space does need them, or it would
// end at that space.
TEST(ScriptRunner, PathsWithSpacesAndQuotedArguments) {
    ScriptRunner runner;
    std::string error;
    ASSERT_TRUE(runner.Parse("click Main Menu/Start Game\n"
                             "type \"Profile Menu/Nickname\" Speedy \"Joe\"\n"
                             "expect-text \"Top Bar/Money\" 1 000\n",
                             "s.txt", &error))
        << error;
    const auto& c = runner.Commands();
    // This has to stop the test on failure, because the lines below index up to c[2].
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].args, (std::vector<std::string>{"Main Menu/Start Game"}));
    EXPECT_EQ(c[1].args, (std::vector<std::string>{"Profile Menu/Nickname", "Speedy \"Joe\""}));
    EXPECT_EQ(c[2].args, (std::vector<std::string>{"Top Bar/Money", "1 000"}));
    EXPECT_EQ(c[2].line, 3);
}

namespace {
// Runs a program (the shipped one, or its test build whose default content is the sample scene);
// returns its exit code and what it wrote to standard error.
int RunProgram(const char* program, const std::string& args, std::string* output) {
    return RunCommand(std::string(program) + " " + args, output);
}
int RunVelotrix(const std::string& args, std::string* output) { return RunProgram(VELOTRIX_BINARY, args, output); }
int RunTestbed(const std::string& args, std::string* output) { return RunProgram(VELOTRIX_TESTBED, args, output); }

// The process id in the folder name keeps test programs running at the same time apart. Tests that
// only want the folder write an empty file "unused" and take its parent path. A second call with
// the same name overwrites the file.
std::filesystem::path TempFile(const std::string& name, const std::string& text) {
    const auto dir = std::filesystem::temp_directory_path() / ("velotrix-script-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto p = dir / name;
    // The unnamed stream closes at the end of this statement, so the text is on file before a
    // program is started to read it.
    std::ofstream(p) << text;
    return p;
}
} // namespace

TEST(ScriptRunnerProgram, SampleSceneRunsEndToEnd) {
    std::string out;
    const auto data = TempFile("unused", "").parent_path() / "data-ok";
    const int code = RunTestbed("--headless --data-dir " + data.string() +
                                    " --script " VELOTRIX_TEST_DIR "/support/scripts/sample_click.txt",
                                &out);
    EXPECT_EQ(code, 0) << out;
}

TEST(ScriptRunnerProgram, FailedExpectationNamesTheLineAndExitsTwo) {
    const auto script = TempFile("fail.txt", "frames 2\nexpect-text Panel/Label Clicks: 5\n");
    std::string out;
    const int code = RunTestbed(
        "--headless --data-dir " + (script.parent_path() / "data").string() + " --script " + script.string(), &out);
    EXPECT_EQ(code, 2);
    EXPECT_NE(out.find("fail.txt:2: expect-text: expected \"Clicks: 5\" but saw \"Clicks: 0\""), std::string::npos)
        << out;
}

TEST(ScriptRunnerProgram, AHeadlessRunReadsThePlayersBindingsWithTheSameWarnings) {
    const auto data = TempFile("unused", "").parent_path() / "data-bindings";
    std::filesystem::create_directories(data);
    // One good entry and two bad ones: Gas is fine, Nitro has an unknown key and Fly is no action.
    // The run must still exit with 0, since bad bindings are only warned about. The file has to be
    // there before the program starts.
    std::ofstream(data / "bindings.json") << R"({"Gas": ["G"], "Nitro": ["Turbo Button"], "Fly": ["F"]})";
    std::string out;
    EXPECT_EQ(RunVelotrix("--headless --frames 1 --data-dir " + data.string(), &out), 0) << out;
    const std::string file = (data / "bindings.json").string();
    EXPECT_NE(out.find(file + ": Nitro names the unknown key \"Turbo Button\""), std::string::npos) << out;
    EXPECT_NE(out.find(file + ": \"Fly\" is not an action"), std::string::npos) << out;
}

TEST(ScriptRunnerProgram, ContentCheckNamesFileAndFieldAndTheGameRefusesBrokenContent) {
    const std::string broken = VELOTRIX_TEST_DIR "/platform/fixtures/content_broken";
    const char* expected = "scenes/Garage.json: objects[0].components[0](Image).sprite: no picture named \"ghost\"";
    std::string out;
    // The check alone reports the broken field; the ordinary run further down must stop with the
    // same message and the same exit code.
    EXPECT_EQ(RunVelotrix("--check-content " + broken, &out), 1);
    EXPECT_NE(out.find(expected), std::string::npos) << out;

    // Emptied before each run so that a match below can only come from that run's output.
    out.clear();
    const auto data = TempFile("unused", "").parent_path() / "data-broken";
    EXPECT_EQ(RunVelotrix("--headless --frames 1 --data-dir " + data.string() + " --content " + broken, &out), 1);
    EXPECT_NE(out.find(expected), std::string::npos) << out;

    out.clear();
    EXPECT_EQ(RunVelotrix("--check-content " VELOTRIX_CONTENT_DIR, &out), 0) << out;

    // The test scenes' demonstration types are not part of the shipped program.
    out.clear();
    // ClickCounter is a type that only the test build knows, so the shipped program has to refuse
    // this folder. The test build then accepts its own default content, which is why no folder is
    // passed there.
    EXPECT_EQ(RunVelotrix("--check-content " VELOTRIX_TEST_DIR "/content", &out), 1);
    EXPECT_NE(out.find("ClickCounter"), std::string::npos) << out;
    out.clear();
    EXPECT_EQ(RunTestbed("--check-content", &out), 0) << out;
}

TEST(ScriptRunnerProgram, ContentLayoutCheckFailsUntilTheFolderIsRewritten) {
    const auto dir = TempFile("unused", "").parent_path() / "layout";
    // A rewritten scenes.json left by an earlier process with the same id would make the first
    // check pass, so the folder starts out empty.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Valid JSON with only its line breaks and indentation off, so the check can fail for no other
    // reason than layout.
    std::ofstream(dir / "scenes.json") << "{\n  \"scenes\": [\n    \"Track\"\n  ]\n}\n";
    std::string out;
    EXPECT_EQ(RunVelotrix("--check-content-format " + dir.string(), &out), 1);
    EXPECT_NE(out.find("scenes.json: not in the canonical layout"), std::string::npos) << out;
    out.clear();
    EXPECT_EQ(RunVelotrix("--format-content " + dir.string(), &out), 0) << out;
    out.clear();
    EXPECT_EQ(RunVelotrix("--check-content-format " + dir.string(), &out), 0) << out;
    std::ifstream in(dir / "scenes.json");
    // The extra parentheses around the first iterator keep this from being read as the declaration
    // of a function.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "{\"scenes\": [\"Track\"]}\n");
}

TEST(ScriptRunner, ExpectFileComparesADataFileWithOneBesideTheScript) {
    const auto script =
        TempFile("files.txt", "frames 1\nexpect-file a.json same.json\nexpect-file a.json other.json\n");
    const auto data = script.parent_path() / "files-data";
    std::filesystem::create_directories(data);
    // The data folder holds a.json, while the files it is compared with lie beside the script, so
    // the two sides are looked up in different places.
    std::ofstream(data / "a.json") << "{\"x\":1}";
    std::ofstream(script.parent_path() / "same.json") << "{\"x\":1}\n"; // a final line break does not count
    std::ofstream(script.parent_path() / "other.json") << "{\"x\":2}\n";
    Engine engine(EngineConfig{{}, data, 1});
    engine.SetSceneNames({"Empty"});
    // The builder adds nothing and reports success, which gives the engine a scene to run without
    // any content folder.
    engine.SetSceneBuilder([](Scene&) { return true; });
    ASSERT_TRUE(engine.LoadFirstScene(0));
    ScriptRunner runner;
    std::string error;
    ASSERT_TRUE(runner.Load(script, &error)) << error;
    EXPECT_EQ(RunGame(engine, nullptr, &runner, {}), 2);
    EXPECT_NE(runner.Error().find("files.txt:3: expect-file: a.json differs from other.json"), std::string::npos)
        << runner.Error();
}
