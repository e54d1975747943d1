// The replay of the last race and practice runs, played as a player does: a race driven by key
// presses to its results, then the results' Replay button. The replay repeats the race step for
// step (both cars' positions after every physics step), changes no file in the data folder and no
// money or score, and Escape brings back the results as they were. A practice run races alone and
// pays nothing.
#include "RaceHarness.h"

#include "ui/UIManager.h"
#include "vehicle/VehicleController.h"

#include <gtest/gtest.h>

#include <map>

using namespace Korvane::Velotrix;
using Kind = Platform::InputEvent::Kind;
namespace fs = std::filesystem;

namespace {

// Both cars' positions after every physics step, from a probe placed in each race scene.
struct Track {
    std::vector<glm::vec3> player, opponent;
};

class StepProbe final : public Platform::Component {
    VELOTRIX_COMPONENT(StepProbe)
public:
    Track* track = nullptr;
    void FixedUpdate() override {
        auto* race = Platform::Engine::Get().FindComponent<GameManager>();
        if (!race || !race->playerController) return;
        track->player.push_back(race->playerController->transform().Position());
        if (race->opponentController) track->opponent.push_back(race->opponentController->transform().Position());
    }
};

void Probe(RaceTest::RaceSession& s, Track& track) {
    s.engine.CreateObject("Probe")->AddComponent<StepProbe>()->track = &track;
}

void Click(RaceTest::RaceSession& s, const std::string& path) {
    Platform::InputEvent e;
    e.kind = Kind::WidgetClick;
    e.path = path;
    s.engine.input().Push(e);
}

void Key(RaceTest::RaceSession& s, const std::string& key) {
    for (Kind kind : {Kind::KeyDown, Kind::KeyUp}) {
        Platform::InputEvent e;
        e.kind = kind;
        e.path = key;
        s.engine.input().Push(e);
    }
}

std::map<fs::path, std::string> Files(const fs::path& folder) {
    std::map<fs::path, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files[entry.path()] = RaceTest::ReadFile(entry.path());
    return files;
}

std::string Label(RaceTest::RaceSession& s, const std::string& path) {
    Platform::GameObject* o = Platform::Ui::FindByPath(s.engine.ActiveScene(), path);
    const auto* text = o ? o->GetComponent<Platform::Text>() : nullptr;
    return text && o->ActiveInHierarchy() ? text->text : "(hidden)";
}

// Frames until the replay has played its whole journal and shows the results again.
bool RunReplay(RaceTest::RaceSession& s, int maxFrames = 20000) {
    for (int f = 0; f < maxFrames; ++f) {
        s.Frame();
        GameManager* race = s.Race();
        if (f > 2 && race && race->Replaying() && race->ReplayFrame() >= s.catalogue->lastRace.frames.size() &&
            Label(s, "Game Over/Result") != "(hidden)")
            return true;
    }
    return false;
}

TEST(RaceReplay, RepeatsTheRaceStepForStepAndChangesNothing) {
    RaceTest::RaceSession s("replay", 7, 3);
    ASSERT_TRUE(s.Start("Race City"));
    Track race;
    Probe(s, race);
    ASSERT_TRUE(RaceTest::PlayToResults(s));
    for (int f = 0; f < 240; ++f) s.Frame(); // the results stay up while the cars brake and come in
    const std::string result = Label(s, "Game Over/Result");
    const std::string firstRow = Label(s, "Game Over/First Row/Stats");
    const std::string secondRow = Label(s, "Game Over/Second Row/Stats");
    ASSERT_TRUE(result == "Victory" || result == "Defeat") << result;
    const auto files = Files(s.folders.data);
    const ValuesToSave values = s.catalogue->valuesToSave;
    const float time = s.Race()->playerTime;

    Click(s, "Game Over/Replay");
    s.Frame();
    Track replay;
    Probe(s, replay);
    ASSERT_TRUE(s.Race()->Replaying());
    for (int f = 0; f < 150; ++f) s.Frame(); // the search is replayed too; then the bar is up
    EXPECT_EQ(Label(s, "Replay Bar/Caption"), "Replay");
    ASSERT_TRUE(RunReplay(s));

    // Every step the race recorded is stepped again to the same place (the race went on a little
    // after the journal's end, so compare what the replay ran).
    ASSERT_GT(replay.player.size(), 500u);
    ASSERT_LE(replay.player.size(), race.player.size());
    for (size_t i = 0; i < replay.player.size(); ++i) {
        ASSERT_EQ(replay.player[i], race.player[i]) << "player, step " << i;
        ASSERT_EQ(replay.opponent[i], race.opponent[i]) << "opponent, step " << i;
    }
    EXPECT_TRUE(s.Race()->hasPlayerFinished);
    EXPECT_EQ(s.Race()->playerTime, time);
    // The results it came from, as they were; nothing paid, nothing written.
    EXPECT_EQ(Label(s, "Game Over/Result"), result);
    EXPECT_EQ(Label(s, "Game Over/First Row/Stats"), firstRow);
    EXPECT_EQ(Label(s, "Game Over/Second Row/Stats"), secondRow);
    EXPECT_EQ(s.catalogue->valuesToSave, values);
    EXPECT_EQ(Files(s.folders.data), files);
}

// The bar as a player works it: Space pauses (the replay holds), the speed button halves the pace,
// C switches to the side view and back, Escape returns to the results at once.
TEST(RaceReplay, PausesHalvesItsSpeedSwitchesCameraAndEscapesToTheResults) {
    RaceTest::RaceSession s("replay-bar", 11, 3);
    ASSERT_TRUE(s.Start("Race City"));
    ASSERT_TRUE(RaceTest::PlayToResults(s));
    s.Frame();
    const std::string result = Label(s, "Game Over/Result");
    const auto files = Files(s.folders.data);
    Click(s, "Game Over/Replay");
    for (int f = 0; f < 300; ++f) s.Frame();
    GameManager* race = s.Race();
    ASSERT_TRUE(race && race->Replaying());
    const size_t at = race->ReplayFrame();
    EXPECT_GE(at, 299u);

    Key(s, "Space");
    for (int f = 0; f < 30; ++f) s.Frame();
    EXPECT_TRUE(race->ReplayPaused());
    EXPECT_EQ(race->ReplayFrame(), at + 0);
    EXPECT_EQ(Label(s, "Replay Bar/Pause/Text"), "Play");
    Click(s, "Replay Bar/Pause");
    Click(s, "Replay Bar/Speed");
    for (int f = 0; f < 60; ++f) s.Frame();
    EXPECT_TRUE(race->ReplayHalfSpeed());
    EXPECT_EQ(race->ReplayFrame(), at + 30);

    const Platform::Transform& camera = race->mainCamera->gameObject().transform;
    const glm::vec3 behind = camera.LocalPosition();
    Key(s, "C");
    s.Frame();
    EXPECT_TRUE(race->SideView());
    EXPECT_EQ(Label(s, "Replay Bar/Camera/Text"), "Race camera");
    EXPECT_NE(camera.LocalPosition(), behind);
    Key(s, "C");
    s.Frame();
    EXPECT_FALSE(race->SideView());
    EXPECT_EQ(camera.LocalPosition(), behind);

    Key(s, "Escape");
    s.Frame();
    EXPECT_EQ(Label(s, "Game Over/Result"), result);
    EXPECT_EQ(Label(s, "Replay Bar/Caption"), "(hidden)");
    for (int f = 0; f < 600; ++f) s.Frame(); // the race under the results runs out unseen
    EXPECT_EQ(Label(s, "Game Over/Result"), result);
    EXPECT_EQ(Files(s.folders.data), files);
}

TEST(PracticeRun, RacesAloneAndPaysNothing) {
    RaceTest::RaceSession s("practice", 5, 3);
    s.catalogue->raceMode = GameAssets::RaceMode::Practice;
    ASSERT_TRUE(s.Start("Race Desert"));
    const auto files = Files(s.folders.data);
    const ValuesToSave values = s.catalogue->valuesToSave;
    s.Frame();
    s.Frame();
    GameManager* race = s.Race();
    ASSERT_TRUE(race->Practice());
    EXPECT_TRUE(race->playerController); // no search: the car is on the grid at once
    EXPECT_FALSE(race->opponentController);
    EXPECT_EQ(Label(s, "Pre Game Timer/Status"), "(hidden)");
    ASSERT_TRUE(RaceTest::PlayToResults(s));
    s.Frame();
    EXPECT_EQ(Label(s, "Game Over/Result"), "Practice");
    EXPECT_NE(Label(s, "Game Over/First Row/Stats").find(" |  Time - "), std::string::npos);
    EXPECT_EQ(Label(s, "Game Over/Second Row/Stats"), "(hidden)");
    EXPECT_EQ(Label(s, "Game Over/Race Profit"), "(hidden)");
    EXPECT_EQ(Label(s, "Game Over/Total"), "(hidden)");
    EXPECT_EQ(s.catalogue->valuesToSave, values);
    EXPECT_EQ(Files(s.folders.data), files);

    // Restart runs practice again; its replay is a practice run too.
    Click(s, "Game Over/Replay");
    s.Frame();
    s.Frame();
    ASSERT_TRUE(s.Race()->Replaying());
    EXPECT_TRUE(s.Race()->Practice());
    EXPECT_EQ(Label(s, "Replay Bar/Caption"), "Replay - Practice");
    ASSERT_TRUE(RunReplay(s));
    EXPECT_EQ(Label(s, "Game Over/Result"), "Practice");
    Click(s, "Game Over/Restart");
    s.Frame();
    s.Frame();
    EXPECT_TRUE(s.Race()->Practice());
    EXPECT_FALSE(s.Race()->Replaying());
    EXPECT_EQ(Files(s.folders.data), files);
}

} // namespace
