/*
 * Records the input of one engine run, plays the text back into a second engine and expects the
 * same Gas changes on the same frames. A second test feeds the parser broken recordings and checks
 * the message each one gives. Both runs go through one helper that numbers its frames from 1 to
 * 10, so it needs a new engine for its numbers to agree with frameCount.
 */
#include "data/GameActions.h"
#include "platform/Engine.h"
#include "platform/InputReplay.h"

#include <gtest/gtest.h>

using namespace Platform;
using Korvane::Velotrix::GameAction;

// The game's actions and default keys, as the program registers them at start-up.
static const bool kGameActions = (GameAction::Register(), true);

namespace {
// A held key's action history, frame by frame.
std::vector<std::pair<long long, bool>> RunWithKeys(Engine& engine, InputPlayer* player,
                                                    const std::vector<std::pair<long long, InputEvent>>& live) {
    std::vector<std::pair<long long, bool>> seen;
    // The listener writes into a local vector by reference, so an engine passed here must run no
    // more frames after the return.
    engine.input().AddActionListener([&](Action a, bool down) {
        if (a == GameAction::Gas) seen.emplace_back(engine.time().frameCount, down);
    });
    for (long long f = 1; f <= 10; ++f) {
        for (const auto& [frame, e] : live)
            if (frame == f) engine.input().Push(e);
        // Must come before RunFrame, so that the events the player adds are handled in the frame
        // about to run.
        if (player) player->BeforeFrame(engine);
        engine.RunFrame(1.0 / 60);
    }
    return seen;
}
} // namespace

TEST(InputReplay, PlayingARecordingRepeatsTheRun) {
    InputEvent down{InputEvent::Kind::KeyDown, 0, 0, 0, "W", ""};
    InputEvent up{InputEvent::Kind::KeyUp, 0, 0, 0, "W", ""};
    std::string recording;
    std::vector<std::pair<long long, bool>> original;
    {
        // The block ends the recorder and then its engine before the second engine is made; only
        // the text and the history outlive it.
        Engine engine({});
        InputRecorder recorder(engine);
        original = RunWithKeys(engine, nullptr, {{3, down}, {7, up}});
        recording = recorder.Text();
    }
    // Checked against literal frames first, since two empty histories would also compare equal
    // below.
    ASSERT_EQ(original, (std::vector<std::pair<long long, bool>>{{3, true}, {7, false}}));
    InputPlayer player;
    std::string error;
    ASSERT_TRUE(player.Parse(recording, "r.jsonl", &error)) << error;
    Engine engine({});
    EXPECT_EQ(RunWithKeys(engine, &player, {}), original);
    EXPECT_TRUE(player.Finished());
}

TEST(InputReplay, BadLinesNameTheirLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"{\"frame\":1,\"kind\":\"KeyDown\",\"path\":\"W\"}\nnot json\n",
         "r.jsonl:2: does not parse: parse error at line 1, column 2"},
        {"{\"frame\":1e400,\"kind\":\"KeyDown\"}\n", "r.jsonl:1: does not parse: number overflow parsing '1e400'"},
        {"[1]\n", "r.jsonl:1: is array, not a JSON object"},
        {"{\"frame\":1,\"kind\":\"Tele\nport\"}\n", "r.jsonl:1: does not parse"},
        {"{\"frame\":1,\"kind\":\"Tele\\u0000port\"}\n", "r.jsonl:1: kind: unknown event kind \"Tele\\u0000port\""},
        {"{\"kind\":\"KeyDown\"}\n", "r.jsonl:1: frame"},
        {"{\"frame\":1,\"kind\":\"Teleport\"}\n", "r.jsonl:1: kind: unknown event kind"},
        {"{\"frame\":5,\"kind\":\"KeyUp\"}\n{\"frame\":4,\"kind\":\"KeyUp\"}\n",
         "r.jsonl:2: frames must not go backwards"},
        {"{\"frame\":1,\"kind\":\"KeyUp\",\"path\":7}\n", "r.jsonl:1: a member has the wrong type"},
    };
    for (const auto& [text, expected] : cases) {
        InputPlayer player;
        std::string error;
        EXPECT_FALSE(player.Parse(text, "r.jsonl", &error)) << text;
        EXPECT_NE(error.find(expected), std::string::npos) << error;
    }
}
