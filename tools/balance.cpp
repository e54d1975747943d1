// balance: races every car of the garage's shop at every upgrade level against every opponent of the
// garage's list, through the real headless race scene with the shipped content, with bot drivers of
// several skills, and prints quarter-mile time, trap speed and win rate, the progression figures, and a
// PNG plot of time against upgrade level per car, and the upgrade shop's dyno prediction for every car
// and level of the table; then checks the balance rules on the figures.
//   balance [content folder] [--runs N] [--seed N] [--scene NAME] [--plot FILE] [--quick]
// (run from the checkout: the content folder defaults to content/). --quick races a reduced table
// (stock and fully upgraded, the first two opponents) for the test suite. The plot is written only
// where --plot asks (a full table only).
//
// The run starts in the garage scene, takes its lists over into the catalogue as the garage's start
// button does, and for every race writes the save record as the garage leaves it (selected car, its
// stages and parameters, the next opponent) and loads the race scene. The bots sit at the player's
// controls: they read the tachometer needle and press the game's keys (W gas held during the countdown,
// E shift up, Space nitro), one frame later taking effect, as a player's key presses do. Win, time,
// trap speed and rewards are what the results screen shows and pays.
//
// Drivers: "perfect" revs into the middle of the start window and shifts inside the shift window;
// "average" aims at both with scatter and hesitates on the limiter now and then; "poor" launches
// anywhere, shifts early or late and is careless with nitro. "limiter" launches like the perfect
// driver but shifts only on the limiter: the reference that perfect shifting must beat. "sloppy"
// never revs at the start and shifts on the limiter: the player that skill should beat.
#include "data/CarHelper.h"
#include "data/GameAssets.h"
#include "data/GameHelper.h"
#include "garage/MenuManager.h"
#include "platform/Audio.h"
#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Widgets.h"
#include "race/Dyno.h"
#include "race/GameManager.h"
#include "ui/UIManager.h"
#include "vehicle/VehicleController.h"

#include "PngWriter.h"
#include "ToolCommandLine.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace Korvane::Velotrix {
void RegisterGameTypes();
}

using namespace Korvane::Velotrix;
namespace fs = std::filesystem;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kMaxFrames = 60 * 120;

enum class Skill { Perfect, Average, Poor, Sloppy, Limiter };
// The drivers of the table's columns, in column order.
const Skill kSkills[] = {Skill::Perfect, Skill::Average, Skill::Poor, Skill::Sloppy};
constexpr int kTableSkills = 4;

// A sound device that plays and keeps nothing: thousands of races must not pile up voices.
// The trap speed as the slip defines it: the mean of the car's speed value over the physics steps it
// spends in the last 20 m (world units) before its finish, not distance over time. Rides on the
// player's car, after its controller, so each step sees the speed that step moved it with.
class TrapMeter final : public Platform::Component {
    VELOTRIX_COMPONENT(TrapMeter)
public:
    static constexpr float kTrapLength = 20.0f;
    GameManager* race = nullptr;
    VehicleController* car = nullptr;
    double sum = 0;
    int steps = 0;
    void FixedUpdate() override {
        if (!race || !car || car->isFinished || !car->startDriving) return;
        const float left = CarHelper::Distance(race->GetCorrectTransform(*car), race->FinishPoint(true));
        if (left > kTrapLength) return;
        sum += double(car->currentSpeed);
        ++steps;
    }
    float Trap() const { return steps > 0 ? float(sum / steps) : car ? car->currentSpeed : 0.0f; }
};

// One race's plan, drawn before the race so a run is repeatable from its seed.
struct Plan {
    float startAt = 0.6f;         // needle share to hold before the signal
    bool rev = true;              // holds gas during the countdown at all
    std::vector<float> shiftAt;   // needle share at which to shift, per gear; 1: on the limiter
    std::vector<float> lateDelay; // seconds of hesitation once on the limiter, per gear
    int nitroAfterShift = 2;      // light nitro after this many shifts; -1: never
};

Plan MakePlan(Skill skill, size_t gears, const Dashboard& d, std::mt19937& rng) {
    auto uniform = [&rng](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    const float winLow = std::min(d.NeedleShare(d.perfectShiftRange.x), d.NeedleShare(d.perfectShiftRange.y));
    const float winHigh = std::max(d.NeedleShare(d.perfectShiftRange.x), d.NeedleShare(d.perfectShiftRange.y));
    const float startMid = 0.5f * (d.NeedleShare(d.perfectStartRange.x) + d.NeedleShare(d.perfectStartRange.y));
    const float startWidth = std::fabs(d.NeedleShare(d.perfectStartRange.x) - d.NeedleShare(d.perfectStartRange.y));
    Plan p;
    p.startAt = startMid;
    p.shiftAt.assign(gears, 1.0f);
    p.lateDelay.assign(gears, 0.0f);
    switch (skill) {
    case Skill::Perfect:
        // The key takes effect a frame later, when the needle has moved on: aim below the middle.
        for (float& s : p.shiftAt) s = winLow + 0.35f * (winHigh - winLow);
        break;
    case Skill::Limiter:
        break;
    case Skill::Sloppy: // never revs, so it pulls away from a standstill; shifts on the limiter
        p.rev = false;
        break;
    case Skill::Average:
        p.startAt = startMid + std::normal_distribution<float>(0, 0.8f * startWidth)(rng);
        for (size_t g = 0; g < gears; ++g) {
            p.shiftAt[g] = uniform(winLow - 0.08f, 1.0f);
            p.lateDelay[g] = uniform(0.0f, 0.3f);
        }
        p.nitroAfterShift = std::uniform_int_distribution<int>(1, 3)(rng);
        break;
    case Skill::Poor:
        p.rev = uniform(0, 1) < 0.7f;
        p.startAt = uniform(0.05f, 1.0f);
        for (size_t g = 0; g < gears; ++g) {
            const bool early = uniform(0, 1) < 0.5f;
            p.shiftAt[g] = early ? uniform(0.55f, 0.85f) : 1.0f;
            p.lateDelay[g] = early ? 0.0f : uniform(0.3f, 0.9f);
        }
        p.nitroAfterShift = uniform(0, 1) < 0.5f ? -1 : std::uniform_int_distribution<int>(0, 4)(rng);
        break;
    }
    return p;
}

// Stage indexes per kind (-1: none), in the order engine, turbo, transmission, nitro, weight.
using Stages = std::array<int, 5>;
constexpr Stages kStock = {-1, -1, -1, -1, -1};
const char* const kKinds[5] = {"engine", "turbo", "transmission", "nitro", "weight"};

struct Outcome {
    bool finished = false, won = false, perfectStart = false, goodStart = false;
    float time = 0, trap = 0;
    int perfectShifts = 0, score = 0, money = 0;
};

// The run: one engine on the content, with the garage's authored lists.
struct Bench {
    fs::path content, data;
    std::unique_ptr<Platform::Engine> engine;
    std::shared_ptr<GameAssets> catalogue;
    std::vector<std::string> carNames, opponentNames;
    std::vector<int32_t> carPrices, carLevels;
    GameHelper::AllUpgradeParameters stages;
    GameHelper::UpgradesType type = GameHelper::UpgradesType::AddPercent;
    int raceScene = 1;
    std::mt19937 rng;

    const std::vector<GameHelper::UpgradeParameter>& List(int kind) const {
        const std::vector<GameHelper::UpgradeParameter>* lists[5] = {&stages.engineUpgrades, &stages.turboUpgrades,
                                                                     &stages.transmissionUpgrades,
                                                                     &stages.nitroUpgrades, &stages.weightUpgrades};
        return *lists[kind];
    }
    int Levels() const {
        size_t n = 0;
        for (int k = 0; k < 5; ++k) n = std::max(n, List(k).size());
        return int(n);
    }
    Stages AllAt(int level) const { // every kind at stage level (1-based), or its last stage
        Stages s = kStock;
        for (int k = 0; k < 5; ++k) s[size_t(k)] = std::min(level, int(List(k).size())) - 1;
        return s;
    }

    bool Open(const std::string& sceneName, uint32_t seed) {
        using namespace Platform;
        data = fs::temp_directory_path() / ("velotrix-balance-" + std::to_string(::getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
        rng.seed(seed);
        RegisterGameTypes(); // before the engine: its input takes the game's default keys
        engine = std::make_unique<Engine>(EngineConfig{content, data, seed});
        engine->SetAudio(std::make_unique<Platform::SilentAudio>());
        engine->SetSceneNames(LoadSceneList(engine->resources()));
        if (engine->SceneNames().size() < 2 || !engine->LoadFirstScene(0)) {
            std::fprintf(stderr, "balance: %s has no garage and race scenes\n", content.string().c_str());
            return false;
        }
        engine->RunFrame(kFrame);
        const MenuManager* menu = engine->FindComponent<MenuManager>(true);
        catalogue = engine->resources().Load<GameAssets>(GameAssets::kTypeName);
        if (!menu || !catalogue) {
            std::fprintf(stderr, "balance: scene 0 of %s is no garage\n", content.string().c_str());
            return false;
        }
        // What the garage's start button hands over to the race.
        catalogue->carsList = menu->cars;
        catalogue->opponentCarsList = menu->opponentCars;
        catalogue->avatarsList = menu->defaultAvatars;
        catalogue->scoreValues = menu->scoreValues;
        catalogue->moneyValues = menu->moneyValues;
        catalogue->levels = menu->levels;
        stages = menu->upgradeParameters;
        type = menu->upgradesType;
        for (const GameHelper::Car& c : menu->cars) {
            const VehicleController* v = c.vehicleController.Get();
            carNames.push_back(v ? v->gameObject().name : "?");
            carPrices.push_back(c.price);
            carLevels.push_back(c.level);
        }
        for (const GameHelper::Car& c : menu->opponentCars) opponentNames.push_back(c.name);
        const auto& names = engine->SceneNames();
        raceScene = 0;
        for (size_t i = 1; i < names.size(); ++i)
            if (names[i] == sceneName) raceScene = int(i);
        if (raceScene == 0) {
            std::fprintf(stderr, "balance: %s has no race scene \"%s\"\n", content.string().c_str(), sceneName.c_str());
            return false;
        }
        if (carNames.empty() || opponentNames.empty()) {
            std::fprintf(stderr, "balance: the garage lists no cars or no opponents\n");
            return false;
        }
        return true;
    }
    ~Bench() {
        engine.reset();
        std::error_code ec;
        if (!data.empty()) fs::remove_all(data, ec);
    }

    // The car's parameters with those stages, by the garage's own arithmetic.
    CarHelper::CarInfo Parameters(int car, const Stages& st) const {
        const VehicleController* t = catalogue->carsList[size_t(car)].vehicleController.Get();
        VehicleController scratch;
        scratch.carId = t->carId;
        scratch.carInfo = t->carInfo;
        GameAssets record;
        for (int k = 0; k < 5; ++k)
            record.valuesToSave.installedUpgrades.Set(t->carId + GameHelper::kStageSuffixes[k], st[size_t(k)]);
        GameHelper::LoadCarParameters(scratch, record, stages, type);
        GameHelper::CheckCarParameters(scratch);
        return scratch.carInfo;
    }

    // The save record as the garage leaves it when the player presses start with that car.
    void Prepare(int car, const Stages& st, int opponent) {
        GameAssets::ValuesToSave& v = catalogue->valuesToSave;
        v.ResetAllData();
        v.currentMoney = 0;
        const VehicleController* t = catalogue->carsList[size_t(car)].vehicleController.Get();
        v.selectedCar = car;
        v.currentOpponent = opponent;
        v.purchasedCars = {t->carId};
        for (int k = 0; k < 5; ++k) v.installedUpgrades.Set(t->carId + GameHelper::kStageSuffixes[k], st[size_t(k)]);
        VehicleController scratch;
        scratch.carId = t->carId;
        scratch.carInfo = Parameters(car, st);
        GameHelper::SaveCarParameters(*catalogue, scratch);
    }

    void Key(Platform::InputEvent::Kind kind, const char* key) {
        Platform::InputEvent e;
        e.kind = kind;
        e.path = key;
        engine->input().Push(e);
    }
    void Tap(const char* key) {
        Key(Platform::InputEvent::Kind::KeyDown, key);
        Key(Platform::InputEvent::Kind::KeyUp, key);
    }

    Outcome Race(int car, const Stages& st, int opponent, Skill skill) {
        Prepare(car, st, opponent);
        engine->LoadScene(raceScene);
        engine->RunFrame(kFrame);
        Plan plan;
        TrapMeter* trap = nullptr;
        bool planned = false, gas = false;
        int shifts = 0, settle = 0;
        float onLimiterFor = 0;
        for (int f = 0; f < kMaxFrames; ++f) {
            GameManager* race = engine->FindComponent<GameManager>();
            VehicleController* me = race ? race->playerController.Get() : nullptr;
            const Dashboard* d = race ? race->CurrentDashboard() : nullptr;
            if (me && d) {
                if (!planned) {
                    plan = MakePlan(skill, me->gears.size(), *d, rng);
                    planned = true;
                    trap = me->gameObject().AddComponent<TrapMeter>();
                    trap->race = race;
                    trap->car = me;
                }
                if (race->hasPlayerFinished) return Result(*race, *trap);
                const float share = d->NeedleShare(me->currentTacho);
                if (!race->gameStarted) {
                    // Rev for the last two seconds, blipping the pedal to hold the needle.
                    const float remaining = race->countdownValue - race->currentTimerValue;
                    const bool want = plan.rev && remaining < 2.0f && share < plan.startAt;
                    if (want != gas)
                        Key(want ? Platform::InputEvent::Kind::KeyDown : Platform::InputEvent::Kind::KeyUp, "W");
                    gas = want;
                } else {
                    if (gas) Key(Platform::InputEvent::Kind::KeyUp, "W");
                    gas = false;
                    const size_t gear = size_t(std::max(me->currentTransmission, 0));
                    // After a press, a few frames for the key to land and the needle to follow the new
                    // gear (it moves at physics steps only); a press that did not take is made again.
                    if (settle > 0) --settle;
                    const bool canShift = me->startDriving && settle == 0 && gear + 1 < me->gears.size() &&
                                          me->currentSpeed <= float(me->carInfo.MaxSpeed - 5);
                    bool shift = false;
                    if (canShift && plan.shiftAt[gear] < 1.0f) {
                        shift = share >= plan.shiftAt[gear];
                    } else if (canShift && share >= 0.999f) { // on the limiter: shift after the hesitation
                        onLimiterFor += float(kFrame);
                        shift = onLimiterFor >= plan.lateDelay[gear];
                    }
                    if (shift) {
                        Tap("E");
                        settle = 3;
                        ++shifts;
                        onLimiterFor = 0;
                        if (shifts == plan.nitroAfterShift) Tap("Space");
                    }
                }
            }
            engine->RunFrame(kFrame);
        }
        return {}; // no finish
    }

    Outcome Result(GameManager& race, const TrapMeter& trap) {
        Outcome o;
        o.finished = true;
        o.time = race.playerTime;
        o.trap = trap.Trap();
        o.perfectStart = race.playerPerfectStart;
        o.goodStart = race.playerGoodStart;
        o.perfectShifts = race.perfectShifts;
        if (const UIManager* ui = race.currentUIManager.Get())
            if (const Platform::Text* result = ui->inGameUI.gameOver.result.Get()) o.won = result->text == "Victory";
        o.score = catalogue->valuesToSave.currentScore;
        o.money = catalogue->valuesToSave.currentMoney;
        return o;
    }
};

struct Figure {
    int races = 0, finished = 0, wins = 0;
    double time = 0, trap = 0, perfectShifts = 0, perfectStarts = 0;
    double winScore = 0, winMoney = 0, loseScore = 0, loseMoney = 0;
    int losses() const { return finished - wins; }
    void Add(const Outcome& o) {
        ++races;
        if (!o.finished) return;
        ++finished;
        time += o.time;
        trap += o.trap;
        perfectShifts += o.perfectShifts;
        perfectStarts += o.perfectStart ? 1 : 0;
        if (o.won) {
            ++wins;
            winScore += o.score;
            winMoney += o.money;
        } else {
            loseScore += o.score;
            loseMoney += o.money;
        }
    }
    void Add(const Figure& f) {
        races += f.races;
        finished += f.finished;
        wins += f.wins;
        time += f.time;
        trap += f.trap;
        perfectShifts += f.perfectShifts;
        perfectStarts += f.perfectStarts;
        winScore += f.winScore;
        winMoney += f.winMoney;
        loseScore += f.loseScore;
        loseMoney += f.loseMoney;
    }
    double Time() const { return finished ? time / finished : 0; }
    double Trap() const { return finished ? trap / finished : 0; }
    double WinRate() const { return races ? double(wins) / races : 0; }
};

// Every table cell's figures per driver: [car][upgrade level][opponent][driver]. A cell the table did not
// race (the reduced table) has no races.
struct Cells {
    int levels = 0, opponents = 0;
    std::vector<std::array<Figure, kTableSkills>> figures;
    Cells(int cars, int levelCount, int opponentCount)
            : levels(levelCount + 1), opponents(opponentCount), figures(size_t(cars * levels * opponents)) {}
    Figure* At(int car, int level, int opponent) {
        return figures[size_t((car * levels + level) * opponents + opponent)].data();
    }
};

// A count of races on standard error while the table runs, redrawn in place: only on a terminal, so
// a log or a test's output keeps the table alone.
struct Progress {
    int total = 0, done = 0, shown = -1;
    bool on = ::isatty(2) == 1;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    void Tick() {
        ++done;
        if (!on || total <= 0) return;
        const int permille = done * 1000 / total;
        if (permille == shown) return;
        shown = permille;
        constexpr int kWidth = 40;
        const int filled = done * kWidth / total;
        const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const int left = done > 0 ? int(spent * (total - done) / done + 0.5) : 0;
        std::fprintf(stderr, "\r[%s%s] %3d %%  %d of %d races, %d:%02d left ", std::string(size_t(filled), '#').c_str(),
                     std::string(size_t(kWidth - filled), '.').c_str(), permille / 10, done, total, left / 60,
                     left % 60);
        std::fflush(stderr);
    }
    void Finish() {
        if (on && shown >= 0) std::fprintf(stderr, "\r\033[K");
    }
};

// Where the table's progression stands at each race: the level shown to the player, the car and the
// upgrade level (table row) it has, and the opponent it meets (-1: any, once the list is beaten).
struct Meeting {
    int level = 1, car = 0, row = 0, opponent = 0;
};

// The progression race by race: the table's money and score a race, two wins in three. The player saves
// for the next car once its level allows it and buys it; until then the money goes into the next
// upgrade level of the car it has (every kind one stage up), as far as money and level allow; so on
// until the last car is fully upgraded.
std::vector<Meeting> Walk(const Bench& b, const std::vector<GameHelper::LevelParameters>& levels, double moneyPerRace,
                          double scorePerRace, long long money) {
    auto levelOf = [&levels](double score) {
        for (size_t i = 0; i < levels.size(); ++i)
            if (double(levels[i].limits.y) > score) return int(i) + 1;
        return std::max(1, int(levels.size()));
    };
    const int rows = b.Levels(), cars = int(b.carNames.size()), opponents = int(b.opponentNames.size());
    auto rowCost = [&b](int row, int* level) {
        long long cost = 0;
        *level = 0;
        for (int k = 0; k < 5; ++k)
            if (row <= int(b.List(k).size())) {
                cost += b.List(k)[size_t(row - 1)].price;
                *level = std::max(*level, b.List(k)[size_t(row - 1)].level);
            }
        return cost;
    };
    std::vector<Meeting> meetings;
    int car = -1, row = 0, wins = 0;
    double score = 0;
    for (int race = 0; race < 100000; ++race) {
        const int level = levelOf(score);
        for (;;) {
            int needs = 0;
            const long long cost = car >= 0 && row < rows ? rowCost(row + 1, &needs) : 0;
            if (car + 1 < cars && level >= b.carLevels[size_t(car + 1)]) {
                if (money < b.carPrices[size_t(car + 1)]) break; // saving for the next car
                money -= b.carPrices[size_t(++car)];
                row = 0;
            } else if (car >= 0 && row < rows && level >= needs && money >= cost) {
                money -= cost;
                ++row;
            } else {
                break;
            }
        }
        if (car < 0) break; // the first car is out of reach: nothing to race
        meetings.push_back({level, car, row, wins < opponents ? wins : -1});
        if (car == cars - 1 && row == rows) break;
        money += (long long)(moneyPerRace);
        score += scorePerRace;
        if (race % 3 != 2) ++wins;
    }
    return meetings;
}

// ---------------------------------------------------------------- the plot

// A 5 by 7 pixel font (9 rows with the descenders), each row's five bits left to right.
struct Glyph {
    char c;
    std::array<uint8_t, 9> rows;
};
const Glyph kFont[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'a', {0x00, 0x00, 0x0E, 0x01, 0x0F, 0x11, 0x0F}},
    {'b', {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x1E}},
    {'c', {0x00, 0x00, 0x0E, 0x10, 0x10, 0x11, 0x0E}},
    {'d', {0x01, 0x01, 0x0D, 0x13, 0x11, 0x11, 0x0F}},
    {'e', {0x00, 0x00, 0x0E, 0x11, 0x1F, 0x10, 0x0E}},
    {'f', {0x06, 0x09, 0x08, 0x1C, 0x08, 0x08, 0x08}},
    {'g', {0x00, 0x00, 0x0F, 0x11, 0x11, 0x11, 0x0F, 0x01, 0x0E}},
    {'h', {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x11}},
    {'i', {0x04, 0x00, 0x0C, 0x04, 0x04, 0x04, 0x0E}},
    {'j', {0x02, 0x00, 0x06, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'k', {0x10, 0x10, 0x12, 0x14, 0x18, 0x14, 0x12}},
    {'l', {0x0C, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'m', {0x00, 0x00, 0x1A, 0x15, 0x15, 0x11, 0x11}},
    {'n', {0x00, 0x00, 0x16, 0x19, 0x11, 0x11, 0x11}},
    {'o', {0x00, 0x00, 0x0E, 0x11, 0x11, 0x11, 0x0E}},
    {'p', {0x00, 0x00, 0x1E, 0x11, 0x11, 0x11, 0x1E, 0x10, 0x10}},
    {'q', {0x00, 0x00, 0x0F, 0x11, 0x11, 0x11, 0x0F, 0x01, 0x01}},
    {'r', {0x00, 0x00, 0x16, 0x19, 0x10, 0x10, 0x10}},
    {'s', {0x00, 0x00, 0x0F, 0x10, 0x0E, 0x01, 0x1E}},
    {'t', {0x08, 0x08, 0x1C, 0x08, 0x08, 0x09, 0x06}},
    {'u', {0x00, 0x00, 0x11, 0x11, 0x11, 0x13, 0x0D}},
    {'v', {0x00, 0x00, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'w', {0x00, 0x00, 0x11, 0x11, 0x15, 0x15, 0x0A}},
    {'x', {0x00, 0x00, 0x11, 0x0A, 0x04, 0x0A, 0x11}},
    {'y', {0x00, 0x00, 0x11, 0x11, 0x11, 0x11, 0x0F, 0x01, 0x0E}},
    {'z', {0x00, 0x00, 0x1F, 0x02, 0x04, 0x08, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}},
    {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}},
    {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}},
    {'"', {0x0A, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00}},
};
using Rgb = std::array<uint8_t, 3>;

struct Canvas {
    int w, h;
    std::vector<uint8_t> rgb;
    Canvas(int width, int height) : w(width), h(height), rgb(size_t(width * height * 3), 255) {}
    void Dot(int x, int y, const Rgb& c) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        std::copy(c.begin(), c.end(), rgb.begin() + ptrdiff_t((y * w + x) * 3));
    }
    void Box(int x0, int y0, int x1, int y1, const Rgb& c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) Dot(x, y, c);
    }
    static int TextWidth(const std::string& text, int scale) { return int(text.size()) * 6 * scale - scale; }
    // Text with its top left at (x, y), scale times the font's size; upright, or turned a quarter
    // anticlockwise (reading upwards, its start at the bottom left, for the vertical axis).
    void Text(int x, int y, const std::string& text, int scale, const Rgb& c, bool upwards = false) {
        int at = 0;
        for (char ch : text) {
            for (const Glyph& g : kFont) {
                if (g.c != ch) continue;
                for (int row = 0; row < 9; ++row)
                    for (int col = 0; col < 5; ++col) {
                        if (!(g.rows[size_t(row)] & (0x10 >> col))) continue;
                        const int u = at + col * scale, v = row * scale;
                        if (upwards)
                            Box(x + v, y - u - scale + 1, x + v + scale - 1, y - u, c);
                        else
                            Box(x + u, y + v, x + u + scale - 1, y + v + scale - 1, c);
                    }
            }
            at += 6 * scale;
        }
    }
    void Line(float x0, float y0, float x1, float y1, const Rgb& c, int thick) {
        const int n = int(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
        for (int i = 0; i <= n; ++i) {
            const float t = float(i) / float(n);
            const int x = int(std::lround(x0 + (x1 - x0) * t)), y = int(std::lround(y0 + (y1 - y0) * t));
            Box(x - thick / 2, y - thick / 2, x + thick / 2, y + thick / 2, c);
        }
    }
};

// Time (vertical, seconds) against upgrade level (horizontal: 0 stock, then each stage level), one
// colour per car in shop order from the Okabe-Ito palette (told apart with any colour vision): thick
// with dots for the perfect driver, thin for the average one. Title, axis names and a legend with the
// car names; written as a compressed PNG.
bool Plot(const fs::path& file, const std::string& title, const std::vector<std::string>& names,
          const std::vector<std::vector<double>>& perfect, const std::vector<std::vector<double>>& average) {
    const Rgb colours[] = {{230, 159, 0}, {86, 180, 233},  {0, 158, 115}, {0, 114, 178},
                           {213, 94, 0},  {204, 121, 167}, {0, 0, 0}};
    double lo = 1e9, hi = 0;
    size_t levels = 0;
    for (const auto* set : {&perfect, &average})
        for (const auto& car : *set)
            for (double t : car)
                if (t > 0) lo = std::min(lo, t), hi = std::max(hi, t), levels = std::max(levels, car.size());
    if (levels < 2 || hi <= lo) return false;
    lo = std::floor(lo) - 0.5;
    hi = std::ceil(hi) + 0.5;
    Canvas c(900, 600);
    const int left = 80, right = 870, top = 50, bottom = 520;
    auto X = [&](size_t l) { return float(left) + float(right - left) * float(l) / float(levels - 1); };
    auto Y = [&](double t) { return float(bottom) - float(bottom - top) * float((t - lo) / (hi - lo)); };
    const Rgb grid{225, 225, 225}, axis{60, 60, 60}, ink{20, 20, 20};
    c.Text((c.w - Canvas::TextWidth(title, 2)) / 2, 12, title, 2, ink);
    for (double s = std::ceil(lo); s <= hi; s += 1) {
        c.Line(float(left), Y(s), float(right), Y(s), grid, 1);
        c.Box(left - 8, int(Y(s)), left - 1, int(Y(s)), axis);
        const std::string label = std::to_string(int(s));
        c.Text(left - 14 - Canvas::TextWidth(label, 2), int(Y(s)) - 7, label, 2, axis);
    }
    for (size_t l = 0; l < levels; ++l) {
        c.Line(X(l), float(top), X(l), float(bottom), grid, 1);
        c.Box(int(X(l)), bottom + 1, int(X(l)), bottom + 8, axis);
        const std::string label = l == 0 ? "stock" : "L" + std::to_string(l);
        c.Text(int(X(l)) - Canvas::TextWidth(label, 2) / 2, bottom + 14, label, 2, axis);
    }
    c.Line(float(left), float(top), float(left), float(bottom), axis, 2);
    c.Line(float(left), float(bottom), float(right), float(bottom), axis, 2);
    const std::string xName = "Upgrade level (L: every kind at stage L, or its last)";
    c.Text((left + right - Canvas::TextWidth(xName, 2)) / 2, bottom + 44, xName, 2, ink);
    const std::string yName = "Time from the start signal to the finish (s)";
    c.Text(14, (top + bottom + Canvas::TextWidth(yName, 2)) / 2, yName, 2, ink, true);
    for (size_t i = 0; i < perfect.size(); ++i) {
        const Rgb& col = colours[i % 7];
        for (int pass = 0; pass < 2; ++pass) {
            const auto& series = pass == 0 ? average[i] : perfect[i];
            for (size_t l = 0; l + 1 < series.size(); ++l)
                if (series[l] > 0 && series[l + 1] > 0)
                    c.Line(X(l), Y(series[l]), X(l + 1), Y(series[l + 1]), col, pass == 0 ? 1 : 3);
            for (size_t l = 0; l < series.size(); ++l)
                if (series[l] > 0 && pass == 1)
                    c.Box(int(X(l)) - 3, int(Y(series[l])) - 3, int(X(l)) + 3, int(Y(series[l])) + 3, col);
        }
    }
    // The legend, top right over the plot (the lines fall from top left to bottom right).
    const int lx = right - 250, ly = top + 10, rowHeight = 22;
    const int rowsShown = int(names.size()) + 2;
    c.Box(lx - 10, ly - 8, right - 8, ly + rowHeight * rowsShown, {250, 250, 250});
    for (size_t i = 0; i < names.size(); ++i) {
        const int y = ly + rowHeight * int(i) + 7;
        c.Line(float(lx), float(y), float(lx + 30), float(y), colours[i % 7], 3);
        c.Text(lx + 40, y - 7, names[i], 2, ink);
    }
    const int ky = ly + rowHeight * int(names.size()) + 7;
    c.Line(float(lx), float(ky), float(lx + 30), float(ky), axis, 3);
    c.Text(lx + 40, ky - 7, "perfect driver", 2, ink);
    c.Line(float(lx), float(ky + rowHeight), float(lx + 30), float(ky + rowHeight), axis, 1);
    c.Text(lx + 40, ky + rowHeight - 7, "average driver", 2, ink);
    std::vector<uint8_t> rgba;
    rgba.reserve(c.rgb.size() / 3 * 4);
    for (size_t p = 0; p < c.rgb.size(); p += 3) rgba.insert(rgba.end(), {c.rgb[p], c.rgb[p + 1], c.rgb[p + 2], 255});
    const std::vector<uint8_t> png = PngWriter::EncodePng(rgba, c.w, c.h);
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return bool(out);
}

} // namespace

int main(int argc, char** argv) {
    Bench b;
    b.content = "content";
    int runs = 3;
    uint32_t seed = 1;
    bool quick = false;
    std::string scene = "Race City", content = "content", plotFile;
    CLI::App app{"Races every car of the shop against the opponents with bot drivers, prints the balance table "
                 "and checks the balance rules",
                 "balance"};
    app.add_option("content", content, "Content folder (default: content, from the checkout)")->type_name("FOLDER");
    app.add_option("--runs", runs, "Races per driver and opponent (default 3)")
        ->type_name("N")
        ->check(CLI::Range(1, 100000));
    app.add_option("--seed", seed, "Seed of the first race (default 1)")->type_name("N");
    app.add_option("--scene", scene, "Race scene to race in (default \"Race City\")")->type_name("NAME");
    auto* quickFlag = app.add_flag("--quick", quick, "Race a reduced table: stock and fully upgraded, two opponents");
    app.add_option("--plot", plotFile, "Write a PNG plot of time against upgrade level to FILE")
        ->type_name("FILE")
        ->excludes(quickFlag);
    if (const int code = ParseToolCommandLine(app, argc, argv); code >= 0) return code;
    b.content = content;
    const fs::path plot = plotFile;
    // The game's own lines are not part of the table; warnings (a broken file) still show.
    Platform::Log::SetSink([](Platform::LogLevel level, const std::string& line) {
        if (level == Platform::LogLevel::Warning) std::fprintf(stderr, "balance: %s\n", line.c_str());
    });
    if (!b.Open(scene, seed)) return 1;

    const int cars = int(b.carNames.size());
    const int levels = b.Levels();
    const int opponents = quick ? std::min<int>(2, int(b.opponentNames.size())) : int(b.opponentNames.size());
    std::vector<int> rows; // upgrade levels raced: 0 stock, l all kinds at stage l
    for (int l = 0; l <= levels; ++l)
        if (!quick || l == 0 || l == levels) rows.push_back(l);
    Cells cells(cars, levels, opponents);
    Progress progress;
    for (int car = 0; car < cars; ++car) {
        progress.total += int(rows.size()) * (opponents * kTableSkills * runs + 1) +
                          (rows.front() == 0 ? 3 * kTableSkills * runs * (car == 0) : 0);
        for (int k = 0; k < 5; ++k) progress.total += int(b.List(k).size());
    }
    std::vector<std::string> problems;
    auto fail = [&problems](const std::string& p) { problems.push_back(p); };

    std::printf("Race \"%s\" from the start signal to the finish (the quarter mile): time in seconds and trap speed,\n"
                "means over %d opponents x %d races per driver; win rate over the same races. Upgrade level L: every\n"
                "kind at stage L (or its last stage).\n",
                b.engine->SceneNames()[size_t(b.raceScene)].c_str(), opponents, runs);
    std::printf("Opponents in list order (the win-rate columns per opponent):");
    for (int o = 0; o < opponents; ++o) {
        const VehicleController* v = b.catalogue->opponentCarsList[size_t(o)].vehicleController.Get();
        std::printf("%s %d %s (%s)", o ? "," : "", o + 1, b.opponentNames[size_t(o)].c_str(),
                    v ? v->gameObject().name.c_str() : "?");
    }
    std::printf("\n");
    std::vector<std::vector<double>> plotPerfect(static_cast<size_t>(cars)), plotAverage(static_cast<size_t>(cars));
    std::vector<double> stockPerfect(static_cast<size_t>(cars), 0), biggestStage;
    std::vector<std::string> biggestStageName;
    Figure firstCarAverage; // for the progression figures: the first car, stock, average driving
    std::vector<std::vector<Figure>> stockVs(static_cast<size_t>(cars)); // [car][skill] against the first opponent

    struct DynoRecord {
        int car, level;
        GameAssets::ValuesToSave values; // the save record the garage leaves for that car and level
    };
    std::vector<DynoRecord> dynoRecords;
    for (int car = 0; car < cars; ++car) {
        const CarHelper::CarInfo stock = b.Parameters(car, kStock);
        const VehicleController* t = b.catalogue->carsList[size_t(car)].vehicleController.Get();
        std::printf(
            "\n%s (%zu gears, dashboard %d; price %d, level %d): MaxSpeed %d, Acceleration %d, Power %d, nitro %d s, Mass %d\n",
            b.carNames[size_t(car)].c_str(), t->gears.size(), t->selectedDashboard + 1, b.carPrices[size_t(car)],
            b.carLevels[size_t(car)], stock.MaxSpeed, stock.Acceleration, stock.Power, stock.nitroTime, stock.Mass);
        std::printf("  %-8s %-16s %-16s %-16s %-16s %-9s  %-22s  %s\n", "upgrade", "perfect", "average", "poor",
                    "sloppy", "limiter", "win % per/avg/poor/slo", "win % per opponent (perfect/average/poor/sloppy)");
        for (int level : rows) {
            const Stages st = level == 0 ? kStock : b.AllAt(level);
            b.Prepare(car, st, 0);
            dynoRecords.push_back({car, level, b.catalogue->valuesToSave});
            Figure bySkill[kTableSkills];
            std::string perOpponent;
            for (int o = 0; o < opponents; ++o) {
                Figure* cell = cells.At(car, level, o);
                for (int s = 0; s < kTableSkills; ++s) {
                    // The first car against the first opponent decides a rule: race it more often.
                    const int n = (car == 0 && o == 0 && level == 0) ? runs * 4 : runs;
                    for (int r = 0; r < n; ++r) {
                        cell[s].Add(b.Race(car, st, o, kSkills[s]));
                        progress.Tick();
                    }
                    bySkill[s].Add(cell[s]);
                }
                if (level == 0 && o == 0) stockVs[size_t(car)] = {cell[0], cell[1], cell[2]};
                if (level == 0 && car == 0) firstCarAverage.Add(cell[1]);
                char buf[64];
                std::snprintf(buf, sizeof buf, " %3.0f/%3.0f/%3.0f/%3.0f", 100 * cell[0].WinRate(),
                              100 * cell[1].WinRate(), 100 * cell[2].WinRate(), 100 * cell[3].WinRate());
                perOpponent += buf;
            }
            const Outcome limiter = b.Race(car, st, 0, Skill::Limiter);
            progress.Tick();
            std::printf("  %-8s", level == 0 ? "stock" : ("L" + std::to_string(level)).c_str());
            for (const Figure& f : bySkill) std::printf(" %6.2f s %5.0f  ", f.Time(), f.Trap());
            std::printf(" %6.2f s  %4.0f/%4.0f/%4.0f/%4.0f   %s\n", double(limiter.time), 100 * bySkill[0].WinRate(),
                        100 * bySkill[1].WinRate(), 100 * bySkill[2].WinRate(), 100 * bySkill[3].WinRate(),
                        perOpponent.c_str());
            plotPerfect[size_t(car)].push_back(bySkill[0].Time());
            plotAverage[size_t(car)].push_back(bySkill[1].Time());
            if (level == 0) stockPerfect[size_t(car)] = bySkill[0].Time();
            for (const Figure& f : bySkill)
                if (f.finished < f.races) fail(b.carNames[size_t(car)] + ": a race did not finish");
            if (bySkill[0].Time() > double(limiter.time) + 1e-3)
                fail(b.carNames[size_t(car)] + " L" + std::to_string(level) +
                     ": perfect shifting is slower than the limiter");
            if (bySkill[0].perfectStarts < bySkill[0].finished)
                fail(b.carNames[size_t(car)] + " L" + std::to_string(level) +
                     ": the perfect driver missed a perfect start");
        }

        // Each upgrade kind on its own, and the class check: the power term, whole multiples of Mass.
        std::printf("  each kind alone, perfect driver against the first opponent:");
        const int q = stock.Power / std::max(stock.Mass, 1);
        double biggest = 0;
        std::string biggestName = "none";
        for (int k = 0; k < 5; ++k) {
            double before = stockPerfect[size_t(car)];
            Stages st = kStock;
            for (int j = 0; j < int(b.List(k).size()); ++j) {
                st[size_t(k)] = j;
                const CarHelper::CarInfo info = b.Parameters(car, st);
                if (info.Power / std::max(info.Mass, 1) != q)
                    fail(b.carNames[size_t(car)] + ": " + kKinds[k] + " stage " + std::to_string(j + 1) +
                         " changes Power/Mass whole multiples");
                const double time = b.Race(car, st, 0, Skill::Perfect).time;
                progress.Tick();
                if (before - time > biggest)
                    biggest = before - time, biggestName = std::string(kKinds[k]) + " " + std::to_string(j + 1);
                before = time;
                if (j + 1 == int(b.List(k).size())) {
                    const double gain = stockPerfect[size_t(car)] - time;
                    std::printf(" %s -%.2f s", kKinds[k], gain);
                    if (gain < 0.1)
                        fail(b.carNames[size_t(car)] + ": every " + kKinds[k] + " stage together gains under 0.1 s");
                }
            }
        }
        const CarHelper::CarInfo full = b.Parameters(car, b.AllAt(levels));
        if (full.Power / std::max(full.Mass, 1) != q)
            fail(b.carNames[size_t(car)] + ": fully upgraded it changes Power/Mass whole multiples");
        std::printf(
            "\n  Power/Mass stock %.2f, fully upgraded %.2f (whole multiples %d); largest single stage %.2f s (%s)\n",
            double(stock.Power) / std::max(stock.Mass, 1), double(full.Power) / std::max(full.Mass, 1), q, biggest,
            biggestName.c_str());
        biggestStage.push_back(biggest);
        biggestStageName.push_back(biggestName);
    }

    std::printf("\n");
    for (int car = 1; car < cars; ++car) {
        const double gap = stockPerfect[size_t(car - 1)] - stockPerfect[size_t(car)];
        const double upgraded = plotPerfect[size_t(car - 1)].back();
        std::printf("%s -> %s: %.2f s faster stock; %s fully upgraded %.2f s\n", b.carNames[size_t(car - 1)].c_str(),
                    b.carNames[size_t(car)].c_str(), gap, b.carNames[size_t(car - 1)].c_str(), upgraded);
        if (gap < 0.3)
            fail(b.carNames[size_t(car)] + " is not clearly faster stock than " + b.carNames[size_t(car - 1)]);
        if (biggestStage[size_t(car - 1)] >= gap)
            fail(b.carNames[size_t(car - 1)] + ": " + biggestStageName[size_t(car - 1)] + " alone closes the gap to " +
                 b.carNames[size_t(car)]);
    }

    progress.Finish();
    // The first car against the first opponent: good driving wins, poor driving loses.
    const auto& first = stockVs[0];
    std::printf("%s against %s, stock: perfect wins %.0f %%, average %.0f %%, poor %.0f %% (%d races each)\n",
                b.carNames[0].c_str(), b.opponentNames[0].c_str(), 100 * first[0].WinRate(), 100 * first[1].WinRate(),
                100 * first[2].WinRate(), first[0].races);
    if (first[0].WinRate() < 0.75) fail("the first car's good driving does not beat the first opponent");
    if (first[2].WinRate() > 0.25) fail("the first car's poor driving does not lose to the first opponent");

    // Progression: what a player who wins two races in three earns per race, from the results screens.
    const auto& fa = firstCarAverage;
    const double wins = std::max(1, fa.wins), losses = std::max(1, fa.losses());
    const double moneyPerRace = (2.0 * fa.winMoney / wins + fa.loseMoney / losses) / 3.0;
    const double scorePerRace = (2.0 * fa.winScore / wins + fa.loseScore / losses) / 3.0;
    const GameAssets::ValuesToSave fresh = [] {
        GameAssets::ValuesToSave v;
        v.ResetAllData();
        return v;
    }();
    long long carsMoney = -fresh.currentMoney, stagesMoney = 0;
    for (int32_t p : b.carPrices) carsMoney += p;
    for (int k = 0; k < 5; ++k)
        for (const auto& s : b.List(k)) stagesMoney += s.price;
    const int lastLevel = b.carLevels.back(); // as shown to the player, from 1
    const auto& lv = b.catalogue->levels;
    const double scoreNeeded =
        lastLevel >= 1 && size_t(lastLevel - 1) < lv.size() ? double(lv[size_t(lastLevel - 1)].limits.x) : 0;
    const double minutesPerRace = (2.0 + 3.3 + fa.Time() + 25.0) / 60.0; // search, countdown, race, results and garage
    auto racesFor = [&](double money) { return std::ceil(std::max(money / moneyPerRace, scoreNeeded / scorePerRace)); };
    const double plain = racesFor(double(carsMoney)), upgraded = racesFor(double(carsMoney + stagesMoney * (cars - 1)));
    std::printf(
        "\nProgression (two wins in three, the first car's average driver's rewards: %.0f money and %.0f score a race,\n"
        "about %.1f minutes a race with the search, countdown, results and garage):\n",
        moneyPerRace, scorePerRace, minutesPerRace);
    std::printf(
        "  every car bought in order, no stages: %lld money and %.0f score (level %d): %.0f races, %.1f hours\n",
        carsMoney, scoreNeeded, lastLevel, plain, plain * minutesPerRace / 60);
    std::printf("  the same and every stage on every car before the last: %lld money: %.0f races, %.1f hours\n",
                carsMoney + stagesMoney * (cars - 1), upgraded, upgraded * minutesPerRace / 60);
    if (plain * minutesPerRace / 60 > 4.0) fail("reaching the last car takes more than four hours of play");
    if (upgraded * minutesPerRace / 60 > 12.0)
        fail("reaching the last car fully upgraded takes more than twelve hours of play");
    if (plain * minutesPerRace / 60 < 0.5) fail("the last car is reached in under half an hour");

    // Skill decides: at every level, with the car and stages the progression has there, the perfect
    // driver should beat that level's opponents and the sloppy one lose to them. Reported, not a rule:
    // the opponent's own luck (a perfect start one race in two, a boost on one shift in two) spreads its
    // time over about as much as the whole gap between the perfect and the sloppy driver, so no authored
    // numbers place it between them in nine races of ten.
    const std::vector<Meeting> walk = Walk(b, lv, moneyPerRace, scorePerRace, fresh.currentMoney);
    std::printf("\nSkill decides (the same progression, with stages bought while the next car waits for its level):\n"
                "win %% of the perfect and the sloppy driver against the opponents met at each level (any once\n"
                "the list is beaten); the aim: perfect at least 90 %%, sloppy at most 10 %%:\n");
    int shortOfAim = 0;
    int skipped = 0;
    for (size_t i = 0; i < walk.size();) {
        const Meeting& m = walk[i];
        // One line per level and car with its upgrade levels, the opponents it meets in order.
        std::vector<int> rowsMet, met;
        size_t j = i;
        for (; j < walk.size() && walk[j].level == m.level && walk[j].car == m.car; ++j) {
            if (std::find(rowsMet.begin(), rowsMet.end(), walk[j].row) == rowsMet.end()) rowsMet.push_back(walk[j].row);
            const int from = walk[j].opponent < 0 ? 0 : walk[j].opponent;
            const int to = walk[j].opponent < 0 ? int(b.opponentNames.size()) - 1 : walk[j].opponent;
            for (int o = from; o <= to; ++o)
                if (std::find(met.begin(), met.end(), o) == met.end()) met.push_back(o);
        }
        std::string line, upgrades;
        for (int row : rowsMet) {
            upgrades += upgrades.empty() ? " " : ", ";
            upgrades += row == 0 ? "stock" : "L" + std::to_string(row);
            for (int o : met) {
                if (o >= opponents || std::find(rows.begin(), rows.end(), row) == rows.end()) {
                    ++skipped;
                    continue;
                }
                const Figure* cell = cells.At(m.car, row, o);
                const double perfect = cell[0].WinRate(), sloppy = cell[3].WinRate();
                char buf[96];
                std::snprintf(buf, sizeof buf, " %s%s %.0f/%.0f",
                              row == 0 ? "" : ("L" + std::to_string(row) + " ").c_str(),
                              b.opponentNames[size_t(o)].c_str(), 100 * perfect, 100 * sloppy);
                line += line.empty() ? buf + 1 : std::string(",") + buf;
                if (perfect < 0.9 || sloppy > 0.1) ++shortOfAim;
            }
        }
        std::printf("  level %d, %s%s: %s\n", m.level, b.carNames[size_t(m.car)].c_str(), upgrades.c_str(),
                    line.empty() ? "not raced in this table" : line.c_str());
        i = j;
    }
    if (skipped > 0) std::printf("  (%d meetings lie outside this table's rows and opponents)\n", skipped);
    std::printf("  %d meetings short of the aim\n", shortOfAim);

    if (!plot.empty()) {
        if (Plot(plot, "Quarter-mile time against upgrade level, " + b.engine->SceneNames()[size_t(b.raceScene)],
                 b.carNames, plotPerfect, plotAverage))
            std::printf("\nPlot of time against upgrade level: %s\n", plot.string().c_str());
        else
            fail("the plot could not be written to " + plot.string());
    }
    // The upgrade shop's dyno on every car and level of the table: a practice run of the game's own,
    // with the perfect driver, in an engine of its own (so this table's engine goes first).
    const int track = b.raceScene - 1;
    b.engine.reset();
    std::printf("\nDyno (the upgrade shop's prediction: a practice run with the perfect driver), finish time and "
                "trap speed:\n");
    for (size_t i = 0; i < dynoRecords.size(); ++i) {
        const DynoRecord& r = dynoRecords[i];
        if (i == 0 || dynoRecords[i - 1].car != r.car) std::printf("  %-16s", b.carNames[size_t(r.car)].c_str());
        const Dyno::Run run = Dyno::PracticeRun(b.content, r.values, track);
        const std::string level = r.level == 0 ? "stock" : "L" + std::to_string(r.level);
        if (run.finished)
            std::printf("  %s %.2f s %.0f km/h", level.c_str(), double(run.time), double(run.trap));
        else
            fail(b.carNames[size_t(r.car)] + " " + level + ": the dyno's practice run did not finish");
        if (i + 1 == dynoRecords.size() || dynoRecords[i + 1].car != r.car) std::printf("\n");
    }

    for (const std::string& p : problems) std::printf("FAIL %s\n", p.c_str());
    if (problems.empty()) std::printf("All balance rules hold.\n");
    return problems.empty() ? 0 : 1;
}
