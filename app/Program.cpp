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
#include "platform/sdl/FontSet.h"
#include "platform/sdl/SdlPresenter.h"
#endif

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace fs = std::filesystem;

extern const char* const kVelotrixVersion; // generated at build time (cmake/WriteVersionInfo.cmake)
extern const char* const kVelotrixCommit;

namespace {
// "velotrix 1.0.0", and the commit when the program was built from a git checkout.
std::string VersionText() {
    std::string text = std::string("velotrix ") + kVelotrixVersion;
    if (*kVelotrixCommit) text += std::string(" (commit ") + kVelotrixCommit + ")";
    return text;
}

bool HoldsContent(const fs::path& dir) {
    std::error_code ec;
    return fs::is_regular_file(dir / "scenes.json", ec);
}

// The content folder beside the program, else empty; every folder looked at goes into tried.
// From bin/ of an installed copy it is the installed data folder; from a build folder (it holds
// CMakeCache.txt) it is content/ of the checkout the build folder lies in, wherever that checkout
// has been moved or copied to since.
fs::path ContentBesideProgram(std::vector<fs::path>& tried) {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const fs::path bin = exe.parent_path();
    const fs::path installed = (bin / VELOTRIX_RELATIVE_CONTENT).lexically_normal();
    tried.push_back(installed);
    if (HoldsContent(installed)) return installed;
    if (!fs::is_regular_file(bin / "CMakeCache.txt", ec)) return {};
    fs::path up = bin;
    for (int depth = 0; depth < 4 && up.has_relative_path(); ++depth) {
        up = up.parent_path();
        if (fs::is_regular_file(up / "CMakeLists.txt", ec)) {
            tried.push_back(up / "content");
            if (HoldsContent(up / "content")) return up / "content";
        }
    }
    return {};
}

// --content, else $VELOTRIX_CONTENT_DIR, else the test build's own folder, else the folder beside
// the program. Empty, with the one line to print in error, when there is none.
fs::path FindContent(const std::string& given, const fs::path& builtIn, std::string* error) {
    std::error_code ec;
    if (!given.empty()) {
        if (fs::is_directory(given, ec)) return given;
        *error = "--content " + given + ": no such folder";
        return {};
    }
    if (const char* env = std::getenv("VELOTRIX_CONTENT_DIR"); env && *env) {
        if (fs::is_directory(env, ec)) return env;
        *error = std::string("VELOTRIX_CONTENT_DIR=") + env + ": no such folder";
        return {};
    }
    if (!builtIn.empty() && HoldsContent(builtIn)) return builtIn;
    std::vector<fs::path> tried;
    if (fs::path beside = ContentBesideProgram(tried); !beside.empty()) return beside;
    std::string places;
    for (const fs::path& p : tried) places += (places.empty() ? "" : ", ") + p.string();
    *error = "no content folder found (looked in " + (places.empty() ? std::string("no place") : places) +
             "); name one with --content DIR or VELOTRIX_CONTENT_DIR=DIR";
    return {};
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

constexpr const char* kHelpFooter = R"(Exit codes:
  0  done
  1  a content, file or display problem
  2  a usage error, a script or replay that does not load, or a failed script

Files:
  The data folder is --data-dir, else $VELOTRIX_DATA_DIR, else $XDG_DATA_HOME/velotrix
  (~/.local/share/velotrix). It holds GameData.json (the progress), preferences.json (settings)
  and bindings.json (keys, from the settings' Controls page or a hand edit). Runs with a window
  log to $XDG_STATE_HOME/velotrix/velotrix.log (~/.local/state/velotrix), keeping the two runs
  before as velotrix.log.1 and velotrix.log.2.
)";

// Everything the command line says, checked.
struct CommandLine {
    bool headless = false;
    std::string script, dataDir, contentDir, displayModes, screenshot, record, replay, sceneName, logFile;
    long long frames = -1;
    std::optional<uint64_t> seed;
    Platform::LogLevel logLevel = Platform::LogLevel::Info;
    // Present when the option was given (its folder may be empty: the content folder then).
    std::optional<std::string> checkDir, formatDir, formatCheckDir;
};

// A usage error: one line naming the option and what it allows, then exit code 2.
int UsageError(const std::string& what) {
    std::fprintf(stderr, "velotrix: %s (see velotrix --help)\n", what.c_str());
    return 2;
}

std::optional<uint64_t> WholeNumber(const std::string& text) {
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// CLI11's own errors, made into one line each.
int ParseFailure(const CLI::ParseError& e) {
    std::string what = e.what();
    if (const size_t nl = what.find('\n'); nl != std::string::npos) what.resize(nl);
    if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
        const size_t colon = what.find(": ");
        return UsageError("unknown option or argument " + (colon == std::string::npos ? what : what.substr(colon + 2)));
    }
    return UsageError(what);
}

// The values CLI11 takes as text, turned into numbers and levels with a plain message each.
int CheckValues(CommandLine& cl, const std::string& frames, const std::string& seed, const std::string& level,
                bool verbose, bool quiet) {
    if (!frames.empty()) {
        const auto n = WholeNumber(frames);
        if (!n || *n > uint64_t(1) << 62)
            return UsageError("--frames " + frames + ": expected a whole number, 0 or more");
        cl.frames = (long long)*n;
    }
    if (!seed.empty()) {
        cl.seed = WholeNumber(seed);
        if (!cl.seed) return UsageError("--seed " + seed + ": expected a whole number, 0 or more");
    }
    if (int(verbose) + int(quiet) + int(!level.empty()) > 1)
        return UsageError("--log-level, --verbose and --quiet: give one of them");
    if (!level.empty()) {
        const auto parsed = Platform::Log::ParseLevel(level);
        if (!parsed) return UsageError("--log-level " + level + ": expected error, warn, info or debug");
        cl.logLevel = *parsed;
    }
    if (verbose) cl.logLevel = Platform::LogLevel::Debug;
    if (quiet) cl.logLevel = Platform::LogLevel::Warning;
    return -1;
}

// Parses the command line into cl; returns -1 when the run goes on, else the exit code (0 after
// --help or --version).
int ParseCommandLine(int argc, char** argv, bool withScene, CommandLine& cl) {
    CLI::App app{"Velotrix: a drag-racing game", "velotrix"};
    app.footer(kHelpFooter);
    app.set_version_flag("--version", VersionText(), "Print the version and exit");
    std::string frames, seed, level, checkDir, formatDir, formatCheckDir;
    bool verbose = false, quiet = false;
    app.add_flag("--headless", cl.headless, "Run without a window or sound, with a fixed frame time");
    app.add_option("--script", cl.script, "Run a script of input and checks (see README)")
        ->type_name("FILE")
        ->check(CLI::ExistingFile);
    app.add_option("--data-dir", cl.dataDir, "Folder for the save file and preferences")->type_name("DIR");
    app.add_option("--content", cl.contentDir, "Content folder")->type_name("DIR");
    app.add_option("--seed", seed, "Seed of the random source, for repeatable runs")->type_name("N");
    app.add_option("--frames", frames, "Stop after this many frames")->type_name("N");
    app.add_option("--display-modes", cl.displayModes, "Headless display modes, e.g. 1280x720@60,1920x1080@60")
        ->type_name("MODES");
    app.add_option("--screenshot", cl.screenshot, "Write a PNG of the last frame (with --frames)")->type_name("FILE");
    app.add_option("--record", cl.record, "Write every input event of the run to FILE (a replay)")->type_name("FILE");
    app.add_option("--replay", cl.replay, "Play back a recorded replay's input")
        ->type_name("FILE")
        ->check(CLI::ExistingFile);
    if (withScene)
        app.add_option("--scene", cl.sceneName, "Start in the scene of this name (a race, with the saved progress)")
            ->type_name("NAME");
    auto* check = app.add_option("--check-content", checkDir, "Check a content folder and exit")
                      ->expected(0, 1)
                      ->type_name("[DIR]");
    auto* format = app.add_option("--format-content", formatDir,
                                  "Rewrite a content folder's JSON files into the canonical layout and exit")
                       ->expected(0, 1)
                       ->type_name("[DIR]");
    auto* formatCheck = app.add_option("--check-content-format", formatCheckDir,
                                       "List the files of a content folder not in the canonical layout and exit")
                            ->expected(0, 1)
                            ->type_name("[DIR]");
    app.add_option("--log-level", level, "How much to log: error, warn, info (the default) or debug")
        ->type_name("LEVEL");
    app.add_flag("--verbose", verbose, "Log everything (--log-level debug)");
    app.add_flag("--quiet", quiet, "Log warnings and errors only (--log-level warn)");
    app.add_option("--log-file", cl.logFile, "Also write the log, time-stamped, to FILE (any run)")->type_name("FILE");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return ParseFailure(e);
    }
    if (check->count() > 0) cl.checkDir = checkDir;
    if (format->count() > 0) cl.formatDir = formatDir;
    if (formatCheck->count() > 0) cl.formatCheckDir = formatCheckDir;
    return CheckValues(cl, frames, seed, level, verbose, quiet);
}

// The log file: --log-file for any run, else for a window run the rotated one in the per-user state
// folder. A log file that cannot be opened is said once; the run goes on.
void OpenLogFile(const CommandLine& cl) {
    std::string error;
    if (!cl.logFile.empty()) {
        if (!Platform::Log::OpenFile(cl.logFile, &error))
            Platform::Log::Warning("--log-file " + cl.logFile + ": cannot write it: " + error);
    } else if (!cl.headless) {
        const fs::path folder = Platform::FileSystem::XdgFolder("XDG_STATE_HOME", fs::path(".local") / "state");
        if (!folder.empty() && !Platform::Log::OpenRotatedFile(folder, "velotrix.log", &error))
            Platform::Log::Warning((folder / "velotrix.log").string() + ": cannot write the log: " + error);
    }
}
} // namespace

namespace {
// --check-content, --format-content and --check-content-format; nullopt when none is given.
std::optional<int> RunContentCommand(const CommandLine& cl, const fs::path& builtIn) {
    const std::optional<std::string>& given = cl.formatDir        ? cl.formatDir
                                              : cl.formatCheckDir ? cl.formatCheckDir
                                                                  : cl.checkDir;
    if (!given) return std::nullopt;
    fs::path dir = *given;
    if (dir.empty()) {
        std::string error;
        dir = FindContent(cl.contentDir, builtIn, &error);
        if (dir.empty()) {
            std::fprintf(stderr, "velotrix: %s\n", error.c_str());
            return 1;
        }
    }
    if (cl.formatDir || cl.formatCheckDir) return FormatContent(dir, cl.formatDir.has_value());
    const int code = PrintContentErrors(Platform::CheckContent(dir));
    if (code == 0) std::printf("%s: content is fine\n", dir.string().c_str());
    return code;
}

// Opens the window, or says in one line why there is none (exit code 1).
bool OpenWindow([[maybe_unused]] Platform::Engine& engine, std::unique_ptr<Platform::Presenter>& presenter) {
#ifdef VELOTRIX_HAS_WINDOW
    std::string error;
    presenter = Platform::CreateSdlPresenter(engine, &error);
    if (!presenter) {
        Platform::Log::Error(error + "; --headless runs the game without a display");
        return false;
    }
#else
    Platform::Log::Line("built without a window backend; running headless");
#endif
    return true;
}

// The scene the run starts in: 0, or the one --scene names (readied as the garage would start it).
std::optional<int> FirstScene(const CommandLine& cl, Platform::Engine& engine,
                              void (*prepareDirectStart)(Platform::Engine&)) {
    if (cl.sceneName.empty()) return 0;
    const auto& names = engine.SceneNames();
    const auto it = std::find(names.begin(), names.end(), cl.sceneName);
    if (it == names.end()) {
        UsageError("--scene " + cl.sceneName + ": no scene of that name in scenes.json");
        return std::nullopt;
    }
    const int scene = int(it - names.begin());
    if (scene != 0) prepareDirectStart(engine);
    return scene;
}
} // namespace

int RunProgram(int argc, char** argv, const std::filesystem::path& builtInContent,
               void (*prepareDirectStart)(Platform::Engine&)) {
    CommandLine cl;
    if (const int code = ParseCommandLine(argc, argv, prepareDirectStart != nullptr, cl); code >= 0) return code;
    if (const auto code = RunContentCommand(cl, builtInContent)) return *code;

    Platform::Log::SetLevel(cl.logLevel);
    Platform::Log::InstallCrashHandler();
    OpenLogFile(cl);
    Platform::Log::Line(VersionText());
    std::string lookupError;
    const fs::path content = FindContent(cl.contentDir, builtInContent, &lookupError);
    if (content.empty()) {
        Platform::Log::Error(lookupError);
        return 1;
    }
    Platform::Log::Line("content folder: " + content.string());
    // The check keeps what it parsed, and the engine's load takes it from there: each file is read once.
    auto parsed = std::make_shared<Platform::ParsedContent>();
    if (const auto errors = Platform::CheckContent(content, parsed.get()); !errors.empty()) {
        Platform::Log::Error("the content folder " + content.string() + " is broken:");
        for (const auto& e : errors) Platform::Log::Line(e.ToString());
        return 1;
    }

    Platform::ScriptRunner runner;
    Platform::InputPlayer player;
    std::string error;
    if ((!cl.script.empty() && !runner.Load(cl.script, &error)) ||
        (!cl.replay.empty() && !player.Load(cl.replay, &error))) {
        Platform::Log::Error(error);
        return 2;
    }

    Platform::EngineConfig config;
    config.contentDir = content;
    config.dataDir = Platform::FileSystem::ResolveDataFolder(cl.dataDir);
    Platform::Log::Line("data folder: " + config.dataDir.string());
    if (cl.seed) config.seed = *cl.seed;
    Platform::Engine engine(config);
    if (!cl.displayModes.empty()) {
        auto* display = dynamic_cast<Platform::HeadlessDisplay*>(&engine.display());
        if (display && !display->ParseModes(cl.displayModes, &error)) return UsageError("--display-modes: " + error);
    }
    engine.resources().UseParsed(std::move(parsed));
    engine.SetSceneNames(Platform::LoadSceneList(engine.resources()));

#ifdef VELOTRIX_HAS_WINDOW
    // A text field takes the characters the installed fonts can draw; a headless run asks the same
    // fonts, so a script types the same name with and without a window.
    engine.ui().glyphAvailable = Platform::FontSet::Covers;
#endif
    std::unique_ptr<Platform::Presenter> presenter;
    if (!cl.headless && !OpenWindow(engine, presenter)) return 1;
    const std::optional<int> firstScene = FirstScene(cl, engine, prepareDirectStart);
    if (!firstScene) return 2;
    if (!engine.LoadFirstScene(*firstScene)) {
        Platform::Log::Error("cannot load the first scene");
        return 1;
    }
    Platform::EndParsedHandOver(engine.resources());

    Platform::RunOptions options;
    options.frames = cl.frames;
    options.screenshot = cl.screenshot;
    options.record = cl.record;
    options.replay = cl.replay.empty() ? nullptr : &player;
    if (!presenter && cl.frames < 0 && cl.script.empty() && cl.replay.empty()) {
        options.frames = 600;
        Platform::Log::Line("headless run without --frames or --script: running 600 frames");
    }
    return Platform::RunGame(engine, presenter.get(), cl.script.empty() ? nullptr : &runner, options);
}
