// Name correction and a button's new normal look.
#include "data/GameHelper.h"
#include "platform/Engine.h"
#include "ui/UIHelper.h"

#include <gtest/gtest.h>

using namespace Korvane::Velotrix;
using Platform::Color;
using Platform::Transition;

// The marker counts only when complete and in this exact case, wherever it stands in the name. In
// the nested case, removing the inner marker joins the rest into "(Clone))"; a second pass would
// find a new marker there and leave only ")".
TEST(CorrectName, RemovesEveryCloneMarkerAndNothingElse) {
    const std::pair<std::string, std::string> cases[] = {
        {"UI Manager(Clone)", "UI Manager"},
        {"UI Manager(Clone)(Clone)", "UI Manager"},
        {"A(Clone)B(Clone)", "AB"},
        {"UI Manager", "UI Manager"},
        {"(clone) stays", "(clone) stays"},
        {"(Clone", "(Clone"},
        {"((Clone)Clone))", "(Clone))"}, // one pass over the text, not until none is left
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(GameHelper::CorrectName(in), out) << in;
}

// Walks a table of transitions with and without a sprite. A tinting button takes the colour even
// when no sprite is given, a swapping one takes the sprite only if there is one, and the other two
// transitions take neither.
TEST(ChangeButtonColor, ChangesOnlyTheNormalLookOfItsTransition) {
    Platform::Engine engine{Platform::EngineConfig{}};
    // Both pictures are empty but live side by side, so their addresses tell them apart; the
    // checks below compare pointers, not contents.
    const std::shared_ptr<const Platform::Picture> before = std::make_shared<Platform::Picture>();
    const std::shared_ptr<const Platform::Picture> given = std::make_shared<Platform::Picture>();
    // Must differ from a new button's normal colour, or the rows that expect no colour change
    // would fail.
    const Color red{1, 0, 0, 1};
    struct Case {
        Transition transition;
        bool giveSprite;
        bool colourChanges;
        bool spriteChanges;
    };
    const Case cases[] = {
        {Transition::ColorTint, true, true, false},  {Transition::ColorTint, false, true, false},
        {Transition::SpriteSwap, true, false, true}, {Transition::SpriteSwap, false, false, false},
        {Transition::None, true, false, false},      {Transition::Animation, true, false, false},
    };
    for (const Case& c : cases) {
        // A new object for each row, so no colour or sprite carries over from the row before.
        Platform::GameObject* o = engine.CreateObject("Button");
        // The helper is handed only the button, so a sprite change has to find its way to this
        // image on the same object.
        auto* image = o->AddComponent<Platform::Image>();
        image->sprite = before;
        auto* button = o->AddComponent<Platform::Button>();
        button->transition = c.transition;
        const Platform::ColorBlock colours = button->colors;

        UIHelper::ChangeButtonColor(button, red,
                                    c.giveSprite ? Platform::AssetRef<Platform::Picture>(given)
                                                 : Platform::AssetRef<Platform::Picture>());
        const int kind = static_cast<int>(c.transition);
        EXPECT_EQ(button->colors.normalColor == red, c.colourChanges) << kind;
        EXPECT_EQ(image->sprite.Get() == given.get(), c.spriteChanges) << kind;
        // Together with the check above, this also catches a sprite that was cleared: it must be
        // either the given one or the old one.
        EXPECT_EQ(image->sprite.Get() == before.get(), !c.spriteChanges) << kind;
        // The other state colours never move.
        EXPECT_EQ(button->colors.highlightedColor, colours.highlightedColor);
        EXPECT_EQ(button->colors.pressedColor, colours.pressedColor);
        EXPECT_EQ(button->colors.selectedColor, colours.selectedColor);
        EXPECT_EQ(button->colors.disabledColor, colours.disabledColor);
    }
    // Nothing is asserted afterwards; the test passes if the call returns without crashing.
    UIHelper::ChangeButtonColor(nullptr, red, {}); // no button: nothing
}
