// velotrix_frame_bench: frame-time figures of the desktop renderer, printed as name=value lines.
//   race_median_ms, race_p99_ms    the race view (scene + race screen) at 1280 x 720, windowed, timed
//                                  from the start signal on with the player's car on the gas
//   race_cpu_ms                    processor time of all the process's threads per race-view frame (a
//                                  steadier figure than the wall clock on a busy machine)
//   race_cpu_ms                    processor time of all the process's threads per race-view frame (a
//                                  steadier figure than the wall clock on a busy machine)
//   minimal_median_ms              the least a frame of the race view's pixels costs at its level
//                                  (MinimalFrame below), in the same window
//   empty_median_ms                a clear-and-swap frame in the same window
//   race_over_minimal, p99_over_median
//   startup_ms                     launch to the first shown frame of the game's window: the game's own
//                                  start-up (content check, engine, window, scene 0), as velotrix runs it
//   bare_window_startup_ms         launch to the first shown frame of a bare SDL window of the same size
//                                  as the game's first window (a first start opens full screen)
//   startup_ratio
//   startup_cold_ms, bare_window_startup_cold_ms, startup_cold_ratio   the same with Mesa's shader
//                                  cache off (MESA_SHADER_CACHE_DISABLE=true): a first launch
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
//   race_triangles                 triangles the last race-view frame's camera pass drew
//   race_meshes_drawn, race_drawn_fraction   meshes of race_meshes not culled as outside the camera's view
//   race_shadow_meshes_drawn       meshes drawn into the shadow map (0 without shadows)
// The race view is the race scene (scene 1, or --scene NAME) started as the garage starts it: a
// temporary data folder whose save file selects the first car, removed at exit. Content without a race
// scene gets the first scene with the UI template's race screen over it.
// Sound is off in both (the bare window has none).
// Usage: velotrix_frame_bench [--content DIR] [--scene NAME] [--frames N] [--quality LEVEL]
//                             [--screenshot FILE] [--frames-only]
// --screenshot writes a PNG of the race view's last timed frame; --frames-only leaves out the
// start-up launches and their figures.
// VELOTRIX_BENCH_SPLIT=1 also prints the engine frame, drawing and showing apart (median ms).
// Without $DISPLAY it draws through SDL's offscreen driver. Startup is measured in fresh processes
// (this program run again with --child), the median of five launches each.
#include <epoxy/gl.h>

#include "data/GameAssets.h"
#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/sdl/GlUtil.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/SdlDisplay.h"
#include "race/DirectStart.h"
#include "race/GameManager.h"
#include "vehicle/VehicleController.h"

#include <SDL.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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

// CPU time of all this process's threads (the renderer's included) in ms.
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

long long NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

struct Options {
    std::string content = VELOTRIX_CONTENT_DIR;
    std::string scene;
    int frames = 400;
    int quality = -1;     // -1: the level the quality service starts at
    std::string shot;     // a PNG of the race view after its timed frames, when given
    bool launches = true; // false: the frame figures only, no start-up launches
};

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5));
    return v[i];
}

// The limit a race frame is measured against: a frame that does nothing but draw the race view's
// pixels. As many triangles as the race's camera pass drew, from one static vertex buffer in one
// draw, nearest first (a street seen down its length, as the race is, every pixel drawn once),
// lit as the level lights the race (per vertex with fog per pixel, or all per pixel; no shadows),
// into a target of the level's scale and multisampling, shown with the level's stretch filter; then
// as many textured quads as the race screen drew, blended, from one texture in one draw.
class MinimalFrame {
public:
    MinimalFrame() = default;
    MinimalFrame(const MinimalFrame&) = delete;
    MinimalFrame& operator=(const MinimalFrame&) = delete;
    ~MinimalFrame() {
        target_.Release();
        for (GLuint p : {sceneProgram_, uiProgram_})
            if (p) glDeleteProgram(p);
        for (GLuint b : {sceneVbo_, uiVbo_})
            if (b) glDeleteBuffers(1, &b);
        for (GLuint a : {sceneVao_, uiVao_})
            if (a) glDeleteVertexArrays(1, &a);
        if (texture_) glDeleteTextures(1, &texture_);
    }

    bool Init(size_t triangles, size_t quads, const RenderSettings& settings, int width, int height) {
        settings_ = settings;
        width_ = width;
        height_ = height;
        sw_ = std::max(1, int(std::lround(float(width) * settings.renderScale)));
        sh_ = std::max(1, int(std::lround(float(height) * settings.renderScale)));
        const std::string defines =
            std::string("#version 330 core\n#define PER_VERTEX ") + (settings.lightPerVertex ? "1" : "0") + "\n";
        sceneProgram_ =
            Gl::MakeProgram("minimal scene", (defines + kSceneVertex).c_str(), (defines + kSceneFragment).c_str());
        uiProgram_ = Gl::MakeProgram("minimal ui", kUiVertex, kUiFragment);
        if (!sceneProgram_ || !uiProgram_) return false;
        MakeScene(std::max<size_t>(triangles, 14));
        MakeUi(std::max<size_t>(quads, 1));
        return true;
    }

    void Draw() {
        const bool offscreen = settings_.msaaSamples > 0 || sw_ != width_ || sh_ != height_;
        const bool haveTarget = offscreen && target_.Ensure(sw_, sh_, settings_.msaaSamples, false);
        glBindFramebuffer(GL_FRAMEBUFFER, haveTarget ? target_.fbo : 0);
        glViewport(0, 0, haveTarget ? sw_ : width_, haveTarget ? sh_ : height_);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glClearColor(0.3f, 0.25f, 0.45f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(sceneProgram_);
        const glm::mat4 proj = glm::perspective(glm::radians(60.0f), float(sw_) / float(sh_), 0.3f, 1000.0f);
        const glm::mat4 view = glm::lookAt(glm::vec3(0, 2, -6), glm::vec3(0, 1.5f, 20), glm::vec3(0, 1, 0));
        const glm::mat4 viewProj = proj * view;
        glUniformMatrix4fv(glGetUniformLocation(sceneProgram_, "uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
        glUniform3f(glGetUniformLocation(sceneProgram_, "uCameraPos"), 0, 2, -6);
        glBindVertexArray(sceneVao_);
        glDrawArrays(GL_TRIANGLES, 0, sceneVertices_);
        glDisable(GL_DEPTH_TEST);
        if (haveTarget) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            const bool stretch = sw_ != width_ || sh_ != height_;
            glBlitFramebuffer(0, 0, sw_, sh_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                              !stretch || settings_.nearestStretch ? GL_NEAREST : GL_LINEAR);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        glViewport(0, 0, width_, height_);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(uiProgram_);
        glUniform2f(glGetUniformLocation(uiProgram_, "uScreen"), float(width_), float(height_));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glBindVertexArray(uiVao_);
        glDrawArrays(GL_TRIANGLES, 0, uiVertices_);
        glBindVertexArray(0);
    }

private:
    static constexpr const char* kSceneVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aColor;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
out vec3 vEye;
#if PER_VERTEX
out vec3 vLit;
#else
out vec3 vNormal;
flat out vec3 vColor;
#endif
const vec3 kLightDir = normalize(vec3(0.3, -1.0, 0.5));
void main() {
    vEye = aPos - uCameraPos;
#if PER_VERTEX
    float diffuse = max(dot(aNormal, -kLightDir), 0.0);
    vLit = aColor * (0.35 * (0.8 + 0.2 * aNormal.y) + 0.65 * diffuse);
#else
    vNormal = aNormal;
    vColor = aColor;
#endif
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";
    static constexpr const char* kSceneFragment = R"(
in vec3 vEye;
#if PER_VERTEX
in vec3 vLit;
#else
in vec3 vNormal;
flat in vec3 vColor;
#endif
out vec4 outColor;
const vec3 kLightDir = normalize(vec3(0.3, -1.0, 0.5));
void main() {
#if PER_VERTEX
    vec3 lit = vLit;
#else
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, -kLightDir), 0.0);
    vec3 lit = vColor * (0.35 * (0.8 + 0.2 * n.y) + 0.65 * diffuse);
#endif
    float fog = clamp((length(vEye) - 150.0) / 750.0, 0.0, 1.0);
    outColor = vec4(mix(lit, vec3(0.3, 0.25, 0.45), fog * fog), 1.0);
}
)";
    static constexpr const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
uniform vec2 uScreen;
out vec2 vUv;
void main() {
    vUv = aUv;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";
    static constexpr const char* kUiFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTexture;
out vec4 outColor;
void main() { outColor = texture(uTexture, vUv); }
)";

    // A street seen down its length: the ground and the two house fronts, each a grid of cells
    // (two triangles each) nearest first, so every pixel is drawn once, as a perfect renderer
    // would draw the race's street.
    void MakeScene(size_t triangles) {
        std::vector<float> v;
        const size_t cells = std::max<size_t>(1, triangles / 6); // per surface
        const size_t across = 4, along = std::max<size_t>(1, cells / across);
        auto surface = [&](glm::vec3 origin, glm::vec3 side, glm::vec3 normal, glm::vec3 colour) {
            const glm::vec3 length{0, 0, 600};
            for (size_t j = 0; j < along; ++j)
                for (size_t i = 0; i < across; ++i) {
                    const float u0 = float(i) / float(across), u1 = float(i + 1) / float(across);
                    const float w0 = float(j) / float(along), w1 = float(j + 1) / float(along);
                    const glm::vec3 p[4] = {origin + side * u0 + length * w0, origin + side * u1 + length * w0,
                                            origin + side * u1 + length * w1, origin + side * u0 + length * w1};
                    const glm::vec3 c = colour * (0.9f + 0.1f * float((i + j) % 2));
                    for (int k : {0, 1, 2, 0, 2, 3})
                        v.insert(v.end(), {p[k].x, p[k].y, p[k].z, normal.x, normal.y, normal.z, c.x, c.y, c.z});
                }
        };
        surface({-8, 0, 0}, {16, 0, 0}, {0, 1, 0}, {0.2f, 0.2f, 0.22f});
        surface({-8, 0, 0}, {0, 20, 0}, {1, 0, 0}, {0.6f, 0.45f, 0.3f});
        surface({8, 0, 0}, {0, 20, 0}, {-1, 0, 0}, {0.5f, 0.5f, 0.55f});
        sceneVertices_ = GLsizei(v.size() / 9);
        glGenVertexArrays(1, &sceneVao_);
        glGenBuffers(1, &sceneVbo_);
        glBindVertexArray(sceneVao_);
        glBindBuffer(GL_ARRAY_BUFFER, sceneVbo_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
        for (GLuint a = 0; a < 3; ++a) {
            glVertexAttribPointer(a, 3, GL_FLOAT, GL_FALSE, 9 * sizeof(float),
                                  reinterpret_cast<void*>(size_t(a) * 3 * sizeof(float)));
            glEnableVertexAttribArray(a);
        }
        glBindVertexArray(0);
    }

    // Quads of 112 x 112 pixels in rows over the lower half of the window, from a 256 x 256 disc.
    void MakeUi(size_t quads) {
        std::vector<uint32_t> pixels(256 * 256);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const float d = std::hypot(float(x) - 127.5f, float(y) - 127.5f);
                const uint32_t a = d < 120 ? 230u : 0u, c = d > 110 ? 0xE0u : 0x30u;
                pixels[size_t(y) * 256 + size_t(x)] = (a << 24) | (c << 16) | (c << 8) | c;
            }
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        std::vector<float> v;
        const int perRow = std::max(1, width_ / 112);
        for (size_t i = 0; i < quads; ++i) {
            const float x = float(int(i) % perRow) * 112.0f;
            const float y = float(height_) * 0.5f + float((int(i) / perRow) % 3) * 112.0f;
            const float corners[6][4] = {{x, y, 0, 0}, {x + 112, y, 1, 0},       {x + 112, y + 112, 1, 1},
                                         {x, y, 0, 0}, {x + 112, y + 112, 1, 1}, {x, y + 112, 0, 1}};
            for (const auto& c : corners) v.insert(v.end(), {c[0], c[1], c[2], c[3]});
        }
        uiVertices_ = GLsizei(v.size() / 4);
        glGenVertexArrays(1, &uiVao_);
        glGenBuffers(1, &uiVbo_);
        glBindVertexArray(uiVao_);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glBindVertexArray(0);
    }

    RenderSettings settings_;
    int width_ = 0, height_ = 0, sw_ = 0, sh_ = 0;
    GLuint sceneProgram_ = 0, uiProgram_ = 0, sceneVao_ = 0, sceneVbo_ = 0, uiVao_ = 0, uiVbo_ = 0, texture_ = 0;
    GLsizei sceneVertices_ = 0, uiVertices_ = 0;
    Gl::Target target_;
};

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

// cold: with Mesa's shader cache off, as at the first launch after an install or a driver update.
Launched Launch(const std::string& self, const std::string& what, const Options& o, int width = 1280, int height = 720,
                bool cold = false) {
    if (!o.launches) return {};
    std::vector<double> runs, rss, files, reads;
    int w = 0, h = 0;
    for (int i = 0; i < 5; ++i) {
        const std::string cmd = std::string(cold ? "MESA_SHADER_CACHE_DISABLE=true " : "") + "'" + self + "' --child " +
                                what + " " + std::to_string(NowNs()) + " --size " + std::to_string(width) + "x" +
                                std::to_string(height) + " --content '" + o.content + "'" +
                                (o.scene.empty() ? "" : " --scene '" + o.scene + "'") + " 2>/dev/null";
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
        else if (a == "--screenshot")
            o.shot = next();
        else if (a == "--frames-only")
            o.launches = false;
        else if (a == "--child") {
            child = next();
            launchNs = std::atoll(next().c_str());
        } else if (a == "--size") {
            if (std::sscanf(next().c_str(), "%dx%d", &childWidth, &childHeight) != 2) return 2;
        } else {
            std::fprintf(stderr,
                         "usage: velotrix_frame_bench [--content DIR] [--scene NAME] [--frames N] [--quality LEVEL] "
                         "[--screenshot FILE] [--frames-only]\n");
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
    const double cpu0 = ProcessCpuMs();
    const auto race = timeFrames([&] {
        backend->PollEvents(*engine);
        engine->RunFrame(1.0 / 60);
        backend->Draw(*engine);
        backend->Present(*engine);
    });
    const double raceCpu = (ProcessCpuMs() - cpu0) / double(o.frames + 20);
    const double raceRss = ResidentMb(); // the race after its timed frames
    if (!o.shot.empty()) {
        std::string error;
        if (!backend->SaveScreenshot(o.shot, &error)) std::fprintf(stderr, "velotrix_frame_bench: %s\n", error.c_str());
    }
    if (std::getenv("VELOTRIX_BENCH_SPLIT")) {
        const auto a = timeFrames([&] { engine->RunFrame(1.0 / 60); });
        const auto b = timeFrames([&] { backend->Draw(*engine); });
        const auto c = timeFrames([&] { backend->Present(*engine); });
        std::printf("split_run_ms=%.3f\nsplit_draw_ms=%.3f\nsplit_present_ms=%.3f\n", Percentile(a, 0.5),
                    Percentile(b, 0.5), Percentile(c, 0.5));
    }
    const DisplayMode view = engine->display().CurrentResolution();
    MinimalFrame minimalFrame;
    std::vector<double> minimal;
    if (minimalFrame.Init(backend->LastTriangleCount(), backend->LastQuadCount(), backend->Quality().Settings(),
                          view.width, view.height))
        minimal = timeFrames([&] {
            minimalFrame.Draw();
            backend->Present(*engine);
        });
    const auto empty = timeFrames([&] {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        backend->Present(*engine);
    });
    const double raceMedian = Percentile(race, 0.5), raceP99 = Percentile(race, 0.99);
    const double emptyMedian = Percentile(empty, 0.5), minimalMedian = Percentile(minimal, 0.5);
    const size_t triangles = backend->LastTriangleCount();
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
    const Launched coldGame = Launch(exe, "startup", o, 1280, 720, true);
    const Launched coldBare = Launch(exe, "bare", o, bareWindow.width, bareWindow.height, true);

    std::printf("race_median_ms=%.3f\n", raceMedian);
    std::printf("race_p99_ms=%.3f\n", raceP99);
    std::printf("race_cpu_ms=%.3f\n", raceCpu);
    std::printf("empty_median_ms=%.3f\n", emptyMedian);
    std::printf("minimal_median_ms=%.3f\n", minimalMedian);
    std::printf("race_over_minimal=%.3f\n", minimalMedian > 0 ? raceMedian / minimalMedian : 0.0);
    std::printf("p99_over_median=%.3f\n", raceMedian > 0 ? raceP99 / raceMedian : 0.0);
    if (o.launches) {
        std::printf("startup_ms=%.3f\n", startup);
        std::printf("bare_window_startup_ms=%.3f\n", bare);
        std::printf("startup_ratio=%.3f\n", bare > 0 ? startup / bare : 0.0);
        std::printf("startup_cold_ms=%.3f\n", coldGame.ms);
        std::printf("bare_window_startup_cold_ms=%.3f\n", coldBare.ms);
        std::printf("startup_cold_ratio=%.3f\n", coldBare.ms > 0 ? coldGame.ms / coldBare.ms : 0.0);
        std::printf("rss_mb=%.1f\n", game.rssMb);
        std::printf("bare_window_rss_mb=%.1f\n", bareWindow.rssMb);
        std::printf("rss_over_bare_mb=%.1f\n", game.rssMb - bareWindow.rssMb);
        std::printf("startup_files=%.0f\nstartup_file_reads=%.0f\n", game.files, game.reads);
    }
    std::printf("race_rss_mb=%.1f\n", raceRss);
    if (o.launches) {
        std::printf("race_bare_window_rss_mb=%.1f\n", raceBareWindow.rssMb);
        std::printf("race_rss_over_bare_mb=%.1f\n", raceRss - raceBareWindow.rssMb);
    }
    std::printf("race_meshes=%zu\nrace_ui_quads=%zu\nrace_ui_draws=%zu\n", meshes, quads, uiDraws);
    std::printf("race_meshes_drawn=%zu\nrace_triangles=%zu\n", meshesDrawn, triangles);
    std::printf("race_drawn_fraction=%.3f\n", meshes > 0 ? double(meshesDrawn) / double(meshes) : 0.0);
    std::printf("race_shadow_meshes_drawn=%zu\n", shadowDrawn);
    std::printf("quality_level=%d\n", level);
    std::printf("race_window=%dx%d\nfirst_window=%dx%d\n", raceWindow.width, raceWindow.height, game.width,
                game.height);
    std::printf("race_scene=%s\n", sceneName.c_str());
    return 0;
}
