// The content check across files: each broken copy of the shipped content is refused once, naming
// the file and the field that hold the dangling reference or the repeated id.
#include "platform/Content.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

namespace Korvane::Velotrix {
void RegisterGameTypes();
}

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Throws on a syntax error. The ordered type keeps members as written when Edit saves the file
// again.
Json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str());
}

// The component of the given type in a template or on a scene's root object of that name.
Json& ComponentOf(Json& object, const std::string& type) {
    // Returns a reference into the document, so changes through it are saved by Edit. A missing
    // component throws: otherwise a renamed type would leave the copy undamaged.
    for (Json& c : object["components"])
        if (c["type"] == type) return c;
    throw std::runtime_error("no component " + type);
}
Json& Root(Json& scene, const std::string& name) {
    // Uses value with a default because an object need not have a name of its own.
    for (Json& o : scene["objects"])
        if (o.value("name", "") == name) return o;
    throw std::runtime_error("no object " + name);
}

struct Case {
    const char* what;
    // Receives the root of a fresh content copy and breaks one thing in it.
    std::function<void(const fs::path& content)> damage;
    const char* file;       // the one problem reported: its file,
    const char* fieldEnd;   // the end of its field path,
    const char* reasonPart; // and words of its reason
};

// Edits one JSON file of the content copy.
void Edit(const fs::path& file, const std::function<void(Json&)>& edit) {
    // The document is read completely before the same path is opened for writing, which empties
    // the file. The one-space indent is not the canonical layout, but the content check does not
    // report layout.
    Json doc = ReadJson(file);
    edit(doc);
    std::ofstream(file) << doc.dump(1);
}
std::function<void(const fs::path&)> Garage(std::function<void(Json& menu)> edit) {
    // Captures the edit by value, because the returned function is stored in a Case and runs after
    // this call has ended.
    return [edit](const fs::path& content) {
        Edit(content / "scenes/Garage.json",
             [&](Json& scene) { edit(ComponentOf(Root(scene, "Garage"), "MenuManager")); });
    };
}
std::function<void(const fs::path&)> Car(const std::string& name, std::function<void(Json& car)> edit) {
    return [name, edit](const fs::path& content) {
        Edit(content / "templates" / (name + ".json"), [&](Json& car) { edit(car); });
    };
}

// The first component of that type anywhere in an object's tree.
Json* FindComponent(Json& object, const std::string& type) {
    // Searches depth first, an object's own components before its children. Testing with contains
    // keeps the search from adding empty members to the document. The pointer leads into that
    // document and holds while its arrays are unchanged.
    if (object.contains("components"))
        for (Json& c : object["components"])
            if (c["type"] == type) return &c;
    if (object.contains("children"))
        for (Json& child : object["children"])
            if (Json* found = FindComponent(child, type)) return found;
    return nullptr;
}
std::function<void(const fs::path&)> UiComponent(const std::string& type, std::function<void(Json&)> edit) {
    return [type, edit](const fs::path& content) {
        Edit(content / "templates/UI Manager.json", [&](Json& ui) {
            // The component sits somewhere below the template's root, so the search goes through
            // the tree, where ComponentOf would look at the root alone.
            Json* component = FindComponent(ui, type);
            if (!component) throw std::runtime_error("no component " + type);
            edit(*component);
        });
    };
}

TEST(ContentReferences, EachBrokenCopyIsRefusedOnceWithFileAndField) {
    Korvane::Velotrix::RegisterGameTypes();
    // Indices in field paths start at 0, race scene numbers at 1: the shipped menu names two
    // races, so a pushed name is levelsNames[2] and asks for race scene number 3. For a repeated
    // value the later entry is reported, with the earlier one in the reason. The saloon given
    // "hatchback" is thus reported as cars[1] in the Garage scene, though the edit was made in its
    // template, because the clash exists in the shop list. A reference to a template is written
    // with a leading @.
    const Case cases[] = {
        {"a race scene beyond the scene list", Garage([](Json& m) { m["levelsNames"].push_back("Race Snow"); }),
         "scenes/Garage.json", "MenuManager.levelsNames[2]", "no race scene number 3 for \"Race Snow\""},
        {"a race scene under another name", Garage([](Json& m) { m["levelsNames"][1] = "Race Snow"; }),
         "scenes/Garage.json", "MenuManager.levelsNames[1]", "\"Race Snow\" is not race scene number 2"},
        {"two shop cars with one carId",
         Car("Solenne Saloon", [](Json& car) { ComponentOf(car, "VehicleController")["carId"] = "hatchback"; }),
         "scenes/Garage.json", "MenuManager.cars[1].vehicleController",
         "carId \"hatchback\" is already that of cars[0]"},
        {"one car twice in the shop", Garage([](Json& m) { m["cars"][3]["vehicleController"] = "@Ramhorn V8"; }),
         "scenes/Garage.json", "MenuManager.cars[3].vehicleController", "is already that of cars[2]"},
        {"a shop car without a carId",
         Car("Pipit Hatch", [](Json& car) { ComponentOf(car, "VehicleController")["carId"] = ""; }),
         "scenes/Garage.json", "MenuManager.cars[0].vehicleController", "has no carId"},
        {"two opponents under one name",
         Garage([](Json& m) { m["opponentCars"][4]["name"] = m["opponentCars"][1]["name"]; }), "scenes/Garage.json",
         "MenuManager.opponentCars[4].name", "is already that of opponentCars[1]"},
        {"one avatar twice", Garage([](Json& m) { m["defaultAvatars"][5] = m["defaultAvatars"][2]; }),
         "scenes/Garage.json", "MenuManager.defaultAvatars[5]", "is already that of defaultAvatars[2]"},
        {"a dashboard the race screen lacks",
         Car("Ramhorn V8", [](Json& car) { ComponentOf(car, "VehicleController")["selectedDashboard"] = 2; }),
         "templates/Ramhorn V8.json", "VehicleController.selectedDashboard", "no dashboard 2 on the race screen"},
        {"a dashboard below the first",
         Car("Ramhorn V8", [](Json& car) { ComponentOf(car, "VehicleController")["selectedDashboard"] = -1; }),
         "templates/Ramhorn V8.json", "VehicleController.selectedDashboard", "no dashboard -1"},
        {"a missing picture", Garage([](Json& m) { m["opponentCars"][0]["avatar"] = "avatar_99"; }),
         "scenes/Garage.json", "opponentCars[0].avatar", "no picture named \"avatar_99\""},
        {"a missing sound",
         Car("Pipit Hatch", [](Json& car) { ComponentOf(car, "VehicleController")["nitroAudioClip"] = "whoosh"; }),
         "templates/Pipit Hatch.json", "nitroAudioClip", "no sound named \"whoosh\""},
        {"a missing template placed",
         Car("Pipit Hatch",
             [](Json& car) {
                 // The braces build one child object, {"template": "Spoiler"}, which places a
                 // template rather than referring to one as the @ form does.
                 car["children"].push_back({{"template", "Spoiler"}});
             }),
         "templates/Pipit Hatch.json", ".template", "no template named \"Spoiler\""},
        {"a missing template referred to",
         Garage([](Json& m) { m["opponentCars"][2]["vehicleController"] = "@Tractor"; }), "scenes/Garage.json",
         "opponentCars[2].vehicleController", "no template named \"Tractor\""},
        {"a settings switch of a preference the game lacks",
         UiComponent("PreferenceSwitch", [](Json& c) { c["preference"] = "Ghosts"; }), "templates/UI Manager.json",
         "PreferenceSwitch.preference", "\"Ghosts\" is no preference a switch can serve (\"Ghost\", \"SpeedUnits\")"},
        {"a listed scene without its file",
         [](const fs::path& content) {
             // The shipped list has three scenes, so the new name is scenes[3]. Appending leaves
             // the numbers of the earlier scenes as they were, and no other reference breaks.
             Edit(content / "scenes.json", [](Json& s) { s["scenes"].push_back("Race Moon"); });
         },
         "scenes.json", "scenes[3]", "no scene file scenes/Race Moon.json"},
    };
    // The cases share this folder, so each one removes it and copies the content again; damage
    // left from the case before would add a second error.
    const fs::path root = fs::temp_directory_path() / ("velotrix-references-" + std::to_string(::getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root);
        fs::copy(VELOTRIX_CONTENT_DIR, root, fs::copy_options::recursive);
        c.damage(root);
        const std::vector<Platform::ContentError> errors = Platform::CheckContent(root);
        std::string all;
        for (const auto& e : errors) all += e.ToString() + "\n";
        // One mistake must give one error, not a trail of errors that follow from it. The check is
        // not fatal, so the remaining cases still run, and an empty list is skipped before
        // errors[0] is read.
        EXPECT_EQ(errors.size(), 1u) << all;
        if (errors.empty()) continue;
        const Platform::ContentError& e = errors[0];
        EXPECT_EQ(e.file, c.file) << all;
        // The path may begin with the objects leading to the component, so its end alone is
        // compared.
        EXPECT_TRUE(e.field.ends_with(c.fieldEnd)) << all;
        EXPECT_NE(e.reason.find(c.reasonPart), std::string::npos) << all;
    }
    fs::remove_all(root);
}

} // namespace
