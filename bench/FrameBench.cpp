// velotrix_frame_bench: frame-time figures of the desktop renderer, printed as name=value lines.
//   race_median_ms, race_p99_ms    the race view (scene + race screen) at 1280 x 720, windowed, timed
//                                  from the start signal on with the player's car on the gas
//   empty_median_ms                a clear-and-swap frame in the same window
//   race_over_empty, p99_over_median
//   startup_ms                     launch to the first shown frame of the game's window: the game's own
//                                  start-up (content check, engine, window, scene 0), as velotrix runs it
//   bare_window_startup_ms         launch to the first shown frame of a bare SDL window of the same size
//                                  as the game's first window (a first start opens full screen)
//   startup_ratio
//   rss_mb, bare_window_rss_mb     resident memory right after that first frame, game and bare window
//   rss_over_bare_mb
//   startup_files, startup_file_reads   content files read in that launch, and reads of them in all
//                                  (equal when every file is read once)
//   race_rss_mb, race_rss_over_bare_mb  resident memory in the race view, after its timed frames (the
//                                  race is started as the game starts it, content check included),
//   race_bare_window_rss_mb        against a bare window of the race view's size
//   race_window, first_window      the sizes of the race view's window and of the first shown frame
//   quality_level                  the level the race view was drawn at
//   race_meshes, race_ui_quads, race_ui_draws, race_scene   what the last race-view frame drew, and where
//   race_meshes_drawn, race_drawn_fraction   meshes of race_meshes not culled as outside the camera's view
//   race_shadow_meshes_drawn       meshes drawn into the shadow map (0 without shadows)
// The race view is the race scene (scene 1, or --scene NAME) started as the garage starts it: a
// temporary data folder whose save file selects the first car, removed at exit. Content without a race
// scene gets the first scene with the UI template's race screen over it.
// Sound is off in both (the bare window has none).
// Usage: velotrix_frame_bench [--content DIR] [--scene NAME] [--frames N] [--quality LEVEL]
// VELOTRIX_BENCH_SPLIT=1 also prints the engine frame, drawing and showing apart (median ms).
// Without $DISPLAY it draws through SDL's offscreen driver. Startup is measured in fresh processes
// (this program run again with --child), the median of five launches each.
#include <epoxy/gl.h>

#include "data/GameAssets.h"
#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/sdl/SdlBackend.h"
#include "race/DirectStart.h"
#include "race/GameManager.h"
#include "vehicle/VehicleController.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace Korvane::Velotrix {
void RegisterGameTypes();
}

using namespace Platform;

namespace {

using Clock = std::chrono::steady_clock;

// Resident memory of this process in MB (VmRSS), 0 when unknown.
double ResidentMb() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    double kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::atof(line + 6);
    std::fclose(f);
    return kb / 1024.0;
}

long long NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

struct Options {
    std::string content = VELOTRIX_CONTENT_DIR;
    std::string scene;
    int frames = 400;
    int quality = -1; // -1: the level the quality service starts at
};

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5));
    return v[i];
}

// The race scene when the content has one (scene 1), else the first scene.
int PickScene(Engine& engine, const std::string& name) {
    const auto& names = engine.SceneNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return int(i);
    return names.size() > 1 ? 1 : 0;
}

// A data folder of this process's own under the system's temporary folder, removed with the object.
struct TempDataFolder {
    std::filesystem::path path;
    TempDataFolder() {
        std::error_code ec;
        path = std::filesystem::temp_directory_path(ec) / ("velotrix-frame-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path, ec);
        if (ec || !std::filesystem::create_directories(path, ec)) path.clear();
    }
    ~TempDataFolder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;
};

// The engine as the game's launch makes it: the content check first (a broken folder stops here,
// as it stops the game), then the engine over the checked folder, handed the files the check parsed.
std::unique_ptr<Engine> MakeEngine(const Options& o, const std::filesystem::path& dataDir) {
    Korvane::Velotrix::RegisterGameTypes();
    auto parsed = std::make_shared<ParsedContent>();
    if (const auto errors = CheckContent(o.content, parsed.get()); !errors.empty()) {
        std::fprintf(stderr, "velotrix_frame_bench: the content folder %s is broken: %s\n", o.content.c_str(),
                     errors.front().ToString().c_str());
        return nullptr;
    }
    auto engine = std::make_unique<Engine>(EngineConfig{o.content, dataDir, 1});
    engine->resources().UseParsed(std::move(parsed)); // the check's parsed files, for the load
    engine->SetSceneNames(LoadSceneList(engine->resources()));
    return engine;
}

// Content files read so far in this process, and reads in all.
std::pair<size_t, long long> ContentReads() {
    long long reads = 0;
    for (const auto& [file, n] : ContentFileReads()) reads += n;
    return {ContentFileReads().size(), reads};
}

// What the garage hands a race: the catalogue's lists and timings (as velotrix --scene readies them)
// and a record that owns and selects the first car, saved to the data folder the race reads and
// writes. Without a car list the race scene names what is missing and goes back to the garage.
void PrepareRace(Engine& engine) {
    using Korvane::Velotrix::GameAssets;
    Korvane::Velotrix::PrepareDirectRaceStart(engine);
    auto catalogue = engine.resources().Load<GameAssets>(GameAssets::kTypeName);
    if (!catalogue || catalogue->carsList.empty()) return;
    GameAssets::ValuesToSave& record = catalogue->valuesToSave;
    if (record.selectedCar < 0 || size_t(record.selectedCar) >= catalogue->carsList.size()) {
        record.selectedCar = 0;
        const auto* first = catalogue->carsList.front().vehicleController.Get();
        if (first && std::find(record.purchasedCars.begin(), record.purchasedCars.end(), first->carId) ==
                         record.purchasedCars.end())
            record.purchasedCars.push_back(first->carId);
    }
    catalogue->SaveProgress();
}

// The first scene, once the window's services are in place (as the game does it): the settings
// set-up then picks the quality level for this window's renderer, not for the headless stand-in.
// The race view's scene, or scene 0 as the game launches.
bool LoadScene(Engine& engine, const Options& o, bool race = true) {
    const int scene = race ? PickScene(engine, o.scene) : 0;
    if (scene != 0) PrepareRace(engine);
    const bool built = engine.LoadFirstScene(scene);
    EndParsedHandOver(engine.resources());
    return built;
}

// Content without a race scene: the race view is the first scene with the UI template's race
// screen over it (every other page hidden).
void AddRaceScreen(Engine& engine) {
    if (engine.SceneNames().size() > 1) return;
    GameObject* tpl = engine.resources().LoadTemplate("UI Manager");
    if (!tpl) return;
    GameObject* ui = engine.Instantiate(*tpl);
    engine.RunFrame(0); // the UI root's set-up
    for (const auto& page : ui->Children()) page->SetActive(page->name == "Race Screen");
}

std::unique_ptr<SdlBackend> MakeBackend(Engine& engine) {
    SdlOptions so;
    so.vsync = false;
    so.audio = false;
    std::string error;
    auto b = SdlBackend::Create(engine, so, &error);
    if (!b)
        std::fprintf(stderr, "velotrix_frame_bench: %s\n", error.c_str());
    else
        b->SetPacing(false);
    return b;
}

// Child: launch to first frame of a bare window or of the game's window, in milliseconds, then the
// resident memory at that moment in MB, then the content files read and the reads in all.
int Child(const std::string& what, long long launchNs, const Options& o, int width, int height) {
    if (what == "bare") {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_Window* w =
            SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_OPENGL);
        if (!w) return 1;
        SDL_GLContext c = SDL_GL_CreateContext(w);
        if (!c) return 1;
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(w);
        glFinish();
        std::printf("%.3f %.1f 0 0 %d %d\n", double(NowNs() - launchNs) / 1e6, ResidentMb(), width, height);
        SDL_GL_DeleteContext(c);
        SDL_DestroyWindow(w);
        SDL_Quit();
        return 0;
    }
    TempDataFolder data;
    auto engine = MakeEngine(o, data.path);
    if (!engine) return 1;
    auto backend = MakeBackend(*engine);
    if (!backend || !LoadScene(*engine, o, false)) return 1;
    engine->RunFrame(1.0 / 60);
    backend->Draw(*engine);
    backend->Present(*engine);
    glFinish();
    const double ms = double(NowNs() - launchNs) / 1e6;
    const auto [files, reads] = ContentReads();
    const DisplayMode window = engine->display().CurrentResolution();
    std::printf("%.3f %.1f %zu %lld %d %d\n", ms, ResidentMb(), files, reads, window.width, window.height);
    return 0;
}

struct Launched {
    double ms = 0;
    double rssMb = 0;
    double files = 0, reads = 0;
    int width = 0, height = 0; // the window's size at its first frame
};

Launched Launch(const std::string& self, const std::string& what, const Options& o, int width = 1280,
                int height = 720) {
    std::vector<double> runs, rss, files, reads;
    int w = 0, h = 0;
    for (int i = 0; i < 5; ++i) {
        const std::string cmd = "'" + self + "' --child " + what + " " + std::to_string(NowNs()) + " --size " +
                                std::to_string(width) + "x" + std::to_string(height) + " --content '" + o.content +
                                "'" + (o.scene.empty() ? "" : " --scene '" + o.scene + "'") + " 2>/dev/null";
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) continue;
        std::array<char, 64> buf{};
        const bool got = fgets(buf.data(), int(buf.size()), p) != nullptr;
        double ms = 0, mb = 0, f = 0, r = 0;
        const bool parsed = got && std::sscanf(buf.data(), "%lf %lf %lf %lf %d %d", &ms, &mb, &f, &r, &w, &h) == 6;
        if (pclose(p) == 0 && parsed) {
            runs.push_back(ms);
            rss.push_back(mb);
            files.push_back(f);
            reads.push_back(r);
        }
    }
    return {Percentile(runs, 0.5), Percentile(rss, 0.5), Percentile(files, 0.5), Percentile(reads, 0.5), w, h};
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    std::string child;
    long long launchNs = 0;
    int childWidth = 1280, childHeight = 720;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--content")
            o.content = next();
        else if (a == "--scene")
            o.scene = next();
        else if (a == "--frames")
            o.frames = std::max(10, std::atoi(next().c_str()));
        else if (a == "--quality")
            o.quality = std::atoi(next().c_str());
        else if (a == "--child") {
            child = next();
            launchNs = std::atoll(next().c_str());
        } else if (a == "--size") {
            if (std::sscanf(next().c_str(), "%dx%d", &childWidth, &childHeight) != 2) return 2;
        } else {
            std::fprintf(stderr,
                         "usage: velotrix_frame_bench [--content DIR] [--scene NAME] [--frames N] [--quality LEVEL]\n");
            return 2;
        }
    }
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!child.empty()) return Child(child, launchNs, o, childWidth, childHeight);

    Log::SetSink([](LogLevel, const std::string&) {}); // the figures are the output
    TempDataFolder data;
    auto engine = MakeEngine(o, data.path);
    if (!engine) return 1;
    auto backend = MakeBackend(*engine);
    if (!backend) return 1;
    if (!LoadScene(*engine, o)) {
        std::fprintf(stderr, "velotrix_frame_bench: no scene in %s\n", o.content.c_str());
        return 1;
    }
    AddRaceScreen(*engine);
    // The first frame may switch scenes (a race without a selected car goes back to the garage),
    // and a scene's settings set-up applies the stored level: the asked one is set after it.
    engine->RunFrame(1.0 / 60);
    if (o.quality >= 0) engine->quality().SetLevel(o.quality, true);
    // A first start opens full screen at the display's size: the race view is measured in a window of
    // the bare window's size. Until the start signal the race shows the opponent search and the
    // countdown over the scene, so the timed frames begin at the signal, the player holding the gas
    // (the view then runs down the strip).
    engine->display().SetResolution(1280, 720, ScreenMode::Windowed, 0);
    engine->input().KeyChanged("W", true);
    for (int i = 0; i < 60 * 30; ++i) {
        const auto* race = engine->ActiveScene().FindComponent<Korvane::Velotrix::GameManager>();
        if (!race || race->gameStarted) break;
        backend->PollEvents(*engine);
        engine->RunFrame(1.0 / 60);
        backend->Draw(*engine);
        backend->Present(*engine);
    }

    auto timeFrames = [&](auto&& frame) {
        std::vector<double> ms;
        for (int i = 0; i < o.frames + 20; ++i) {
            const auto t0 = Clock::now();
            frame();
            glFinish();
            const double d = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            if (i >= 20) ms.push_back(d); // the first frames warm caches and the driver
        }
        return ms;
    };
    const auto race = timeFrames([&] {
        backend->PollEvents(*engine);
        engine->RunFrame(1.0 / 60);
        backend->Draw(*engine);
        backend->Present(*engine);
    });
    const double raceRss = ResidentMb(); // the race after its timed frames
    if (std::getenv("VELOTRIX_BENCH_SPLIT")) {
        const auto a = timeFrames([&] { engine->RunFrame(1.0 / 60); });
        const auto b = timeFrames([&] { backend->Draw(*engine); });
        const auto c = timeFrames([&] { backend->Present(*engine); });
        std::printf("split_run_ms=%.3f\nsplit_draw_ms=%.3f\nsplit_present_ms=%.3f\n", Percentile(a, 0.5),
                    Percentile(b, 0.5), Percentile(c, 0.5));
    }
    const auto empty = timeFrames([&] {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        backend->Present(*engine);
    });
    const double raceMedian = Percentile(race, 0.5), raceP99 = Percentile(race, 0.99);
    const double emptyMedian = Percentile(empty, 0.5);
    const size_t meshes = backend->LastMeshCount(), quads = backend->LastQuadCount();
    const size_t meshesDrawn = backend->LastDrawnMeshCount(), shadowDrawn = backend->LastShadowMeshCount();
    const size_t uiDraws = backend->LastUiDrawCount();
    const int level = engine->quality().Level();
    const DisplayMode raceWindow = engine->display().CurrentResolution();
    const std::string sceneName = engine->ActiveScene().Name();
    backend.reset();
    engine.reset();

    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string exe = n > 0 ? std::string(self, size_t(n)) : std::string(argv[0]);
    const Launched game = Launch(exe, "startup", o);
    const Launched bareWindow =
        Launch(exe, "bare", o, game.width > 0 ? game.width : 1280, game.height > 0 ? game.height : 720);
    const bool sameSize = raceWindow.width == bareWindow.width && raceWindow.height == bareWindow.height;
    const Launched raceBareWindow = sameSize ? bareWindow : Launch(exe, "bare", o, raceWindow.width, raceWindow.height);
    const double startup = game.ms, bare = bareWindow.ms;

    std::printf("race_median_ms=%.3f\n", raceMedian);
    std::printf("race_p99_ms=%.3f\n", raceP99);
    std::printf("empty_median_ms=%.3f\n", emptyMedian);
    std::printf("race_over_empty=%.3f\n", emptyMedian > 0 ? raceMedian / emptyMedian : 0.0);
    std::printf("p99_over_median=%.3f\n", raceMedian > 0 ? raceP99 / raceMedian : 0.0);
    std::printf("startup_ms=%.3f\n", startup);
    std::printf("bare_window_startup_ms=%.3f\n", bare);
    std::printf("startup_ratio=%.3f\n", bare > 0 ? startup / bare : 0.0);
    std::printf("rss_mb=%.1f\n", game.rssMb);
    std::printf("bare_window_rss_mb=%.1f\n", bareWindow.rssMb);
    std::printf("rss_over_bare_mb=%.1f\n", game.rssMb - bareWindow.rssMb);
    std::printf("startup_files=%.0f\nstartup_file_reads=%.0f\n", game.files, game.reads);
    std::printf("race_rss_mb=%.1f\n", raceRss);
    std::printf("race_bare_window_rss_mb=%.1f\n", raceBareWindow.rssMb);
    std::printf("race_rss_over_bare_mb=%.1f\n", raceRss - raceBareWindow.rssMb);
    std::printf("race_meshes=%zu\nrace_ui_quads=%zu\nrace_ui_draws=%zu\n", meshes, quads, uiDraws);
    std::printf("race_meshes_drawn=%zu\n", meshesDrawn);
    std::printf("race_drawn_fraction=%.3f\n", meshes > 0 ? double(meshesDrawn) / double(meshes) : 0.0);
    std::printf("race_shadow_meshes_drawn=%zu\n", shadowDrawn);
    std::printf("quality_level=%d\n", level);
    std::printf("race_window=%dx%d\nfirst_window=%dx%d\n", raceWindow.width, raceWindow.height, game.width,
                game.height);
    std::printf("race_scene=%s\n", sceneName.c_str());
    return 0;
}
