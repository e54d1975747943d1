// The program: the command line, the choice of backend, and the run. Shared by the game's main and
// the test build of the program, which registers its own types first.
#include "Program.h"

#include "platform/Content.h"
#include "platform/ContentFormat.h"
#include "platform/Engine.h"
#include "platform/FileSystem.h"
#include "platform/InputReplay.h"
#include "platform/Log.h"
#include "platform/Presenter.h"
#include "platform/RunLoop.h"
#include "platform/ScriptRunner.h"
#include "platform/headless/HeadlessDisplay.h"

#ifdef VELOTRIX_HAS_WINDOW
#include "platform/sdl/SdlPresenter.h"
#endif

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// --content, else $VELOTRIX_CONTENT_DIR, else the content folder the program was built with while it
// exists, else "content" beside the program or one folder up (a copied program). The built-in folder
// comes before the search, so a test build in a build folder directly under the checkout does not take
// the checkout's shipped content for its own.
fs::path FindContent(const std::string& given, const fs::path& builtIn) {
    if (!given.empty()) return given;
    if (const char* env = std::getenv("VELOTRIX_CONTENT_DIR"); env && *env) return env;
    std::error_code ec;
    if (fs::is_regular_file(builtIn / "scenes.json", ec)) return builtIn;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (const fs::path& p : {exe.parent_path() / "content", exe.parent_path().parent_path() / "content"})
            if (fs::is_regular_file(p / "scenes.json", ec)) return p;
    }
    return builtIn;
}

int PrintContentErrors(const std::vector<Platform::ContentError>& errors) {
    for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.ToString().c_str());
    return errors.empty() ? 0 : 1;
}
// --format-content and --check-content-format: 0 when every file is (now) in the layout.
int FormatContent(const fs::path& dir, bool rewrite) {
    const Platform::ContentFormatResult result = Platform::FormatContentFolder(dir, rewrite);
    for (const auto& file : result.changed) {
        if (rewrite) {
            std::printf("%s: rewritten\n", file.c_str());
        } else {
            std::fprintf(stderr, "%s: not in the canonical layout (velotrix --format-content rewrites it)\n",
                         file.c_str());
        }
    }
    for (const auto& problem : result.problems) std::fprintf(stderr, "%s\n", problem.c_str());
    if (result.problems.empty() && (rewrite || result.changed.empty()))
        std::printf("%s: content layout is fine\n", dir.string().c_str());
    return result.problems.empty() && (rewrite || result.changed.empty()) ? 0 : 1;
}
} // namespace

int RunProgram(int argc, char** argv, const std::filesystem::path& builtInContent,
               void (*prepareDirectStart)(Platform::Engine&)) {
    CLI::App app{"Velotrix: a drag-racing game"};
    bool headless = false;
    std::string script, dataDir, contentDir, displayModes, screenshot, checkDir, record, replay, sceneName;
    long long frames = -1;
    uint64_t seed = 0;
    app.add_flag("--headless", headless, "Run without a window or sound, with a fixed frame time");
    app.add_option("--script", script, "Run a script of input and checks (see README)")->check(CLI::ExistingFile);
    app.add_option("--data-dir", dataDir, "Folder for the save file and preferences");
    app.add_option("--content", contentDir, "Content folder")->check(CLI::ExistingDirectory);
    auto* seedOpt = app.add_option("--seed", seed, "Seed of the random source, for repeatable runs");
    app.add_option("--frames", frames, "Stop after this many frames")->check(CLI::NonNegativeNumber);
    app.add_option("--display-modes", displayModes, "Headless display modes, e.g. 1280x720@60,1920x1080@60");
    app.add_option("--screenshot", screenshot, "Write a PNG of the last frame (with --frames)");
    app.add_option("--record", record, "Write every input event of the run to FILE (a replay)");
    app.add_option("--replay", replay, "Play back a recorded replay's input")->check(CLI::ExistingFile);
    if (prepareDirectStart)
        app.add_option("--scene", sceneName, "Start in the scene of this name (a race, with the saved progress)");
    auto* check = app.add_option("--check-content", checkDir, "Check a content folder and exit")->expected(0, 1);
    std::string formatDir, formatCheckDir;
    auto* format = app.add_option("--format-content", formatDir,
                                  "Rewrite a content folder's JSON files into the canonical layout and exit")
                       ->expected(0, 1);
    auto* formatCheck = app.add_option("--check-content-format", formatCheckDir,
                                       "List the files of a content folder not in the canonical layout and exit")
                            ->expected(0, 1);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }

    if (format->count() > 0 || formatCheck->count() > 0) {
        const bool rewrite = format->count() > 0;
        const std::string& given = rewrite ? formatDir : formatCheckDir;
        return FormatContent(given.empty() ? FindContent(contentDir, builtInContent) : fs::path(given), rewrite);
    }
    if (check->count() > 0) {
        const fs::path dir = checkDir.empty() ? FindContent(contentDir, builtInContent) : fs::path(checkDir);
        const int code = PrintContentErrors(Platform::CheckContent(dir));
        if (code == 0) std::printf("%s: content is fine\n", dir.string().c_str());
        return code;
    }

    const fs::path content = FindContent(contentDir, builtInContent);
    // The check keeps what it parsed, and the engine's load takes it from there: each file is read once.
    auto parsed = std::make_shared<Platform::ParsedContent>();
    if (const auto errors = Platform::CheckContent(content, parsed.get()); !errors.empty()) {
        std::fprintf(stderr, "velotrix: the content folder %s is broken:\n", content.string().c_str());
        return PrintContentErrors(errors);
    }

    Platform::ScriptRunner runner;
    if (!script.empty()) {
        std::string error;
        if (!runner.Load(script, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
    }

    Platform::InputPlayer player;
    if (!replay.empty()) {
        std::string error;
        if (!player.Load(replay, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
    }

    Platform::EngineConfig config;
    config.contentDir = content;
    config.dataDir = Platform::FileSystem::ResolveDataFolder(dataDir);
    if (seedOpt->count() > 0) config.seed = seed;
    Platform::Engine engine(config);
    if (!displayModes.empty()) {
        auto* display = dynamic_cast<Platform::HeadlessDisplay*>(&engine.display());
        std::string error;
        if (display && !display->ParseModes(displayModes, &error)) {
            std::fprintf(stderr, "velotrix: --display-modes: %s\n", error.c_str());
            return 1;
        }
    }
    engine.resources().UseParsed(std::move(parsed));
    engine.SetSceneNames(Platform::LoadSceneList(engine.resources()));

    std::unique_ptr<Platform::Presenter> presenter;
    if (!headless) {
#ifdef VELOTRIX_HAS_WINDOW
        std::string error;
        presenter = Platform::CreateSdlPresenter(engine, &error);
        if (!presenter) {
            std::fprintf(stderr, "velotrix: cannot open a window: %s\n(--headless runs the game without a display)\n",
                         error.c_str());
            return 1;
        }
#else
        std::fprintf(stderr, "velotrix: built without a window backend; running headless\n");
#endif
    }
    int firstScene = 0;
    if (!sceneName.empty()) {
        const auto& names = engine.SceneNames();
        const auto it = std::find(names.begin(), names.end(), sceneName);
        if (it == names.end()) {
            std::fprintf(stderr, "velotrix: --scene: no scene named \"%s\" in scenes.json\n", sceneName.c_str());
            return 1;
        }
        firstScene = int(it - names.begin());
        if (firstScene != 0) prepareDirectStart(engine);
    }
    if (!engine.LoadFirstScene(firstScene)) {
        std::fprintf(stderr, "velotrix: cannot load the first scene\n");
        return 1;
    }
    Platform::EndParsedHandOver(engine.resources());

    Platform::RunOptions options;
    options.frames = frames;
    options.screenshot = screenshot;
    options.record = record;
    options.replay = replay.empty() ? nullptr : &player;
    if (!presenter && frames < 0 && script.empty() && replay.empty()) {
        options.frames = 600;
        Platform::Log::Line("headless run without --frames or --script: running 600 frames");
    }
    return Platform::RunGame(engine, presenter.get(), script.empty() ? nullptr : &runner, options);
}
