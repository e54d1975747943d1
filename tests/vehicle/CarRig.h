// A race scene built in code for the car's tests: a race controller with a UI root whose race screen
// has one dashboard (needles, gear label) and a popup, and cars with a body, wheels and sound sources.
#pragma once
#include "platform/Engine.h"
#include "race/GameManager.h"
#include "ui/UIManager.h"
#include "vehicle/VehicleController.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Korvane::Velotrix::Testing {

struct CarRig {
    explicit CarRig(uint64_t seed = 1234) : engine(Platform::EngineConfig{{}, {}, seed}) {
        using namespace Platform;
        GameObject* canvas = engine.CreateObject("Canvas");
        ui = canvas->AddComponent<UIManager>();
        GameUI& screen = ui->inGameUI.gameUI;
        Dashboard& d = screen.dashboards.at(0);
        GameObject* dashRoot = canvas->CreateChild("Dashboard 1");
        d.mainObject = dashRoot;
        d.tachometerArrow = dashRoot->CreateChild("Tacho")->AddComponent<RawImage>();
        d.speedometerArrow = dashRoot->CreateChild("Speedo")->AddComponent<RawImage>();
        d.nitrometerArrow = dashRoot->CreateChild("Nitro")->AddComponent<RawImage>();
        d.currentGearText = dashRoot->CreateChild("Gear")->AddComponent<Text>();
        GameObject* popupHolder = canvas->CreateChild("Popup Holder");
        screen.gamePopUp = popupHolder->CreateChild("Popup")->AddComponent<Text>();
        popupHolder->SetActive(false);

        GameObject* controller = engine.CreateObject("Game Manager");
        race = controller->AddComponent<GameManager>();
        race->currentUIManager = ui;
        race->mainCamera = engine.CreateObject("Main Camera")->AddComponent<Camera>();
        race->mainCamera->transform().SetPosition({0, 3, -8});
    }

    Dashboard& dash() { return ui->inGameUI.gameUI.dashboards.at(0); }
    Platform::Text& popup() { return *ui->inGameUI.gameUI.gamePopUp; }

    // Adds a car with the given gear limits (pitch 1 + 0.1 × index), a body, four wheels and sounds.
    VehicleController* AddCar(const std::string& name, std::vector<int32_t> limits, bool ai = false) {
        using namespace Platform;
        GameObject* o = engine.CreateObject(name);
        auto* car = o->AddComponent<VehicleController>();
        for (size_t i = 0; i < limits.size(); ++i) {
            CarHelper::Gear g;
            g.maxTransferSpeed = limits[i];
            g.enginePitch = 1.0f + 0.1f * float(i);
            car->gears.push_back(g);
        }
        car->rotationPart = o->CreateChild("Body");
        for (int w = 0; w < 4; ++w) car->wheels.push_back(o->CreateChild("Wheel " + std::to_string(w)));
        car->engineAudioSource = o->CreateChild("Engine")->AddComponent<AudioSource>();
        car->engineAudioSource->volume = 0.8f;
        car->switchGearAudioSource = o->CreateChild("Gear Sound")->AddComponent<AudioSource>();
        car->nitroAudioSource = o->CreateChild("Nitro Sound")->AddComponent<AudioSource>();
        car->gameManager = race;
        car->ai = ai;
        car->drivingDirection = {0, 0, 1};
        if (ai) {
            car->avatarPlaceholder = o->CreateChild("Avatar")->AddComponent<RawImage>();
            car->nicknamePlaceholder = o->CreateChild("Name")->AddComponent<Text>();
        }
        return car;
    }

    // Runs the start steps of everything added so far, without a physics step.
    void Boot() { engine.RunFrame(0.0); }
    void Frame() { engine.RunFrame(1.0 / 60.0); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    // The engine must exist before anything else and outlive it.
    Platform::Engine engine;
    UIManager* ui = nullptr;
    GameManager* race = nullptr;
};

} // namespace Korvane::Velotrix::Testing
