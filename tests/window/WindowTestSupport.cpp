/*
 * Lets window tests build UI in code, run shell commands, get an X display, use scratch folders
 * and read screenshots back. Some state lasts for the whole process: the DISPLAY variable, the id
 * of a started Xvfb and the list of folders made. The server and the folders are cleaned up when
 * the test program exits normally. A display must be ensured before a window is opened through
 * X11.
 */
#include "WindowTestSupport.h"

#include "platform/Scene.h"

#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace WindowTest {

using namespace Platform;

GameObject* AddCanvas(Scene& scene, const std::string& name) {
    auto o = std::make_unique<GameObject>(name);
    o->AddComponent<Canvas>();
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    // Taken before the move below, which leaves o empty; the scene owns the object from then on.
    GameObject* raw = o.get();
    scene.AddRoot(std::move(o));
    return raw;
}

GameObject* AddWidget(GameObject* parent, const std::string& name, float x, float y, float w, float h) {
    GameObject* o = parent->CreateChild(name);
    auto* rt = o->AddComponent<RectTransform>();
    // Anchored at the parent's top-left corner, placed by its own top-left corner.
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0, 0};
    rt->anchoredPosition = {x, y};
    rt->sizeDelta = {w, h};
    return o;
}

// Captures standard output only, so a caller who wants error text adds 2>&1 to the command. The
// status is -1 both when the shell cannot be started and when a signal ends it.
std::string Shell(const std::string& command, int* status) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        if (status) *status = -1;
        return out;
    }
    std::array<char, 256> buf{};
    while (fgets(buf.data(), int(buf.size()), p)) out += buf.data();
    const int rc = pclose(p);
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

namespace {
pid_t xvfbPid = 0;
void StopXvfb() {
    if (xvfbPid > 0) kill(xvfbPid, SIGTERM);
}
} // namespace

bool EnsureXDisplay() {
    const char* d = std::getenv("DISPLAY");
    if (d && *d) return true;
    static bool started = false;
    if (started) return true;
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        // Reached only when Xvfb cannot be run. _exit skips the static destructors copied by the
        // fork, which would delete the parent's temporary folders.
        _exit(127);
    }
    // The parent must drop its write end, or the read loop would never see end of file when Xvfb
    // dies before writing a number.
    close(fds[1]);
    if (pid < 0) return false;
    // Xvfb writes the display number it took once it is ready.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return false;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    started = true;
    xvfbPid = pid;
    std::atexit(StopXvfb);
    return true;
}

bool EnsurePrivateXDisplay() {
    static bool privateServer = false;
    if (!privateServer && !Shell("command -v Xvfb").empty()) {
        // Gets EnsureXDisplay past its check for an existing display; the flag keeps later calls
        // from clearing the variable again.
        unsetenv("DISPLAY");
        privateServer = true;
    }
    return EnsureXDisplay();
}

namespace {
// Removes the test's folders when the test program ends.
struct TempFolders {
    std::vector<std::filesystem::path> made;
    ~TempFolders() {
        std::error_code ec;
        for (const auto& d : made) std::filesystem::remove_all(d, ec);
    }
} tempFolders;
} // namespace

std::filesystem::path TempFolder(const std::string& name) {
    // The process id keeps test programs running in parallel apart; within one process, a repeated
    // name empties the earlier folder.
    auto dir = std::filesystem::temp_directory_path() / ("velotrix-" + name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    tempFolders.made.push_back(dir);
    return dir;
}

Shot LoadShot(const std::filesystem::path& file) {
    Shot s;
    SDL_Surface* raw = IMG_Load(file.string().c_str());
    if (!raw) return s;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(raw);
    if (!c) return s;
    s.w = c->w;
    s.h = c->h;
    // pitch counts bytes and may include row padding, hence the division by 4 to index 32-bit
    // pixels.
    for (int y = 0; y < c->h; ++y)
        for (int x = 0; x < c->w; ++x) s.pixels.push_back(static_cast<uint32_t*>(c->pixels)[y * c->pitch / 4 + x]);
    SDL_FreeSurface(c);
    return s;
}

std::unique_ptr<Platform::SdlBackend> OpenTestWindow(Platform::Engine& engine, std::string* error) {
    Platform::SdlOptions options;
    options.width = 640;
    options.height = 360;
    options.audio = false;
    options.vsync = false;
    auto backend = Platform::SdlBackend::Create(engine, options, error);
    if (backend) backend->SetPacing(false);
    return backend;
}

} // namespace WindowTest
