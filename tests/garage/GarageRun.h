// The real garage, launched headless on a copy of the shipped content (race scenes stubbed when the
// checkout has none; car parameters, prices and upgrade stages pinned to tests/garage/fixtures/
// pinned_tuning.json, so retuning the balance does not move the expected files), with its own data
// folder. Scripts from tests/garage/scripts drive it as a player;
// the test then looks at what the scripts cannot see (colours, the car on show, the catalogue).
#pragma once
#include "garage/MenuManager.h"
#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/RunLoop.h"
#include "platform/ScriptRunner.h"
#include "vehicle/VehicleController.h"

#include <gtest/gtest.h>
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

namespace GarageTest {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

inline std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline fs::path Fixture(const std::string& name) { return fs::path(VELOTRIX_TEST_DIR) / "garage" / "fixtures" / name; }

// An expected save file of tests/garage/scripts/expected, without its final line break (the game
// writes none).
inline std::string Expected(const std::string& name) {
    std::string text = Read(fs::path(VELOTRIX_TEST_DIR) / "garage" / "scripts" / "expected" / name);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

class GarageRun {
public:
    // A folder per test: content/ (a copy, patched by patchGarage when given) and data/ (empty, or
    // holding the save file fixture saveFixture).
    explicit GarageRun(const std::string& saveFixture = "",
                       const std::function<void(Json& menuManager)>& patchGarage = {}) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        root = fs::temp_directory_path() / ("velotrix-garage-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(root);
        fs::create_directories(root);
        content = root / "content";
        data = root / "data";
        fs::copy(VELOTRIX_CONTENT_DIR, content, fs::copy_options::recursive);
        fs::create_directories(data);
        // The numbers the expected files were worked out with, whatever the shipped balance is now.
        const Json pinned = Json::parse(Read(Fixture("pinned_tuning.json")));
        for (const auto& [carName, carInfo] : pinned["carInfo"].items()) {
            const fs::path file = content / "templates" / (carName + ".json");
            Json car = Json::parse(Read(file));
            for (Json& c : car["components"])
                if (c["type"] == "VehicleController") c["carInfo"] = carInfo;
            std::ofstream(file) << car.dump(1);
        }
        Json scene = Json::parse(Read(content / "scenes" / "Garage.json"));
        for (Json& o : scene["objects"])
            for (Json& c : o["components"]) {
                if (c["type"] != "MenuManager") continue;
                const Json& tuning = pinned["menuManager"];
                for (size_t i = 0; i < c["cars"].size() && i < tuning["cars"].size(); ++i) {
                    c["cars"][i]["price"] = tuning["cars"][i]["price"];
                    c["cars"][i]["level"] = tuning["cars"][i]["level"];
                }
                c["upgradeParameters"] = tuning["upgradeParameters"];
                c["upgradesType"] = tuning["upgradesType"];
                if (patchGarage) patchGarage(c);
            }
        std::ofstream(content / "scenes" / "Garage.json") << scene.dump(1);
        if (!saveFixture.empty()) fs::copy_file(Fixture(saveFixture), data / "GameData.json");
    }
    ~GarageRun() {
        engine.reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // Starts the game as the program does: scene 0, the garage.
    void Launch(uint64_t seed = 7) {
        engine.reset();
        engine = std::make_unique<Platform::Engine>(Platform::EngineConfig{content, data, seed});
        Korvane::Velotrix::RegisterGameTypes();
        engine->SetSceneNames(Platform::LoadSceneList(engine->resources()));
        ASSERT_TRUE(engine->LoadFirstScene(0));
    }

    // Runs a script of tests/garage/scripts to its end; true when every line held.
    ::testing::AssertionResult Play(const std::string& script) {
        Platform::ScriptRunner runner;
        std::string error;
        const fs::path file = fs::path(VELOTRIX_TEST_DIR) / "garage" / "scripts" / script;
        if (!runner.Load(file, &error)) return ::testing::AssertionFailure() << error;
        const int code = Platform::RunGame(*engine, nullptr, &runner, {});
        if (code != 0) return ::testing::AssertionFailure() << runner.Error();
        return ::testing::AssertionSuccess();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->RunFrame(1.0 / 60.0);
    }

    Korvane::Velotrix::MenuManager* Menu() const { return engine->FindComponent<Korvane::Velotrix::MenuManager>(true); }
    Korvane::Velotrix::UIManager& Ui() const { return *Menu()->currentUIManager; }
    std::string SaveFile() const { return Read(data / "GameData.json"); }

    fs::path root, content, data;
    std::unique_ptr<Platform::Engine> engine;
};

} // namespace GarageTest
