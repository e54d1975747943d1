// balance: races every car of the garage's shop at every upgrade level against every opponent of the
// garage's list, through the real headless race scene with the shipped content, with bot drivers of
// three skills, and prints quarter-mile time, trap speed and win rate, the progression figures, and a
// PNG plot of time against upgrade level per car; then checks the balance rules on the figures.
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
// driver but shifts only on the limiter: the reference that perfect shifting must beat.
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
#include "race/GameManager.h"
#include "ui/UIManager.h"
#include "vehicle/VehicleController.h"

#include "ToolCommandLine.h"

#include <algorithm>
#include <array>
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

enum class Skill { Perfect, Average, Poor, Limiter };
const Skill kSkills[] = {Skill::Perfect, Skill::Average, Skill::Poor};

// A sound device that plays and keeps nothing: thousands of races must not pile up voices.
struct SilentAudio final : Platform::AudioBackend {
    void Sync(const std::vector<Platform::Voice>&, bool) override {}
};

// Where the needle stands as a share of the way from standstill (0) to the red line (1).
float Share(const Dashboard& d, float angle) {
    const float span = d.tachometerLimits.y - d.tachometerLimits.x;
    return span != 0 ? (d.tachometerLimits.y - angle) / span : 1.0f;
}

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
    const float winLow = std::min(Share(d, d.perfectShiftRange.x), Share(d, d.perfectShiftRange.y));
    const float winHigh = std::max(Share(d, d.perfectShiftRange.x), Share(d, d.perfectShiftRange.y));
    const float startMid = 0.5f * (Share(d, d.perfectStartRange.x) + Share(d, d.perfectStartRange.y));
    const float startWidth = std::fabs(Share(d, d.perfectStartRange.x) - Share(d, d.perfectStartRange.y));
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
        engine->SetAudio(std::make_unique<SilentAudio>());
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
                }
                if (race->hasPlayerFinished) return Result(*race, *me);
                const float share = Share(*d, me->currentTacho);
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

    Outcome Result(GameManager& race, VehicleController& me) {
        Outcome o;
        o.finished = true;
        o.time = race.playerTime;
        o.trap = me.currentSpeed;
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

// ---------------------------------------------------------------- the plot

// A PNG of our own: RGB rows in stored (uncompressed) deflate blocks, zlib framing, CRC-32 chunks.
uint32_t Crc32(const uint8_t* p, size_t n, uint32_t c = 0xFFFFFFFFu) {
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c;
}
void PutU32(std::vector<uint8_t>& o, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) o.push_back(uint8_t(v >> s));
}
void PutChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& body) {
    PutU32(png, uint32_t(body.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), body.begin(), body.end());
    PutU32(png, Crc32(png.data() + start, png.size() - start) ^ 0xFFFFFFFFu);
}
std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& rgb, int w, int h) {
    std::vector<uint8_t> raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0); // no filter
        raw.insert(raw.end(), rgb.begin() + ptrdiff_t(y) * w * 3, rgb.begin() + ptrdiff_t(y + 1) * w * 3);
    }
    std::vector<uint8_t> z{0x78, 0x01};
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) {
        a = (a + c) % 65521u;
        b = (b + a) % 65521u;
    }
    for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        z.push_back(at + n >= raw.size() ? 1 : 0);
        z.push_back(uint8_t(n));
        z.push_back(uint8_t(n >> 8));
        z.push_back(uint8_t(~n));
        z.push_back(uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + ptrdiff_t(at), raw.begin() + ptrdiff_t(at + n));
        if (n == 0) break;
    }
    PutU32(z, (b << 16) | a);
    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutU32(header, uint32_t(w));
    PutU32(header, uint32_t(h));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", z);
    PutChunk(png, "IEND", {});
    return png;
}

struct Canvas {
    int w, h;
    std::vector<uint8_t> rgb;
    Canvas(int width, int height) : w(width), h(height), rgb(size_t(width * height * 3), 255) {}
    void Dot(int x, int y, const std::array<uint8_t, 3>& c) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        std::copy(c.begin(), c.end(), rgb.begin() + ptrdiff_t((y * w + x) * 3));
    }
    void Box(int x0, int y0, int x1, int y1, const std::array<uint8_t, 3>& c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) Dot(x, y, c);
    }
    // A digit string in a 3x5 pixel font, scale times as large, top left at (x, y).
    void Digits(int x, int y, const std::string& text, int scale, const std::array<uint8_t, 3>& c) {
        static const char* const kFont[10] = {
            "111101101101111", "010110010010111", "111001111100111", "111001111001111", "101101111001001",
            "111100111001111", "111100111101111", "111001001001001", "111101111101111", "111101111001111"};
        for (char ch : text) {
            if (ch >= '0' && ch <= '9')
                for (int i = 0; i < 15; ++i)
                    if (kFont[ch - '0'][i] == '1')
                        Box(x + (i % 3) * scale, y + (i / 3) * scale, x + (i % 3) * scale + scale - 1,
                            y + (i / 3) * scale + scale - 1, c);
            x += 4 * scale;
        }
    }
    void Line(float x0, float y0, float x1, float y1, const std::array<uint8_t, 3>& c, int thick) {
        const int n = int(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
        for (int i = 0; i <= n; ++i) {
            const float t = float(i) / float(n);
            const int x = int(std::lround(x0 + (x1 - x0) * t)), y = int(std::lround(y0 + (y1 - y0) * t));
            Box(x - thick / 2, y - thick / 2, x + thick / 2, y + thick / 2, c);
        }
    }
};

// Time (vertical, seconds) against upgrade level (horizontal: 0 stock, then each stage level),
// one line per car in shop order: solid for the perfect driver, thin for the average one. The colour
// key stands top right, in shop order.
bool Plot(const fs::path& file, const std::vector<std::vector<double>>& perfect,
          const std::vector<std::vector<double>>& average) {
    const std::array<uint8_t, 3> colours[] = {{220, 60, 50},  {240, 150, 30}, {40, 150, 60},
                                              {40, 110, 220}, {140, 60, 200}, {30, 30, 30}};
    double lo = 1e9, hi = 0;
    size_t levels = 0;
    for (const auto* set : {&perfect, &average})
        for (const auto& car : *set)
            for (double t : car)
                if (t > 0) lo = std::min(lo, t), hi = std::max(hi, t), levels = std::max(levels, car.size());
    if (levels < 2 || hi <= lo) return false;
    lo = std::floor(lo) - 0.5;
    hi = std::ceil(hi) + 0.5;
    Canvas c(800, 500);
    const int left = 60, right = 770, top = 20, bottom = 460;
    auto X = [&](size_t l) { return float(left) + float(right - left) * float(l) / float(levels - 1); };
    auto Y = [&](double t) { return float(bottom) - float(bottom - top) * float((t - lo) / (hi - lo)); };
    const std::array<uint8_t, 3> grid{225, 225, 225}, axis{90, 90, 90};
    for (double s = std::ceil(lo); s <= hi; s += 1) {
        c.Line(float(left), Y(s), float(right), Y(s), grid, 1);
        c.Box(left - 8, int(Y(s)), left - 1, int(Y(s)), axis);
        const std::string label = std::to_string(int(s));
        c.Digits(left - 12 - 8 * int(label.size()), int(Y(s)) - 5, label, 2, axis);
    }
    for (size_t l = 0; l < levels; ++l) {
        c.Line(X(l), float(top), X(l), float(bottom), grid, 1);
        c.Box(int(X(l)), bottom + 1, int(X(l)), bottom + 8, axis);
        c.Digits(int(X(l)) - 3, bottom + 12, std::to_string(l), 2, axis);
    }
    c.Line(float(left), float(top), float(left), float(bottom), axis, 2);
    c.Line(float(left), float(bottom), float(right), float(bottom), axis, 2);
    for (size_t i = 0; i < perfect.size(); ++i) {
        const auto& col = colours[i % 6];
        for (int pass = 0; pass < 2; ++pass) {
            const auto& series = pass == 0 ? average[i] : perfect[i];
            for (size_t l = 0; l + 1 < series.size(); ++l)
                if (series[l] > 0 && series[l + 1] > 0)
                    c.Line(X(l), Y(series[l]), X(l + 1), Y(series[l + 1]), col, pass == 0 ? 1 : 3);
            for (size_t l = 0; l < series.size(); ++l)
                if (series[l] > 0 && pass == 1)
                    c.Box(int(X(l)) - 3, int(Y(series[l])) - 3, int(X(l)) + 3, int(Y(series[l])) + 3, col);
        }
        c.Box(right - 20 - 22 * int(perfect.size() - 1 - i), top + 4, right - 6 - 22 * int(perfect.size() - 1 - i),
              top + 18, col);
    }
    const std::vector<uint8_t> png = EncodePng(c.rgb, c.w, c.h);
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

    for (int car = 0; car < cars; ++car) {
        const CarHelper::CarInfo stock = b.Parameters(car, kStock);
        const VehicleController* t = b.catalogue->carsList[size_t(car)].vehicleController.Get();
        std::printf(
            "\n%s (%zu gears, dashboard %d; price %d, level %d): MaxSpeed %d, Acceleration %d, Power %d, nitro %d s, Mass %d\n",
            b.carNames[size_t(car)].c_str(), t->gears.size(), t->selectedDashboard + 1, b.carPrices[size_t(car)],
            b.carLevels[size_t(car)], stock.MaxSpeed, stock.Acceleration, stock.Power, stock.nitroTime, stock.Mass);
        std::printf("  %-8s %-16s %-16s %-16s %-9s  %-17s  %s\n", "upgrade", "perfect", "average", "poor", "limiter",
                    "win % per/avg/poor", "win % per opponent (perfect/average/poor)");
        for (int level : rows) {
            const Stages st = level == 0 ? kStock : b.AllAt(level);
            Figure bySkill[3];
            std::string perOpponent;
            for (int o = 0; o < opponents; ++o) {
                Figure cell[3];
                for (int s = 0; s < 3; ++s) {
                    // The first car against the first opponent decides a rule: race it more often.
                    const int n = (car == 0 && o == 0 && level == 0) ? runs * 4 : runs;
                    for (int r = 0; r < n; ++r) cell[s].Add(b.Race(car, st, o, kSkills[s]));
                    bySkill[s].Add(cell[s]);
                }
                if (level == 0 && o == 0) stockVs[size_t(car)] = {cell[0], cell[1], cell[2]};
                if (level == 0 && car == 0) firstCarAverage.Add(cell[1]);
                char buf[64];
                std::snprintf(buf, sizeof buf, " %3.0f/%3.0f/%3.0f", 100 * cell[0].WinRate(), 100 * cell[1].WinRate(),
                              100 * cell[2].WinRate());
                perOpponent += buf;
            }
            const Outcome limiter = b.Race(car, st, 0, Skill::Limiter);
            std::printf("  %-8s", level == 0 ? "stock" : ("L" + std::to_string(level)).c_str());
            for (const Figure& f : bySkill) std::printf(" %6.2f s %5.0f  ", f.Time(), f.Trap());
            std::printf(" %6.2f s  %4.0f/%4.0f/%4.0f   %s\n", double(limiter.time), 100 * bySkill[0].WinRate(),
                        100 * bySkill[1].WinRate(), 100 * bySkill[2].WinRate(), perOpponent.c_str());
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

    if (!plot.empty()) {
        if (Plot(plot, plotPerfect, plotAverage))
            std::printf("\nPlot of time against upgrade level: %s\n", plot.string().c_str());
        else
            fail("the plot could not be written to " + plot.string());
    }
    for (const std::string& p : problems) std::printf("FAIL %s\n", p.c_str());
    if (problems.empty()) std::printf("All balance rules hold.\n");
    return problems.empty() ? 0 : 1;
}
