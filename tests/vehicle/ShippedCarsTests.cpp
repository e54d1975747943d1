// The six cars the game ships: each template loads, its gearbox can be driven through every gear, a
// perfect shift never throws the car past its next gear's limit, the power term stays out of play,
// every car has its own id and engine sound, spinning wheels and lights, and its dashboard exists;
// each is built on a model with tyres and rims, tail pipes and a glossy paint, within its triangle budget.
#include "platform/Audio.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "ui/UIManager.h"
#include "vehicle/VehicleController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include <set>
#include <string>

namespace Korvane::Velotrix {
void RegisterGameTypes();
namespace {

// In price and level order.
const char* const kCars[] = {"Pipit Hatch",   "Solenne Saloon", "Ramhorn V8",
                             "Falcata Sport", "Stravos Super",  "Zephon Hyper"};

// The top of the dashboards' perfect-shift window, as a share of the gear's limit, and the boost a
// perfect shift gives the player.
constexpr float kShiftWindowTop = 0.975f;
constexpr float kPerfectShiftBoost = 1.10f;

bool HasChildNamedLike(const Platform::GameObject& o, const std::string& part) {
    if (o.name.find(part) != std::string::npos) return true;
    for (const auto& c : o.Children())
        if (HasChildNamedLike(*c, part)) return true;
    return false;
}

TEST(ShippedCars, EveryTemplateIsADrivableCarOfItsOwn) {
    RegisterGameTypes();
    Platform::Resources resources(VELOTRIX_CONTENT_DIR);
    Platform::GameObject* uiTemplate = resources.LoadTemplate("UI Manager");
    ASSERT_NE(uiTemplate, nullptr);
    const auto* ui = uiTemplate->GetComponentInChildren<UIManager>(true);
    ASSERT_NE(ui, nullptr);
    const size_t dashboards = ui->inGameUI.gameUI.dashboards.size();
    std::set<std::string> ids;
    std::set<const Platform::AudioClip*> engines; // clips load once per name, so one pointer per sound
    for (const char* name : kCars) {
        SCOPED_TRACE(name);
        Platform::GameObject* root = resources.LoadTemplate(name);
        ASSERT_NE(root, nullptr);
        const auto* car = root->GetComponent<VehicleController>();
        ASSERT_NE(car, nullptr);
        const CarHelper::CarInfo& info = car->carInfo;

        ASSERT_GE(car->gears.size(), 4u);
        ASSERT_LE(car->gears.size(), 7u);
        for (size_t g = 1; g < car->gears.size(); ++g) {
            const auto& low = car->gears[g - 1];
            const auto& high = car->gears[g];
            EXPECT_GT(high.maxTransferSpeed, low.maxTransferSpeed) << "gear " << g + 1;
            EXPECT_GE(high.enginePitch, low.enginePitch) << "gear " << g + 1;
            EXPECT_LT(float(low.maxTransferSpeed) * kShiftWindowTop * kPerfectShiftBoost, float(high.maxTransferSpeed))
                << "a perfect shift out of gear " << g << " lands above gear " << g + 1 << "'s limit";
        }
        // The up-shift refuses above MaxSpeed - 5, so the last gear must be reachable below it; the last
        // gear reaches past the top speed, so the top speed (which engine stages raise) caps the car.
        EXPECT_LE(car->gears[car->gears.size() - 2].maxTransferSpeed, info.MaxSpeed - 5);
        EXPECT_GT(car->gears.back().maxTransferSpeed, info.MaxSpeed);
        // Power counts only in whole multiples of Mass. A full set of upgrade stages can about double
        // Power over Mass, so the shipped cars stay below 40 per cent and never reach the first multiple.
        EXPECT_LT(info.Power * 5, info.Mass * 2);

        EXPECT_GE(car->selectedDashboard, 0);
        EXPECT_LT(size_t(car->selectedDashboard), dashboards) << "the race screen has no such dashboard";
        EXPECT_TRUE(car->carImage) << "the mini map needs the car's picture";
        EXPECT_TRUE(ids.insert(car->carId).second) << "carId " << car->carId << " used twice";
        ASSERT_TRUE(car->engineAudioClip);
        EXPECT_TRUE(engines.insert(car->engineAudioClip.Get()).second) << "engine sound shared";
        EXPECT_NE(car->engineAudioSource.Get(), nullptr);
        EXPECT_NE(car->switchGearAudioSource.Get(), nullptr);
        EXPECT_NE(car->nitroAudioSource.Get(), nullptr);
        EXPECT_TRUE(car->switchGearAudioClip);
        EXPECT_TRUE(car->nitroAudioClip);

        ASSERT_NE(car->rotationPart.Get(), nullptr);
        ASSERT_EQ(car->wheels.size(), 4u);
        for (const auto& wheel : car->wheels) {
            ASSERT_NE(wheel.Get(), nullptr);
            EXPECT_NE(wheel->Parent(), car->rotationPart.Get()) << "wheels stay on the ground while the body leans";
        }
        EXPECT_TRUE(HasChildNamedLike(*car->rotationPart, "Head Light"));
        EXPECT_TRUE(HasChildNamedLike(*car->rotationPart, "Tail Light"));
        // Built on a model: tyre and rim turn with each wheel, the tail pipes sit on the body (where
        // the exhaust's glow goes), and the model stays inside the race frame's triangle budget.
        for (const auto& wheel : car->wheels) {
            EXPECT_NE(wheel->Find("Tyre"), nullptr) << wheel->name;
            EXPECT_NE(wheel->Find("Rim"), nullptr) << wheel->name;
        }
        EXPECT_NE(car->rotationPart->Find("Exhaust 0"), nullptr);
        const auto* paint = root->GetComponent<Platform::Paint>();
        ASSERT_NE(paint, nullptr) << "the content gives each car its colour";
        const auto* shell = car->rotationPart->Find("Paintwork");
        ASSERT_TRUE(shell && shell->GetComponent<Platform::ModelRenderer>());
        const Platform::Model* model = shell->GetComponent<Platform::ModelRenderer>()->model.Get();
        EXPECT_LE(model->TriangleCount(), 4000u);
        bool painted = false;
        for (const auto& m : model->materials) painted = painted || (m.name == "Paint" && m.gloss > 0.3f);
        EXPECT_TRUE(painted) << "a glossy Paint material";
    }
}

// The name tag over a car is one template that every car places, as a scene places the cars.
TEST(ShippedCars, EachCarPlacesTheOneNameTag) {
    RegisterGameTypes();
    Platform::Resources resources(VELOTRIX_CONTENT_DIR);
    const Platform::GameObject* tag = resources.LoadTemplate("Name Tag");
    ASSERT_NE(tag, nullptr);
    const auto* tagName = tag->Find("Name") ? tag->Find("Name")->GetComponent<Platform::Text>() : nullptr;
    ASSERT_NE(tagName, nullptr);
    for (const char* name : kCars) {
        SCOPED_TRACE(name);
        std::ifstream file(std::string(VELOTRIX_CONTENT_DIR) + "/templates/" + name + ".json");
        const nlohmann::json doc = nlohmann::json::parse(file);
        int placed = 0;
        for (const auto& child : doc["children"]) {
            EXPECT_NE(child.value("name", ""), "Name Tag") << "the car spells out a name tag of its own";
            placed += child.value("template", "") == "Name Tag";
        }
        EXPECT_EQ(placed, 1);
        const auto* car = resources.LoadTemplate(name)->GetComponent<VehicleController>();
        ASSERT_TRUE(car->avatarPlaceholder && car->nicknamePlaceholder);
        EXPECT_EQ(car->avatarPlaceholder->gameObject().Parent()->name, "Name Tag");
        EXPECT_EQ(car->nicknamePlaceholder->fontSize, tagName->fontSize);
    }
}

} // namespace
} // namespace Korvane::Velotrix
