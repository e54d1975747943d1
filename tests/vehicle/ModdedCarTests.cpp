// A modder brings a car by files alone: a model from outside the game's own generator (written by
// hand here, as any modelling program's glTF export would be), a template made from a shipped car's
// with the model's name, and a line in the garage's list of cars. The content check passes it, and a
// player buys it and races it from launch.
#include "HandMadeModel.h"
#include "platform/Content.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace Korvane::Velotrix {
void RegisterGameTypes();
}

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

Json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str());
}

int RunGame(const std::string& command, std::string* output) {
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    std::array<char, 4096> buffer;
    size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output->append(buffer.data(), got);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(ModdedCar, ACarBroughtAsFilesIsCheckedBoughtAndRaced) {
    Korvane::Velotrix::RegisterGameTypes();
    const fs::path root = fs::temp_directory_path() / ("velotrix-modded-car-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    const fs::path content = root / "content";
    fs::copy(VELOTRIX_CONTENT_DIR, content, fs::copy_options::recursive);

    // The three files of the car: its model, its template (a shipped car's, renamed, on the new
    // model, in a colour of its own) and the garage's list with the car first in the shop.
    std::ofstream(content / "models/kit_coupe.glb", std::ios::binary) << HandMadeModel::Car();
    Json car = ReadJson(content / "templates/Pipit Hatch.json");
    car["name"] = "Kit Coupe";
    car["model"] = "kit_coupe";
    for (Json& c : car["components"]) {
        if (c["type"] == "VehicleController") c["carId"] = "kit_coupe";
        if (c["type"] == "Paint") c["color"] = "#2E8B57FF";
    }
    std::ofstream(content / "templates/Kit Coupe.json") << car.dump(2);
    Json garage = ReadJson(content / "scenes/Garage.json");
    for (Json& o : garage["objects"])
        if (o.value("name", "") == "Garage")
            for (Json& c : o["components"])
                if (c["type"] == "MenuManager")
                    c["cars"].insert(
                        c["cars"].begin(),
                        Json::object({{"vehicleController", "@Kit Coupe"}, {"price", 1000}, {"level", 1}}));
    std::ofstream(content / "scenes/Garage.json") << garage.dump(2);

    std::string report;
    for (const auto& e : Platform::CheckContent(content)) report += e.ToString() + "\n";
    EXPECT_EQ(report, "") << "the modded content should pass the check";

    const fs::path script = root / "race.txt";
    std::ofstream(script) << "frames 1\n"
                             "click Main Menu/Buttons/Cars\n"
                             "frames 1\n"
                             "expect-text \"Car Shop/Name\" \"Kit Coupe\"\n"
                             "click Car Shop/Select\n"
                             "frames 1\n"
                             "expect-text \"Car Shop/Select/Text\" Selected\n"
                             "click Car Shop/Back\n"
                             "frames 1\n"
                             "click Main Menu/Buttons/Start\n"
                             "frames 2\n"
                             "wait-active \"Race Screen\" true 10\n"
                             "key W down\n"
                             "wait 12\n"
                             "key E down\nkey E up\nwait 2\nkey E down\nkey E up\nwait 2\nkey E down\nkey E up\n"
                             "wait-active \"Game Over\" true 60\n"
                             "expect-active \"Game Over/Result\" true\n"
                             "quit\n";
    std::string output;
    const int code =
        RunGame(std::string("'") + VELOTRIX_BINARY + "' --headless --seed 1 --content '" + content.string() +
                    "' --data-dir '" + (root / "data").string() + "' --script '" + script.string() + "'",
                &output);
    EXPECT_EQ(code, 0) << output;
    fs::remove_all(root);
}
