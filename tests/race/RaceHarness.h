// A race set-up for tests, the soak run and the benchmark: the shipped content copied to a temporary
// folder with a fixture catalogue and car added (tests/race/fixtures/overlay), a data folder holding a
// save file with a selected car and the garage's two timings, and an engine that starts a race scene
// by name, as the garage does. Needs no test framework.
#pragma once
#include "data/GameAssets.h"
#include "data/PreferenceKeys.h"
#include "platform/Content.h"
#include "platform/Engine.h"
#include "race/GameManager.h"
#include "vehicle/VehicleController.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace Korvane::Velotrix {
void RegisterGameTypes();
}

namespace RaceTest {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Content and data folders for one run; removed afterwards.
struct RaceFolders {
    fs::path root, content, data;
    explicit RaceFolders(const std::string& name) {
        root = fs::temp_directory_path() / ("velotrix-race-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(root);
        content = root / "content";
        data = root / "data";
        fs::create_directories(data);
        fs::copy(VELOTRIX_CONTENT_DIR, content, fs::copy_options::recursive);
        fs::copy(fs::path(VELOTRIX_TEST_DIR) / "race/fixtures/overlay", content,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::copy_file(fs::path(VELOTRIX_TEST_DIR) / "race/fixtures/GameData.json", data / "GameData.json");
        PinDashboards();
    }
    // The dashboards' windows and scales the expected files were worked out with, whatever the shipped
    // dashboards hold now (their tuning belongs to the game's balance, not to these rules). Every
    // session of a process copies the same shipped template, so its pinned text is made once.
    void PinDashboards() {
        const fs::path file = content / "templates" / "UI Manager.json";
        static const std::string pinned = PinnedDashboards(ReadFile(file));
        std::ofstream(file) << pinned;
    }
    static std::string PinnedDashboards(const std::string& text) {
        auto ui = nlohmann::ordered_json::parse(text);
        for (auto& component : ui["components"]) {
            if (component["type"] != "UIManager") continue;
            for (auto& dashboard : component["inGameUI"]["gameUI"]["dashboards"]) {
                dashboard["perfectStartRange"] = {-50, 50};
                dashboard["perfectShiftRange"] = {-50, 50};
                dashboard["tachometerLimits"] = {-100, 100};
                dashboard["speedometerLimits"] = {-100, 100};
                dashboard["nitrometerLimits"] = {-100, 100};
                dashboard["maxSpeed"] = 280;
                dashboard["minSpeed"] = 20;
            }
        }
        return ui.dump(1);
    }
    ~RaceFolders() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    RaceFolders(const RaceFolders&) = delete;
    RaceFolders& operator=(const RaceFolders&) = delete;
};

// An engine on those folders, with the progress read into the catalogue and the timings stored, as
// the garage leaves them when it starts a race.
// prepare may change the folders before anything is loaded from them.
struct RaceSession {
    using Prepare = std::function<void(RaceFolders&)>;
    RaceFolders folders;
    bool prepared;
    Platform::Engine engine;
    std::shared_ptr<Korvane::Velotrix::GameAssets> catalogue;

    RaceSession(const std::string& name, uint64_t seed, int countdown = 5, const Prepare& prepare = {},
                bool silent = false)
            : folders(name), prepared(Run(prepare, folders)),
              engine(Platform::EngineConfig{folders.content, folders.data, seed}) {
        using namespace Korvane::Velotrix;
        if (silent) engine.SetAudio(std::make_unique<Platform::SilentAudio>());
        engine.SetSceneNames(Platform::LoadSceneList(engine.resources()));
        engine.prefs().SetInt(PreferenceKeys::kStartGameTimer, countdown);
        engine.prefs().SetInt(PreferenceKeys::kFindingOpponentsTimer, 5);
        catalogue = engine.resources().Load<GameAssets>(GameAssets::kTypeName);
        if (catalogue) catalogue->LoadProgress();
    }

    // The game's types and actions are registered before the engine is made: the engine binds the
    // registered actions' default keys when it is created.
    static bool Run(const Prepare& prepare, RaceFolders& folders) {
        Korvane::Velotrix::RegisterGameTypes();
        if (prepare) prepare(folders);
        return true;
    }

    // Builds the scene of that name at once (before the first frame).
    bool Start(const std::string& scene) {
        const auto& names = engine.SceneNames();
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == scene) return engine.LoadFirstScene(int(i));
        return false;
    }
    Korvane::Velotrix::GameManager* Race() { return engine.FindComponent<Korvane::Velotrix::GameManager>(); }
    void Frame(double seconds = 1.0 / 60.0) { engine.RunFrame(seconds); }
    fs::path SaveFile() const { return folders.data / "GameData.json"; }
};

// Plays the race of the active scene to its results as a player does, through input events only:
// holds the gas button for the last second of the countdown, shifts up with E every 2.5 s after the
// start, lights nitro once. Returns false when the results did not come within maxFrames. eachFrame,
// when given, sees every frame once it has run.
inline bool PlayToResults(RaceSession& s, long long maxFrames = 20000, const std::function<void()>& eachFrame = {}) {
    using Platform::InputEvent;
    auto push = [&](InputEvent::Kind kind, const std::string& path) {
        InputEvent e;
        e.kind = kind;
        e.path = path;
        s.engine.input().Push(e);
    };
    bool gasHeld = false, nitro = false;
    double nextShift = 0;
    // The race controller is looked up again only once the one found is gone (a walk of the whole
    // scene each frame would cost as much as a good part of the frame it plays).
    Platform::Ref<Korvane::Velotrix::GameManager> found;
    for (long long f = 0; f < maxFrames; ++f) {
        s.Frame();
        if (eachFrame) eachFrame();
        if (!found) found = s.Race();
        Korvane::Velotrix::GameManager* race = found.Get();
        if (!race || !race->playerController) continue;
        if (race->hasPlayerFinished) return true;
        if (!race->gameStarted) {
            const float remaining = race->countdownValue - race->currentTimerValue;
            if (!gasHeld && remaining < 0.95f) {
                push(InputEvent::Kind::WidgetPress, "Race Screen/Dashboard 1/Gas");
                gasHeld = true;
            }
            continue;
        }
        if (nextShift == 0) nextShift = race->playerTime + 2.5;
        if (race->playerTime >= nextShift) {
            push(InputEvent::Kind::KeyDown, "E");
            push(InputEvent::Kind::KeyUp, "E");
            if (!nitro) {
                push(InputEvent::Kind::KeyDown, "Space");
                push(InputEvent::Kind::KeyUp, "Space");
                nitro = true;
            }
            nextShift += 2.5;
        }
    }
    return false;
}

// Resident memory of this process in kilobytes (0 where it cannot be read).
inline long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

} // namespace RaceTest
