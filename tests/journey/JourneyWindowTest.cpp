// The player's whole journey in a real window under an X server: the shipped game (its content, the
// engine and the SDL backend) driven only by xdotool's mouse clicks and keys, from a first start with
// no save file: the garage, the car shop, buying and selecting the first car, the race (search,
// countdown revved with W into the start window, shifts with E, nitro with Space, results), back to
// the garage, a stage bought on the upgrade page, a second race, and the Exit button; and the same
// game with the keyboard alone (the focus ring, Return and Escape), with no mouse event at all.
// The test watches what the player sees (which page is up, what the labels say, where the needle
// stands) and never sets a field of the game. Every amount it expects comes from the screen (start
// money, price, race totals), so retuning cars and rewards does not move it. Screenshots of every
// step land in a temporary folder, named on the output. Uses $DISPLAY when set, else starts Xvfb.
#include "../window/WindowTestSupport.h"

#include "data/GameHelper.h"
#include "platform/Content.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "platform/sdl/SdlBackend.h"
#include "race/GameManager.h"
#include "ui/Dashboard.h"
#include "ui/UIManager.h"
#include "vehicle/VehicleController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

namespace Korvane::Velotrix {
void RegisterGameTypes();
}

using namespace Platform;
using namespace Korvane::Velotrix;
using WindowTest::Shell;

namespace {

// What one race showed the player.
struct RaceSeen {
    std::string start;  // the popup at the start signal
    std::string result; // "Victory" or "Defeat"
    int score = 0, money = 0;
    int gearsSeen = 0;  // distinct gears the dashboard's gear label showed
    bool nitro = false; // the nitro needle moved down while it burned
};

class Journey : public ::testing::Test {
protected:
    void SetUp() override {
        if (Shell("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
        // Its own X server: other window tests move the pointer and take the focus, which pauses a race.
        if (!WindowTest::EnsurePrivateXDisplay()) GTEST_SKIP() << "no X display and no Xvfb to start one";
        setenv("SDL_VIDEODRIVER", "x11", 1);
        data_ = WindowTest::TempFolder("journey-data");
        // The screenshots stay when the test fails or when $VELOTRIX_JOURNEY_SHOTS names their folder.
        const char* keep = std::getenv("VELOTRIX_JOURNEY_SHOTS");
        keepShots_ = keep && *keep;
        shots_ = keepShots_
                     ? std::filesystem::path(keep)
                     : std::filesystem::temp_directory_path() / ("velotrix-journey-shots-" + std::to_string(getpid()));
        std::filesystem::create_directories(shots_);
        std::printf("journey: screenshots in %s\n", shots_.string().c_str());
        RegisterGameTypes();
        EngineConfig config;
        config.contentDir = VELOTRIX_CONTENT_DIR;
        config.dataDir = data_;
        config.seed = 13;
        engine_ = std::make_unique<Engine>(config);
        engine_->SetSceneNames(LoadSceneList(engine_->resources()));
        title_ = "Velotrix journey " + std::to_string(getpid());
        SdlOptions options;
        options.title = title_;
        options.audio = false;
        options.vsync = false;
        std::string error;
        backend_ = SdlBackend::Create(*engine_, options, &error);
        ASSERT_TRUE(backend_) << error;
        ASSERT_TRUE(engine_->LoadFirstScene(0));
        // The pointer rests in the screen's corner, over no widget, so the keyboard's journey starts
        // with no widget under it.
        Shell("xdotool mousemove 0 0 2>/dev/null");
        ASSERT_TRUE(backend_->Frame());
        window_ = Shell("xdotool search --sync --name '" + title_ + "' | head -n 1");
        ASSERT_FALSE(window_.empty()) << "the window did not appear";
        // A bare X server has no window manager to put a full-screen window at the screen's corner:
        // the first start's full-screen window keeps the place of the smaller window it was, partly
        // off the screen, where no pointer reaches. Put it where a window manager would.
        Shell("xdotool windowmove --sync " + window_ + " 0 0 2>/dev/null");
        Shell("xdotool windowfocus --sync " + window_ + " 2>/dev/null");
        Frames(2);
    }
    void TearDown() override {
        Shell("xdotool keyup w 2>/dev/null");
        backend_.reset();
        engine_.reset();
        std::error_code ec;
        if (!keepShots_ && !HasFailure() && !shots_.empty()) std::filesystem::remove_all(shots_, ec);
    }

    // --- what the player sees ---
    GameObject* Find(const std::string& path) { return Ui::FindByPath(engine_->ActiveScene(), path); }
    bool Shown(const std::string& path) {
        GameObject* o = Find(path);
        return o && o->ActiveInHierarchy();
    }
    std::string Label(const std::string& path) {
        GameObject* o = Find(path);
        const Text* t = o ? o->GetComponent<Text>() : nullptr;
        return t ? Text::StripTags(t->text) : "";
    }
    bool Pressable(const std::string& path) {
        GameObject* o = Find(path);
        const Selectable* s = o ? o->GetComponent<Selectable>() : nullptr;
        return s && s->interactable && o->ActiveInHierarchy();
    }

    // --- what the player does ---
    // Moves the mouse to the middle of the widget as laid out in the window and clicks there.
    void Click(const std::string& path) {
        GameObject* o = Find(path);
        ASSERT_TRUE(o && o->ActiveInHierarchy()) << path << " is not on screen";
        const Rect r = o->GetComponent<RectTransform>()->screenRect;
        Shell("xdotool mousemove --window " + window_ + " " + std::to_string(int(r.x + r.w / 2)) + " " +
              std::to_string(int(r.y + r.h / 2)) + " click 1");
    }
    void Key(const std::string& xKey, const char* how = "key") { Shell(std::string("xdotool ") + how + " " + xKey); }
    // Presses a key (xdotool's name), then runs frames until the screen shows what it should bring.
    void KeyUntil(const std::string& xKey, const std::function<bool()>& done, const std::string& what) {
        Key(xKey);
        ASSERT_TRUE(FramesUntil(done, 10)) << "after the key " << xKey << ": " << what;
    }
    // Moves the focus ring with an arrow key, n times, and lets the frames take each press.
    void Arrow(const std::string& xKey, int n) {
        for (int i = 0; i < n; ++i) {
            Key(xKey);
            Frames(3);
        }
    }
    bool FocusOn(const std::string& path) {
        Scene& scene = engine_->ActiveScene();
        return engine_->ui().navigation.Focus(engine_->ui(), scene) == Find(path);
    }
    // Clicks, then runs frames until the screen shows what the click should bring.
    void ClickUntil(const std::string& path, const std::function<bool()>& done, const std::string& what) {
        Click(path);
        ASSERT_TRUE(FramesUntil(done, 10)) << "after clicking " << path << ": " << what;
    }

    // --- time ---
    bool FramesUntil(const std::function<bool()>& done, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (!backend_->Frame()) return done();
            if (done()) return true;
        }
        return false;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) backend_->Frame();
    }
    // The next frame goes to a PNG, shot_NN_name.png.
    void Shot(const std::string& name) {
        char file[128];
        std::snprintf(file, sizeof file, "shot_%02d_%s.png", ++shotCount_, name.c_str());
        backend_->RequestScreenshot(shots_ / file);
        backend_->Frame();
    }

    // "$price" on the second line of a requirement text ("Required level 1 (current 1)\n$300 ($500)").
    static int PriceIn(const std::string& text) {
        const size_t at = text.find("\n$");
        return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 2);
    }
    static int MoneyIn(const std::string& text) {
        const size_t at = text.find("($");
        return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 2);
    }

    RaceSeen Race(const std::string& tag);
    // Start in the main menu, the race, then Exit on the results back to the garage's main menu.
    RaceSeen RaceFromTheGarage(const std::string& tag) {
        ClickUntil(
            "Main Menu/Buttons/Start", [&] { return engine_->ActiveScene().BuildIndex() != 0; }, "a race scene");
        RaceSeen seen = Race(tag);
        if (HasFatalFailure()) return seen;
        ClickUntil(
            "Game Over/Exit", [&] { return engine_->ActiveScene().BuildIndex() == 0 && Shown("Main Menu"); },
            "back in the garage");
        return seen;
    }

    std::unique_ptr<Engine> engine_;
    std::unique_ptr<SdlBackend> backend_;
    std::filesystem::path data_, shots_;
    std::string title_, window_;
    int shotCount_ = 0;
    bool keepShots_ = false;
};

// One race from the opponent search to the results, driven as a player who watches the needle:
// W held through the countdown and let go or pressed again to keep the needle in the start window,
// E when the needle reaches the shift window, Space once after the first shift.
RaceSeen Journey::Race(const std::string& tag) {
    RaceSeen seen;
    EXPECT_TRUE(FramesUntil([&] { return Shown("Pre Game Timer"); }, 10)) << tag << ": no opponent search";
    EXPECT_EQ(Label("Pre Game Timer/Status"), "Starting a game with AI...");
    Shot(tag + "_search");
    if (!FramesUntil([&] { return Shown("Race Screen"); }, 10)) {
        ADD_FAILURE() << tag << ": the race screen did not come";
        return seen;
    }
    auto* race = engine_->FindComponent<GameManager>();
    Dashboard* dash = race ? race->CurrentDashboard() : nullptr;
    VehicleController* car = race ? race->playerController.Get() : nullptr;
    if (!dash || !car || !dash->tachometerArrow || !dash->currentGearText) {
        ADD_FAILURE() << tag << ": no dashboard with a needle and a gear label";
        return seen;
    }
    // Where the tachometer needle stands, in the dashboard's degrees (the angle the arrow is drawn at).
    const auto needle = [&] { return car->currentTacho; };
    EXPECT_TRUE(FramesUntil([&] { return !Label("Race Screen/Countdown").empty(); }, 3));
    const std::string countdown = Label("Race Screen/Countdown");
    EXPECT_TRUE(countdown.size() == 2 && std::isdigit(static_cast<unsigned char>(countdown[0])))
        << tag << ": the countdown shows " << countdown;
    Shot(tag + "_countdown");
    // The needle rests at idle and moves toward the start window as the revs rise, whichever way the
    // dashboard turns it: "up" is that direction.
    const float rest = needle();
    const float aim = (dash->perfectStartRange.x + dash->perfectStartRange.y) * 0.5f;
    const float up = aim >= rest ? 1.0f : -1.0f;
    const auto revs = [&](float angle) { return (angle - rest) * up; };

    // Countdown: W held, then kept in the start window like a player watching the needle.
    bool held = false, shotRev = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!race->gameStarted && std::chrono::steady_clock::now() < end) {
        const bool want = revs(needle()) < revs(aim);
        if (want != held) {
            Key("w", want ? "keydown" : "keyup");
            held = want;
        }
        backend_->Frame();
        if (!shotRev && held && revs(needle()) > revs(aim) - 30) {
            Shot(tag + "_revving");
            shotRev = true;
        }
    }
    Key("w", "keyup");
    EXPECT_TRUE(race->gameStarted) << tag << ": no start signal";
    EXPECT_TRUE(FramesUntil([&] { return Shown("Race Screen/Popup"); }, 3)) << tag << ": no start popup";
    seen.start = Label("Race Screen/Popup");
    Shot(tag + "_start");

    // Racing: up-shift when the needle reaches the shift window, nitro after the first shift.
    const glm::vec2 shift = dash->perfectShiftRange;
    // A quarter into the window from its low-revs end.
    const float low = up > 0 ? std::min(shift.x, shift.y) : std::max(shift.x, shift.y);
    const float shiftAt = low + up * 0.25f * std::fabs(shift.y - shift.x);
    std::set<std::string> gears{Label(dash->currentGearText->gameObject().Path())};
    std::string lastGear = dash->currentGearText->text;
    int shifts = 0;
    bool nitroAsked = false, shotShift = false, shotNitro = false;
    float nitroNeedle = 0;
    const auto raceEnd = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!Shown("Game Over") && std::chrono::steady_clock::now() < raceEnd) {
        backend_->Frame();
        const std::string gear = dash->currentGearText->text;
        if (gear != lastGear) {
            gears.insert(gear);
            lastGear = gear;
            ++shifts;
            if (!shotShift) {
                Shot(tag + "_shift");
                shotShift = true;
            }
            if (!nitroAsked) {
                if (dash->nitrometerArrow)
                    nitroNeedle = dash->nitrometerArrow->gameObject().transform.LocalEulerAngles().z;
                Key("space");
                nitroAsked = true;
            }
            continue; // the needle falls with the new gear; look again next frame
        }
        if (nitroAsked && !shotNitro && car->isNitro) {
            Shot(tag + "_nitro");
            shotNitro = true;
            if (dash->nitrometerArrow)
                seen.nitro = dash->nitrometerArrow->gameObject().transform.LocalEulerAngles().z != nitroNeedle;
        }
        if (car->startDriving && !race->hasPlayerFinished && revs(needle()) >= revs(shiftAt) &&
            car->currentTransmission + 1 < static_cast<int>(car->gears.size()))
            Key("e");
    }
    seen.gearsSeen = static_cast<int>(gears.size());
    if (!Shown("Game Over")) {
        ADD_FAILURE() << tag << ": no results after 90 s";
        return seen;
    }
    Frames(2);
    seen.result = Label("Game Over/Result");
    // "+ 153 points | $737"
    const std::string total = Label("Game Over/Total");
    EXPECT_EQ(std::sscanf(total.c_str(), "+ %d points | $%d", &seen.score, &seen.money), 2)
        << tag << ": the total reads " << total;
    Shot(tag + "_results");
    std::printf("journey: %s: %s, %s, %d gears, total \"%s\"\n", tag.c_str(), seen.start.c_str(), seen.result.c_str(),
                seen.gearsSeen, total.c_str());
    return seen;
}

TEST_F(Journey, FirstStartShopRaceUpgradeSecondRaceAndExit) {
    // First start: the garage's main menu, nothing to race yet.
    ASSERT_TRUE(FramesUntil([&] { return Shown("Main Menu"); }, 10));
    Frames(30);
    EXPECT_FALSE(Pressable("Main Menu/Buttons/Start"));
    Shot("garage_first_start");

    // The profile shows what a new player has.
    ClickUntil(
        "Main Menu/Buttons/Profile", [&] { return Shown("Profile"); }, "the profile page");
    const int startMoney = std::stoi(Label("Profile/Money"));
    const int startScore = std::stoi(Label("Profile/Score"));
    Shot("profile");
    ClickUntil(
        "Profile/Back", [&] { return Shown("Main Menu"); }, "the main menu");

    // The car shop: the first car, for sale.
    ClickUntil(
        "Main Menu/Buttons/Cars", [&] { return Shown("Car Shop"); }, "the car shop");
    Frames(20);
    const std::string carName = Label("Car Shop/Name");
    EXPECT_EQ(Label("Car Shop/Select/Text"), "Buy");
    const int carPrice = PriceIn(Label("Car Shop/Status"));
    EXPECT_EQ(MoneyIn(Label("Car Shop/Status")), startMoney);
    ASSERT_GE(carPrice, 0) << Label("Car Shop/Status");
    ASSERT_LE(carPrice, startMoney) << "a new player cannot buy the first car";
    Shot("shop");
    ClickUntil(
        "Car Shop/Select", [&] { return Label("Car Shop/Select/Text") == "Selected"; }, "the car bought");
    EXPECT_EQ(Label("Car Shop/Status"), "Purchased");
    Shot("shop_bought");
    ClickUntil(
        "Car Shop/Back", [&] { return Shown("Main Menu") && Pressable("Main Menu/Buttons/Start"); },
        "the main menu with Start");
    int money = startMoney - carPrice, score = startScore;

    // Races until a stage can be paid (one race is normally enough), then the upgrade page.
    std::vector<RaceSeen> races;
    std::string kindBought;
    int stagePrice = -1;
    for (int round = 1; round <= 3 && kindBought.empty(); ++round) {
        races.push_back(RaceFromTheGarage("race" + std::to_string(round)));
        if (HasFatalFailure()) return;
        money += races.back().money;
        score += races.back().score;
        ClickUntil(
            "Main Menu/Buttons/Upgrades", [&] { return Shown("Upgrades"); }, "the upgrade page");
        Frames(20);
        Shot("upgrades_" + std::to_string(round));
        for (const char* kind : {"Engine", "Turbo", "Transmission", "Nitro", "Weight"}) {
            ClickUntil(
                std::string("Upgrades/Categories/") + kind, [&] { return Label("Upgrades/Name").rfind(kind, 0) == 0; },
                kind);
            const std::string offer = Label("Upgrades/Price And Level");
            EXPECT_EQ(MoneyIn(offer), money) << "the upgrade page shows other money than the races paid";
            if (Pressable("Upgrades/Buy")) {
                kindBought = kind;
                stagePrice = PriceIn(offer);
                break;
            }
        }
        if (kindBought.empty())
            ClickUntil(
                "Upgrades/Back", [&] { return Shown("Main Menu"); }, "the main menu");
    }
    ASSERT_FALSE(kindBought.empty()) << "three races did not pay for any first stage";
    const std::string before = Label("Upgrades/Name");
    EXPECT_NE(before.find("Stage 1 |"), std::string::npos) << before;
    ClickUntil(
        "Upgrades/Buy", [&] { return Label("Upgrades/Name") != before; }, "the stage bought");
    EXPECT_NE(Label("Upgrades/Name").find("Stage 2 |"), std::string::npos) << Label("Upgrades/Name");
    money -= stagePrice;
    Shot("upgrade_bought");
    ClickUntil(
        "Upgrades/Back", [&] { return Shown("Main Menu"); }, "the main menu");

    // The second race on the upgraded car, then back and out.
    races.push_back(RaceFromTheGarage("race_upgraded"));
    if (HasFatalFailure()) return;
    money += races.back().money;
    score += races.back().score;
    ClickUntil(
        "Main Menu/Buttons/Profile", [&] { return Shown("Profile"); }, "the profile page");
    EXPECT_EQ(Label("Profile/Money"), std::to_string(money));
    EXPECT_EQ(Label("Profile/Score"), std::to_string(score));
    Shot("profile_after");
    ClickUntil(
        "Profile/Back", [&] { return Shown("Main Menu"); }, "the main menu");
    Shot("garage_after");
    Click("Main Menu/Buttons/Exit");
    EXPECT_TRUE(FramesUntil([&] { return engine_->QuitRequested(); }, 5)) << "Exit did not end the game";

    for (const RaceSeen& r : races) {
        EXPECT_TRUE(r.start == "Perfect Start!" || r.start == "Good Start") << "start: " << r.start;
        EXPECT_TRUE(r.result == "Victory" || r.result == "Defeat") << r.result;
        EXPECT_GE(r.gearsSeen, 3) << "the gear label showed too few gears";
        EXPECT_TRUE(r.nitro) << "the nitro needle did not move";
    }

    // The save file holds what the journey earned and bought.
    std::ifstream in(data_ / "GameData.json");
    std::stringstream text;
    text << in.rdbuf();
    const auto save = nlohmann::json::parse(text.str(), nullptr, false);
    ASSERT_FALSE(save.is_discarded()) << text.str();
    EXPECT_EQ(save["currentMoney"], money);
    EXPECT_EQ(save["currentScore"], score);
    ASSERT_EQ(save["purchasedCars"].size(), 1u) << carName;
    EXPECT_EQ(save["selectedCar"], 0);
    const std::string carId = save["purchasedCars"][0];
    std::string kind = kindBought;
    for (char& c : kind) c = char(std::tolower(static_cast<unsigned char>(c)));
    const auto& keys = save["installedUpgrades"]["_keys"];
    const auto& values = save["installedUpgrades"]["_values"];
    ASSERT_EQ(keys.size(), values.size());
    // Stage keys ("hatchbackengineStage") hold the installed stage; the others, the car's parameters.
    int stageKeys = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::string key = keys[i];
        if (key.size() < 5 || key.compare(key.size() - 5, 5, "Stage") != 0) continue;
        ++stageKeys;
        EXPECT_EQ(values[i], key == carId + kind + "Stage" ? 0 : -1) << key;
    }
    EXPECT_GE(stageKeys, 5);
}

// The same game from a first start with the keyboard alone, not one mouse event: the welcome board,
// the shop, a race, Restart on the results, a second race, Escape out of the results, a stage bought,
// the settings page, and Quit. The focus ring starts on each page's main button.
TEST_F(Journey, KeyboardAloneFromFirstStartToQuit) {
    ASSERT_TRUE(FramesUntil([&] { return Shown("Main Menu"); }, 10));
    Frames(30);
    ASSERT_TRUE(FocusOn("Info Boards/First Board/Next")) << "the welcome board's button is not focused";
    KeyUntil(
        "Return", [&] { return !Shown("Info Boards/First Board"); }, "the next board");
    KeyUntil(
        "Return", [&] { return Shown("Car Shop"); }, "the car shop (Cars, with no car to race)");
    Frames(20);
    Shot("keys_shop");
    KeyUntil(
        "Return", [&] { return Label("Car Shop/Select/Text") == "Selected"; }, "the car bought");
    KeyUntil(
        "Escape", [&] { return Shown("Main Menu") && Pressable("Main Menu/Buttons/Start"); }, "the main menu");
    EXPECT_TRUE(FocusOn("Main Menu/Buttons/Start"));
    KeyUntil(
        "Return", [&] { return engine_->ActiveScene().BuildIndex() != 0; }, "a race scene");
    const RaceSeen first = Race("keys_race1");
    if (HasFatalFailure()) return;
    EXPECT_TRUE(FocusOn("Game Over/Restart"));
    KeyUntil(
        "Return", [&] { return Shown("Pre Game Timer"); }, "the race again");
    const RaceSeen second = Race("keys_race2");
    if (HasFatalFailure()) return;
    KeyUntil(
        "Escape", [&] { return engine_->ActiveScene().BuildIndex() == 0 && Shown("Main Menu"); }, "back in the garage");
    for (const RaceSeen& r : {first, second}) EXPECT_TRUE(r.result == "Victory" || r.result == "Defeat") << r.result;

    // Upgrades is two rows below Race; Right goes through the kinds until one can be paid.
    Frames(5);
    Arrow("Down", 2);
    ASSERT_TRUE(FocusOn("Main Menu/Buttons/Upgrades"));
    KeyUntil(
        "Return", [&] { return Shown("Upgrades"); }, "the upgrade page");
    Frames(20);
    for (int kind = 0; kind < 5 && !Pressable("Upgrades/Buy"); ++kind) Arrow("Right", 1);
    ASSERT_TRUE(Pressable("Upgrades/Buy")) << "two races paid for no first stage";
    const std::string before = Label("Upgrades/Name");
    KeyUntil(
        "Return", [&] { return Label("Upgrades/Name") != before; }, "the stage bought");
    Shot("keys_upgrade_bought");
    KeyUntil(
        "BackSpace", [&] { return Shown("Main Menu"); }, "the main menu");

    Frames(5);
    Arrow("Down", 4);
    ASSERT_TRUE(FocusOn("Main Menu/Buttons/Settings"));
    KeyUntil(
        "Return", [&] { return Shown("Settings"); }, "the settings page");
    Shot("keys_settings");
    KeyUntil(
        "Escape", [&] { return Shown("Main Menu"); }, "the main menu");
    Frames(5);
    Arrow("Down", 5);
    ASSERT_TRUE(FocusOn("Main Menu/Buttons/Exit"));
    Key("Return");
    EXPECT_TRUE(FramesUntil([&] { return engine_->QuitRequested(); }, 5)) << "Quit did not end the game";
}

} // namespace
