// Keys and pad buttons reach the binding table under the names it knows.
#include "data/GameActions.h"
#include "platform/Input.h"
#include "platform/sdl/KeyNames.h"

#include <gtest/gtest.h>

#include <set>

using namespace Platform;
using Korvane::Velotrix::GameAction;

// The game's actions and default keys, as the program registers them at start-up.
static const bool kGameActions = (GameAction::Register(), true);

// Collects each name the SdlKeys functions give for scancodes, pad buttons and triggers, then
// looks up every default key in that set; a default spelled differently from what the input side
// produces fails here.
TEST(SdlKeyNames, EveryDefaultBindingCanBeProducedByAKeyOrPadButton) {
    std::set<std::string> produced;
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
        const std::string name = SdlKeys::ScancodeName(SDL_Scancode(code));
        // Scancodes without a name come back empty and are left out, so an empty key in the
        // defaults could not match one of them.
        if (!name.empty()) produced.insert(name);
    }
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        produced.insert(SdlKeys::PadButtonName(SDL_GameControllerButton(b)));
    // SDL reports the triggers as axes, not buttons, so the button loop above cannot reach them.
    produced.insert(SdlKeys::PadTriggerName(SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    produced.insert(SdlKeys::PadTriggerName(SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    // Built after kGameActions has run GameAction::Register during static initialisation.
    const Bindings defaults;
    for (int a = 0; a < int(GameAction::Count); ++a)
        for (const std::string& key : defaults.KeysOf(Action(a)))
            EXPECT_TRUE(produced.count(key))
                << ActionName(Action(a)) << " is bound to " << key << ", which no key or button is called";
}

// A scancode stands for a place on the keyboard, so on a French layout the key printed Z still
// gives "W".
TEST(SdlKeyNames, NamesFollowThePhysicalPositionAndAreKnownToTheBindings) {
    const std::pair<SDL_Scancode, const char*> cases[] = {
        {SDL_SCANCODE_W, "W"},
        {SDL_SCANCODE_UP, "Up"},
        {SDL_SCANCODE_SPACE, "Space"},
        {SDL_SCANCODE_ESCAPE, "Escape"},
        {SDL_SCANCODE_RETURN, "Return"},
        {SDL_SCANCODE_BACKSPACE, "Backspace"},
        {SDL_SCANCODE_LSHIFT, "LeftShift"},
        {SDL_SCANCODE_RCTRL, "RightCtrl"},
        {SDL_SCANCODE_F12, "F12"},
        {SDL_SCANCODE_7, "7"},
    };
    for (const auto& [code, name] : cases) {
        EXPECT_EQ(SdlKeys::ScancodeName(code), name);
        EXPECT_TRUE(Bindings::IsKnownKey(name)) << name;
    }
    EXPECT_EQ(SdlKeys::PadButtonName(SDL_CONTROLLER_BUTTON_START), "Pad Start");
    // A stick axis is not a trigger and gets no name.
    EXPECT_TRUE(SdlKeys::PadTriggerName(SDL_CONTROLLER_AXIS_LEFTX).empty());
}
