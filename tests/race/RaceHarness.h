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

    RaceSession(const std::string& name, uint64_t seed, int countdown = 5, const Prepare& prepare = {})
        : folders(name), prepared(Run(prepare, folders)),
          engine(Platform::EngineConfig{folders.content, folders.data, seed}) {
        using namespace Korvane::Velotrix;
        RegisterGameTypes();
        engine.SetSceneNames(Platform::LoadSceneList(engine.resources()));
        engine.prefs().SetInt(PreferenceKeys::kStartGameTimer, countdown);
        engine.prefs().SetInt(PreferenceKeys::kFindingOpponentsTimer, 5);
        catalogue = engine.resources().Load<GameAssets>(GameAssets::kTypeName);
        if (catalogue) GameAssets::LoadDataFromFile(catalogue->valuesToSave);
    }

    static bool Run(const Prepare& prepare, RaceFolders& folders) {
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

} // namespace RaceTest
