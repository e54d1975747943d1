#include "data/GameActions.h"
#include "platform/Engine.h"

#include <gtest/gtest.h>

using namespace Platform;
using Korvane::Velotrix::GameAction;

// The game's actions and default keys, as the program registers them at start-up.
static const bool kGameActions = (GameAction::Register(), true);

// Losing the window's focus lets go of everything held: a gas button held with the pointer gets
// its release (but no click), and a held key's action goes up.
TEST(FocusLoss, ReleasesAHeldButtonAndAHeldKey) {
    Engine engine({});
    GameObject* canvas = engine.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>();
    GameObject* gas = canvas->CreateChild("Gas");
    gas->AddComponent<RectTransform>();
    gas->AddComponent<Image>();
    auto* button = gas->AddComponent<Button>();
    int downs = 0, ups = 0, clicks = 0, actionUps = 0;
    button->onPointerDown.AddListener([&] { ++downs; });
    button->onPointerUp.AddListener([&] { ++ups; });
    button->onClick.AddListener([&] { ++clicks; });
    engine.input().AddActionListener([&](Action a, bool down) {
        if (a == GameAction::Gas && !down) ++actionUps;
    });

    engine.input().Push({InputEvent::Kind::WidgetPress, 0, 0, 0, "Gas", ""});
    engine.input().Push({InputEvent::Kind::KeyDown, 0, 0, 0, "W", ""});
    engine.RunFrame(1.0 / 60);
    ASSERT_EQ(downs, 1);
    ASSERT_TRUE(engine.input().IsHeld(GameAction::Gas));

    engine.input().Push({InputEvent::Kind::FocusLost, 0, 0, 0, "", ""});
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(actionUps, 1);
    EXPECT_FALSE(engine.input().IsHeld(GameAction::Gas));

    // A late release of the pointer changes nothing more.
    engine.input().Push({InputEvent::Kind::WidgetRelease, 0, 0, 0, "Gas", ""});
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(clicks, 0);
}
