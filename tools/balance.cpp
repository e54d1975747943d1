// balance: drives every car of the garage's shop list down a quarter-mile straight, headless, on the
// real car component, at every upgrade level, with bot drivers of several skills, and prints the
// quarter-mile time and trap speed of each, then checks the balance rules on the figures.
//   balance [content folder] [--runs N] [--seed N] [--distance UNITS]   (run from the checkout: content/)
//
// The bots use the player's controls: the gas pedal before the start (the race's pressGas), up-shifts
// (NextTransmission) and nitro (EnableNitro). A small loop stands in for the race's start and finish:
// countdown, start signal 0.3 s after zero with the launch judged on the dashboard's start window, the
// launch blend, and the finish when the car is within 1 unit of the line. Times run from the signal.
//
// Drivers: "perfect" revs into the middle of the start window and shifts late in the shift window;
// "limiter" launches the same but shifts only on the limiter; "average" and "poor" aim with scatter
// (their figures are means over --runs races); "opponent" is the game's own driver on the same car,
// as the race's opponent drives it (its shifts, boosts, nitro rolls and start luck).
#include "data/GameAssets.h"
#include "data/GameHelper.h"
#include "garage/MenuManager.h"
#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "race/GameManager.h"
#include "ui/UIManager.h"
#include "vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Korvane::Velotrix {
void RegisterGameTypes();
}

using namespace Korvane::Velotrix;

namespace {

constexpr float kCountdown = 3.0f;
constexpr float kFrame = 1.0f / 60.0f;

enum class Skill { Perfect, Limiter, Average, Poor, Opponent };
const char* SkillName(Skill s) {
    switch (s) {
    case Skill::Perfect: return "perfect";
    case Skill::Limiter: return "limiter";
    case Skill::Average: return "average";
    case Skill::Poor: return "poor";
    case Skill::Opponent: return "opponent";
    }
    return "?";
}

// One run's plan, drawn before the race so a run is repeatable from its seed.
struct Plan {
    float startAt = 0.6f;              // share of first gear's limit to hold before the signal
    std::vector<float> shiftAt;        // share of the gear's limit at which to shift, per gear
    std::vector<float> lateDelay;      // seconds of hesitation once on the limiter, per gear
    int nitroAfterShift = 2;           // light nitro after this many shifts; -1: never
};

Plan MakePlan(Skill skill, size_t gears, const Dashboard& d, std::mt19937& rng) {
    auto uniform = [&rng](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    const float span = d.tachometerLimits.y - d.tachometerLimits.x; // angle from standstill to the limit
    auto share = [&](float angle) { return span != 0 ? (d.tachometerLimits.y - angle) / span : 1.0f; };
    const float winLow = std::min(share(d.perfectShiftRange.x), share(d.perfectShiftRange.y));
    const float winHigh = std::max(share(d.perfectShiftRange.x), share(d.perfectShiftRange.y));
    const float startMid = 0.5f * (share(d.perfectStartRange.x) + share(d.perfectStartRange.y));
    const float startWidth = std::fabs(share(d.perfectStartRange.x) - share(d.perfectStartRange.y));
    Plan p;
    p.shiftAt.assign(gears, 1.0f);
    p.lateDelay.assign(gears, 0.0f);
    switch (skill) {
    case Skill::Perfect:
        p.startAt = startMid;
        for (float& s : p.shiftAt) s = winHigh - 0.15f * (winHigh - winLow);
        break;
    case Skill::Limiter:
        p.startAt = startMid;
        break;
    case Skill::Average:
        p.startAt = startMid + std::normal_distribution<float>(0, 0.8f * startWidth)(rng);
        for (size_t g = 0; g < gears; ++g) {
            p.shiftAt[g] = uniform(winLow - 0.08f, 1.0f);
            p.lateDelay[g] = uniform(0.0f, 0.3f);
        }
        p.nitroAfterShift = int(std::uniform_int_distribution<int>(1, 3)(rng));
        break;
    case Skill::Opponent: // the game's own driver decides; the plan is not used
        break;
    case Skill::Poor:
        p.startAt = uniform(0.05f, 1.0f);
        for (size_t g = 0; g < gears; ++g) {
            const bool early = uniform(0, 1) < 0.5f;
            p.shiftAt[g] = early ? uniform(0.55f, 0.85f) : 1.0f;
            p.lateDelay[g] = early ? 0.0f : uniform(0.3f, 0.9f);
        }
        p.nitroAfterShift = uniform(0, 1) < 0.5f ? -1 : int(std::uniform_int_distribution<int>(0, 4)(rng));
        break;
    }
    return p;
}

// The race's start and finish, reduced to one lane.
class StripLoop final : public Platform::Component {
    VELOTRIX_COMPONENT(StripLoop)
public:
    GameManager* race = nullptr;
    VehicleController* car = nullptr;
    float distance = 400;
    float clock = 0, raceTime = 0, finishTime = -1, trapSpeed = 0;

    void Update() override {
        const float dt = Platform::Engine::Get().time().deltaTime;
        clock += dt;
        if (!race->gameStarted) {
            if (clock >= kCountdown + 0.3f) Signal();
            return;
        }
        if (finishTime < 0) raceTime += dt;
        if (!car->startDriving) {
            const float target = car->ai ? (race->opponentPerfectStart ? 10.0f : 0.0f)
                                 : race->playerPerfectStart ? 10.0f
                                 : race->playerGoodStart    ? 6.0f
                                                            : 0.0f;
            car->currentSpeed += (target - car->currentSpeed) * std::clamp(10.0f * dt, 0.0f, 1.0f);
            if (std::fabs(car->currentSpeed - target) < 1.0f) car->startDriving = true;
        }
        if (finishTime < 0 && distance - car->transform().Position().z <= 1.0f) {
            finishTime = raceTime;
            trapSpeed = car->currentSpeed;
            car->Finish();
        }
    }

private:
    void Signal() {
        race->gameStarted = true;
        race->pressGas = false;
        car->targetEngineVolume = car->defaultEngineVolume;
        if (car->ai) { // the opponent's start luck, as the race draws it
            if (Platform::Engine::Get().random().Range(0, 2) == 1) {
                car->startNitroTimeout = 8;
                race->opponentPerfectStart = true;
            }
            return;
        }
        const Dashboard* d = car->CurrentDashboard();
        if (!d) return;
        const float t = car->currentTacho;
        const glm::vec2 w = d->perfectStartRange;
        if (GameHelper::IsBetween(t, w.x, w.y)) {
            race->playerPerfectStart = true;
            car->currentSpeed = 0;
        } else if (GameHelper::IsBetween(t, std::min(w.x, w.y) - 20, std::max(w.x, w.y) + 20)) {
            race->playerGoodStart = true;
            car->currentSpeed = 0;
        }
    }
};

// A driver at the controls: the gas pedal before the start, then up-shifts and nitro.
class BotDriver final : public Platform::Component {
    VELOTRIX_COMPONENT(BotDriver)
public:
    GameManager* race = nullptr;
    VehicleController* car = nullptr;
    Plan plan;
    int shifts = 0;
    float onLimiterFor = 0;

    void Update() override {
        const float dt = Platform::Engine::Get().time().deltaTime;
        const float limit = car->maxTransferSpeed;
        const float share = limit > 0 ? car->currentSpeed / limit : 1.0f;
        if (!race->gameStarted) {
            race->pressGas = share < plan.startAt; // blip the pedal to hold the needle
            return;
        }
        if (!car->startDriving || car->isFinished) return;
        const size_t gear = size_t(std::max(car->currentTransmission, 0));
        if (gear + 1 >= car->gears.size()) return;
        const float at = plan.shiftAt[gear];
        bool shift = false;
        if (at < 1.0f) {
            shift = share >= at;
        } else if (share >= 1.0f) { // on the limiter: shift after the hesitation
            onLimiterFor += dt;
            shift = onLimiterFor >= plan.lateDelay[gear];
        }
        if (!shift) return;
        const int32_t before = car->currentTransmission;
        car->NextTransmission();
        if (car->currentTransmission == before) return; // refused near top speed
        ++shifts;
        onLimiterFor = 0;
        if (shifts == plan.nitroAfterShift) car->EnableNitro();
    }
};

struct Setup {
    std::filesystem::path content;
    std::vector<std::string> cars;                 // template names, shop order
    GameHelper::AllUpgradeParameters stages;
    GameHelper::UpgradesType type = GameHelper::UpgradesType::AddPercent;
    std::vector<Dashboard> dashboards;             // the UI template's, numbers only
    float distance = 400;
};

// Stage indexes per kind (-1: none), in the order engine, turbo, transmission, nitro, weight.
struct Stages {
    int at[5] = {-1, -1, -1, -1, -1};
};
const char* const kKinds[5] = {"engine", "turbo", "transmission", "nitro", "weight"};

const std::vector<GameHelper::UpgradeParameter>& List(const Setup& s, int kind) {
    const GameHelper::AllUpgradeParameters& a = s.stages;
    const std::vector<GameHelper::UpgradeParameter>* lists[5] = {&a.engineUpgrades, &a.turboUpgrades,
                                                                 &a.transmissionUpgrades, &a.nitroUpgrades,
                                                                 &a.weightUpgrades};
    return *lists[kind];
}

struct Run {
    float time = -1, trap = 0;
    bool perfectStart = false;
    int perfectShifts = 0;
    CarHelper::CarInfo info;
    int32_t dashboard = 0;
    size_t gears = 0;
};

Run Drive(const Setup& s, const std::string& carName, const Stages& stages, Skill skill, uint32_t seed) {
    using namespace Platform;
    Engine engine(EngineConfig{s.content, {}, seed});
    GameObject* canvas = engine.CreateObject("Canvas");
    auto* ui = canvas->AddComponent<UIManager>();
    GameUI& screen = ui->inGameUI.gameUI;
    screen.dashboards = s.dashboards;
    for (size_t i = 0; i < screen.dashboards.size(); ++i) {
        // The needles and the gear label the car writes to; the label also turns the shift judgement on.
        Dashboard& d = screen.dashboards[i];
        GameObject* root = canvas->CreateChild("Dashboard " + std::to_string(i + 1));
        d.mainObject = root;
        d.tachometerArrow = root->CreateChild("Tacho")->AddComponent<RawImage>();
        d.speedometerArrow = root->CreateChild("Speedo")->AddComponent<RawImage>();
        d.nitrometerArrow = root->CreateChild("Nitro")->AddComponent<RawImage>();
        d.currentGearText = root->CreateChild("Gear")->AddComponent<Text>();
    }
    auto* race = engine.CreateObject("Game Manager")->AddComponent<GameManager>();
    race->currentUIManager = ui;

    Run r;
    const GameObject* original = engine.resources().LoadTemplate(carName);
    if (!original) return r;
    GameObject* object = engine.Instantiate(*original);
    auto* car = object->GetComponent<VehicleController>();
    if (!car || car->gears.empty()) return r;
    car->gameManager = race;
    car->drivingDirection = {0, 0, 1};
    car->ai = skill == Skill::Opponent;
    ui->currentDashboard = std::clamp<int32_t>(car->selectedDashboard, 0, int32_t(screen.dashboards.size()) - 1);

    // The garage's own arithmetic turns the installed stages into the car's parameters.
    GameAssets assets;
    for (int k = 0; k < 5; ++k)
        assets.valuesToSave.installedUpgrades.Set(car->carId + kKinds[k] + std::string("Stage"), stages.at[k]);
    GameHelper::LoadCarParameters(*car, assets, s.stages, s.type);
    GameHelper::CheckCarParameters(*car);
    r.info = car->carInfo;
    r.dashboard = ui->currentDashboard;
    r.gears = car->gears.size();

    std::mt19937 rng(seed);
    auto* loop = engine.CreateObject("Strip")->AddComponent<StripLoop>();
    loop->race = race;
    loop->car = car;
    loop->distance = s.distance;
    if (!car->ai) {
        auto* bot = engine.CreateObject("Driver")->AddComponent<BotDriver>();
        bot->race = race;
        bot->car = car;
        bot->plan = MakePlan(skill, car->gears.size(), *race->CurrentDashboard(), rng);
    }

    engine.RunFrame(0);
    for (int frame = 0; frame < 60 * 90 && loop->finishTime < 0; ++frame) engine.RunFrame(kFrame);
    r.time = loop->finishTime;
    r.trap = loop->trapSpeed;
    r.perfectStart = race->playerPerfectStart;
    r.perfectShifts = race->perfectShifts;
    return r;
}

struct Figure {
    float time = 0, trap = 0, perfectStarts = 0, perfectShifts = 0;
    int finished = 0, runs = 0;
};

Figure Measure(const Setup& s, const std::string& car, const Stages& st, Skill skill, int runs, uint32_t seed) {
    const int n = (skill == Skill::Perfect || skill == Skill::Limiter) ? 1 : runs;
    Figure f;
    for (int i = 0; i < n; ++i) {
        const Run r = Drive(s, car, st, skill, seed + uint32_t(i) * 7919u);
        ++f.runs;
        if (r.time < 0) continue;
        ++f.finished;
        f.time += r.time;
        f.trap += r.trap;
        f.perfectStarts += r.perfectStart ? 1.0f : 0.0f;
        f.perfectShifts += float(r.perfectShifts);
    }
    if (f.finished) {
        f.time /= float(f.finished);
        f.trap /= float(f.finished);
        f.perfectStarts /= float(f.finished);
        f.perfectShifts /= float(f.finished);
    }
    return f;
}

bool LoadSetup(Setup& s) {
    using namespace Platform;
    Resources resources(s.content);
    resources.SetQuiet(true);
    // The garage scene holds the shop list and the upgrade stages.
    const std::vector<std::string> scenes = LoadSceneList(resources);
    for (const std::string& name : scenes) {
        Scene scene(name, 0);
        if (!LoadSceneContent(resources, name, scene)) continue;
        const MenuManager* menu = scene.FindComponent<MenuManager>(true);
        if (!menu) continue;
        s.stages = menu->upgradeParameters;
        s.type = menu->upgradesType;
        for (const GameHelper::Car& c : menu->cars)
            if (const VehicleController* v = c.vehicleController.Get()) s.cars.push_back(v->gameObject().name);
        break;
    }
    if (s.cars.empty()) {
        std::fprintf(stderr, "balance: no garage with a shop list in %s\n", s.content.string().c_str());
        return false;
    }
    if (GameObject* t = resources.LoadTemplate("UI Manager"))
        if (const auto* ui = t->GetComponentInChildren<UIManager>(true))
            for (const Dashboard& d : ui->inGameUI.gameUI.dashboards) {
                Dashboard numbers; // the scales and windows only: the widgets are made per run
                numbers.name = d.name;
                numbers.perfectStartRange = d.perfectStartRange;
                numbers.perfectShiftRange = d.perfectShiftRange;
                numbers.tachometerLimits = d.tachometerLimits;
                numbers.speedometerLimits = d.speedometerLimits;
                numbers.nitrometerLimits = d.nitrometerLimits;
                numbers.maxSpeed = d.maxSpeed;
                numbers.minSpeed = d.minSpeed;
                s.dashboards.push_back(numbers);
            }
    if (s.dashboards.empty()) s.dashboards.emplace_back();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Setup s;
    s.content = "content";
    int runs = 20;
    uint32_t seed = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--runs") runs = std::max(1, std::atoi(next()));
        else if (a == "--seed") seed = uint32_t(std::strtoul(next(), nullptr, 10));
        else if (a == "--distance") s.distance = std::max(10.0f, float(std::atof(next())));
        else if (a == "--help" || a == "-h") {
            std::printf("usage: balance [content folder] [--runs N] [--seed N] [--distance UNITS]\n");
            return 0;
        } else s.content = a;
    }
    RegisterGameTypes();
    // The cars log nothing worth a table; warnings (a broken file) still show.
    Platform::Log::SetSink([](Platform::LogLevel level, const std::string& line) {
        if (level == Platform::LogLevel::Warning) std::fprintf(stderr, "balance: %s\n", line.c_str());
    });
    if (!LoadSetup(s)) return 1;

    size_t levels = 0;
    for (int k = 0; k < 5; ++k) levels = std::max(levels, List(s, k).size());
    const Skill skills[] = {Skill::Perfect, Skill::Limiter, Skill::Average, Skill::Poor, Skill::Opponent};
    std::printf("Quarter mile (%.0f units) from the start signal: time in seconds and trap speed; average, "
                "poor and opponent are means of %d races.\n",
                double(s.distance), runs);

    struct Row {
        std::string label;
        Stages stages;
    };
    std::vector<float> stockPerfect, biggestStage;
    std::vector<std::string> biggestStageName, problems;
    for (const std::string& car : s.cars) {
        std::vector<Row> rows{{"stock", {}}};
        for (size_t l = 1; l <= levels; ++l) {
            Row r{"all stage " + std::to_string(l), {}};
            for (int k = 0; k < 5; ++k) r.stages.at[k] = std::min(int(l), int(List(s, k).size())) - 1;
            rows.push_back(r);
        }
        for (int k = 0; k < 5; ++k) {
            if (List(s, k).empty()) continue;
            const std::string n = std::to_string(List(s, k).size());
            Row r{std::string(kKinds[k]) + " " + n + "/" + n, {}};
            r.stages.at[k] = int(List(s, k).size()) - 1;
            rows.push_back(r);
        }
        const Run stock = Drive(s, car, {}, Skill::Perfect, seed);
        std::printf("\n%s: %zu gears, dashboard %d, MaxSpeed %d, Acceleration %d, Power %d, nitro %d s, Mass %d\n",
                    car.c_str(), stock.gears, stock.dashboard + 1, stock.info.MaxSpeed, stock.info.Acceleration,
                    stock.info.Power, stock.info.nitroTime, stock.info.Mass);
        std::printf("  %-18s", "upgrades");
        for (Skill k : skills) std::printf(" %16s", SkillName(k));
        std::printf("   Power/Mass\n");
        const float stockTime = stock.time;
        for (const Row& row : rows) {
            std::printf("  %-18s", row.label.c_str());
            float perfect = 0, limiter = 0;
            for (Skill k : skills) {
                const Figure f = Measure(s, car, row.stages, k, runs, seed);
                if (f.finished == 0) std::printf(" %16s", "no finish");
                else std::printf(" %8.2f s %5.0f", double(f.time), double(f.trap));
                if (k == Skill::Perfect) perfect = f.time;
                if (k == Skill::Limiter) limiter = f.time;
            }
            const Run info = Drive(s, car, row.stages, Skill::Perfect, seed);
            std::printf("   %.2f\n", double(info.info.Power) / double(std::max(info.info.Mass, 1)));
            if (perfect > limiter + 1e-3f)
                problems.push_back(car + ", " + row.label + ": perfect shifting is slower than the limiter");
            if (info.info.Power >= info.info.Mass)
                problems.push_back(car + ", " + row.label + ": Power reaches Mass, the power term jumps in");
            if (row.label.rfind("all", 0) != 0 && row.label != "stock" && stockTime - perfect < 0.1f)
                problems.push_back(car + ", " + row.label + ": less than 0.1 s faster than stock");
        }
        // The largest gain of any one stage bought on its own, for the class check below.
        float biggest = 0;
        std::string which = "none";
        for (int k = 0; k < 5; ++k) {
            float before = stockTime;
            for (int j = 0; j < int(List(s, k).size()); ++j) {
                Stages st;
                st.at[k] = j;
                const float t = Drive(s, car, st, Skill::Perfect, seed).time;
                if (before - t > biggest) {
                    biggest = before - t;
                    which = std::string(kKinds[k]) + " stage " + std::to_string(j + 1);
                }
                before = t;
            }
        }
        std::printf("  largest single stage: %.2f s (%s)\n", double(biggest), which.c_str());
        stockPerfect.push_back(stockTime);
        biggestStage.push_back(biggest);
        biggestStageName.push_back(which);
    }
    std::printf("\n");
    for (size_t i = 1; i < stockPerfect.size(); ++i) {
        const float gap = stockPerfect[i - 1] - stockPerfect[i];
        std::printf("%s -> %s: %.2f s faster stock\n", s.cars[i - 1].c_str(), s.cars[i].c_str(), double(gap));
        if (gap < 0.3f) problems.push_back(s.cars[i] + " is not clearly faster stock than " + s.cars[i - 1]);
        if (biggestStage[i - 1] >= gap)
            problems.push_back(s.cars[i - 1] + ": " + biggestStageName[i - 1] + " alone closes the gap to " + s.cars[i]);
    }
    for (const std::string& p : problems) std::printf("FAIL %s\n", p.c_str());
    const bool ok = problems.empty();
    if (ok) std::printf("All balance rules hold.\n");
    return ok ? 0 : 1;
}
