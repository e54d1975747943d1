// A key hint names the first key of its action as bound now, or its first pad button while the pad
// was used last; a hint of fixed keys fills its format; no name for that device leaves it empty.
#include "ui/KeyHint.h"

#include "data/GameActions.h"
#include "platform/Engine.h"
#include "platform/Widgets.h"

#include <gtest/gtest.h>

using namespace Korvane::Velotrix;

namespace {
struct HintRig {
    HintRig() {
        GameAction::Register();
        nitro = Add("Nitro", "", "", "{key}");
        cancel = Add("", "Escape", "Pad Back", "{key} cancels");
    }
    Platform::Text* Add(const std::string& action, const std::string& key, const std::string& pad,
                        const std::string& format) {
        Platform::GameObject* o = engine.CreateObject("Hint " + action);
        auto* text = o->AddComponent<Platform::Text>();
        auto* hint = o->AddComponent<KeyHint>();
        hint->action = action;
        hint->key = key;
        hint->padKey = pad;
        hint->format = format;
        return text;
    }
    void Press(const char* key) {
        Platform::InputEvent e;
        e.kind = Platform::InputEvent::Kind::KeyDown;
        e.path = key;
        engine.input().Push(e);
        engine.RunFrame(1.0 / 60.0);
    }
    Platform::Engine engine{Platform::EngineConfig{{}, {}, 1}};
    Platform::Text* nitro = nullptr;
    Platform::Text* cancel = nullptr;
};
} // namespace

TEST(KeyHint, NamesTheKeysOfTheDeviceUsedLast) {
    HintRig rig;
    rig.engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(rig.nitro->text, "Space");
    EXPECT_EQ(rig.cancel->text, "Esc cancels");
    rig.Press("Pad Y");
    EXPECT_EQ(rig.nitro->text, "X");
    EXPECT_EQ(rig.cancel->text, "Back cancels");
    rig.engine.input().bindings.SetKeys(GameAction::Nitro, {"B"}); // rebound, and no pad button left
    rig.engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(rig.nitro->text, "");
    rig.Press("Q");
    EXPECT_EQ(rig.nitro->text, "B");
}

// The hint names the key again whenever what it names from changes, however the change is made.
TEST(KeyHint, FollowsEveryChangeOfWhatItNames) {
    HintRig rig;
    Platform::Bindings& bindings = rig.engine.input().bindings;
    bindings.SetKeys(GameAction::Nitro, {"B"});
    rig.engine.RunFrame(1.0 / 60.0);
    ASSERT_EQ(rig.nitro->text, "B");
    bindings = Platform::Bindings(); // the settings page's Defaults
    rig.engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(rig.nitro->text, "Space");
    bindings.LoadJson(R"({"Nitro": ["LeftShift"]})", "bindings.json");
    rig.engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(rig.nitro->text, "Left Shift");
    rig.cancel->gameObject().GetComponent<KeyHint>()->format = "{key} to leave";
    rig.nitro->text = "stale"; // written over by someone else: the hint puts its name back
    rig.engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(rig.cancel->text, "Esc to leave");
    EXPECT_EQ(rig.nitro->text, "Left Shift");
}
