// MenuManager: the dyno in the upgrade shop. For the previewed stage it runs the selected car twice
// on the first track, as it is and with the stage, each a practice run of the game itself driven by
// the perfect driver (Dyno), and shows the predicted change of finish time and trap speed with a
// chart of speed against time: the car now in grey, with the stage in orange.
#include "garage/MenuManager.h"

#include "platform/Engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Korvane::Velotrix {

namespace {
constexpr int kPoints = 76; // points per curve
const Platform::Color kNow{0.65f, 0.68f, 0.72f, 1};
const Platform::Color kWith{1.0f, 0.6f, 0.1f, 1};

// "-0.21 s, +6 km/h": the stage's change of finish time and trap speed.
std::string Prediction(const Dyno::Run& now, const Dyno::Run& with) {
    char text[64];
    const double dt = std::round((double(with.time) - now.time) * 100.0) / 100.0;
    const long dv = std::lround(double(with.trap) - now.trap);
    std::snprintf(text, sizeof text, "%+.2f s, %+ld km/h", dt == 0 ? 0.0 : dt, dv);
    return text;
}
} // namespace

const Dyno::Run& MenuManager::DynoRun(const ValuesToSave& values) {
    ValuesToSave copy = values;
    const std::string key = GameAssets::ToJson(copy);
    if (auto it = dynoRuns_.find(key); it != dynoRuns_.end()) return it->second;
    Platform::Engine& engine = Platform::Engine::Get();
    const std::map<std::string, int> settings = engine.prefs().Values();
    Dyno::Run run = Dyno::PracticeRun(engine.resources().ContentDir(), copy, 0, Dyno::kSeed, &settings);
    return dynoRuns_.emplace(key, std::move(run)).first->second;
}

void MenuManager::HideDyno() {
    UIManager* ui = currentUIManager.Get();
    if (ui && ui->menuUI.upgradeMenu.dynoPanel) ui->menuUI.upgradeMenu.dynoPanel->SetActive(false);
}

void MenuManager::ShowDyno(const std::string& key, int stage) {
    UIManager* ui = currentUIManager.Get();
    if (!ui || !gameAssets || !ui->menuUI.upgradeMenu.dynoPanel) return;
    UpgradeMenu& page = ui->menuUI.upgradeMenu;
    const ValuesToSave& record = gameAssets->valuesToSave;
    ValuesToSave staged = record;
    staged.installedUpgrades[key] = stage;
    const Dyno::Run& now = DynoRun(record);
    const Dyno::Run& with = DynoRun(staged);
    if (!now.finished || !with.finished) {
        HideDyno();
        return;
    }
    page.dynoPanel->SetActive(true);
    if (page.dynoPrediction) page.dynoPrediction->text = Prediction(now, with);
    PlotDyno(now, with);
}

// Points as small squares inside the chart, from its bottom-left corner: time across, speed up.
void MenuManager::PlotDyno(const Dyno::Run& now, const Dyno::Run& with) {
    UpgradeMenu& page = currentUIManager->menuUI.upgradeMenu;
    Platform::GameObject* chart = page.dynoChart.Get();
    if (!chart) return;
    Platform::Engine& engine = Platform::Engine::Get();
    for (const auto& child : chart->Children()) engine.Destroy(child.get());
    const auto* area = chart->GetComponent<Platform::RectTransform>();
    const glm::vec2 size = area ? area->sizeDelta : glm::vec2(380, 150);
    float tMax = 1, vMax = 50;
    for (const Dyno::Run* run : {&now, &with})
        for (const Dyno::Sample& s : run->speeds) tMax = std::max(tMax, s.time), vMax = std::max(vMax, s.speed);
    tMax = std::ceil(tMax);
    vMax = std::ceil(vMax / 50.0f) * 50.0f;
    if (page.dynoTimeMax) page.dynoTimeMax->text = std::to_string(int(tMax)) + " s";
    if (page.dynoSpeedMax) page.dynoSpeedMax->text = std::to_string(int(vMax));
    for (const Dyno::Run* run : {&now, &with}) {
        const size_t n = run->speeds.size();
        for (int i = 0; i < kPoints && n > 0; ++i) {
            const Dyno::Sample& s = run->speeds[std::min(n - 1, size_t(i) * (n - 1) / (kPoints - 1))];
            Platform::GameObject* point = engine.CreateObject("Point", chart);
            auto* rect = point->AddComponent<Platform::RectTransform>();
            rect->anchorMin = rect->anchorMax = glm::vec2(0, 1);
            rect->pivot = glm::vec2(0.5f, 0.5f);
            rect->anchoredPosition = glm::vec2(s.time / tMax * size.x, -s.speed / vMax * size.y);
            rect->sizeDelta = run == &now ? glm::vec2(6, 6) : glm::vec2(4, 4); // the car now shows round the stage's
            auto* image = point->AddComponent<Platform::Image>();
            image->color = run == &now ? kNow : kWith;
            image->raycastTarget = false;
        }
    }
}

} // namespace Korvane::Velotrix
