// InputSettings: the input-binding asset ("Input Manager"), two arrays of five bindings, and the
// InputHelper enumerations and hand-over operations. Driving input comes from on-screen buttons; the
// race only hands this asset to InputHelper, which does nothing with it.
// Includes the engine's field and resource headers. Used by the race set-up.
#pragma once
#include "platform/Fields.h"
#include "platform/Resources.h"

#include <cstdint>
#include <vector>

namespace Korvane::Velotrix {

// Declares two button enumerations, an asset that stores one list of each, and the text names of
// their values. The order of the declarations matters: the helper's functions take the asset by
// reference, for which this forward declaration is enough, while the asset builds its default
// lists from the enumerators and so needs the helper complete before it. The asset exposes both
// lists to a visitor through Fields. The name tables come last, outside the game's namespace.
class InputSettings;

// Has no data members; it groups the enumerations with two static functions, so no object of it is
// needed.
struct InputHelper {
    // Values count up from NotUse = 0 to SelectButton = 16. The name table at the end of the file
    // lists the same names in the same order, so a new button has to be added at the same place in
    // both.
    enum class GamepadButtons : int32_t {
        NotUse,
        NorthButton,
        SouthButton,
        WestButton,
        EastButton,
        LeftShoulder,
        RightShoulder,
        LeftTrigger,
        RightTrigger,
        DpadUpButton,
        DpadDownButton,
        DpadLeftButton,
        DpadRightButton,
        LeftStickButton,
        RightStickButton,
        StartButton,
        SelectButton,
    };
    // Values run from LeftMouseButton = 0 to RightArrow = 53, mouse buttons included. Unlike
    // GamepadButtons there is no entry for an unused slot. The name table below follows this order
    // too.
    enum class KeyboardCodes : int32_t {
        LeftMouseButton,
        RightMouseButton,
        MiddleMouseButton,
        // Letters follow the rows of a QWERTY keyboard, not the alphabet: Q is 3, A is 13 and Z is
        // 22. A letter's value therefore can't be worked out from its character code.
        Q,
        W,
        E,
        R,
        T,
        Y,
        U,
        I,
        O,
        P,
        A,
        S,
        D,
        F,
        G,
        H,
        J,
        K,
        L,
        Z,
        X,
        C,
        V,
        B,
        N,
        M,
        // The underscore is there because a C++ name can't begin with a digit. Zero stands after
        // nine, as on the keyboard, so _1 is 29 and _0 is 38.
        _1,
        _2,
        _3,
        _4,
        _5,
        _6,
        _7,
        _8,
        _9,
        _0,
        Space,
        Backspace,
        LeftShift,
        RightShift,
        LeftCtrl,
        RightCtrl,
        LeftAlt,
        RightAlt,
        Tab,
        Escape,
        Enter,
        UpArrow,
        DownArrow,
        LeftArrow,
        RightArrow,
    };

    // Hand-over points for the bindings; they change nothing.
    static void InitializeKeyboardAndMouseButtons(const InputSettings& inputSettings);
    static void InitializeGamepadButtons(const InputSettings& inputSettings);
};

class InputSettings final : public Platform::RecordAsset {
public:
    // TypeName() returns this same constant, so the type's name can be read with or without an
    // object.
    static constexpr const char* kTypeName = "InputSettings";
    static constexpr const char* kAssetName = "Input Manager";

    // Five is only the starting size; the vector type doesn't hold the list to that length.
    std::vector<InputHelper::GamepadButtons> gamepadButtonsInProjectSettings =
        std::vector<InputHelper::GamepadButtons>(5, InputHelper::GamepadButtons::NotUse);
    // With no NotUse among the keyboard codes, a slot left at its default reads as
    // LeftMouseButton, the value 0.
    std::vector<InputHelper::KeyboardCodes> keyboardButtonsInProjectSettings =
        std::vector<InputHelper::KeyboardCodes>(5, InputHelper::KeyboardCodes::LeftMouseButton);

    const char* TypeName() const override { return kTypeName; }
    // Not const, unlike TypeName(), so the visitor can be given members it may change. A new
    // member is visited only once it has a line here.
    void Fields(Platform::FieldVisitor& v) override {
        Platform::Field(v, "gamepadButtonsInProjectSettings", gamepadButtonsInProjectSettings);
        Platform::Field(v, "keyboardButtonsInProjectSettings", keyboardButtonsInProjectSettings);
    }
};

} // namespace Korvane::Velotrix

// Specialises a template of Platform, which C++ doesn't allow inside Korvane::Velotrix; hence the
// place after the closing brace and the full name of the enumeration.
template <> struct Platform::EnumNames<Korvane::Velotrix::InputHelper::GamepadButtons> {
    static inline const EnumInfo info{{"NotUse", "NorthButton", "SouthButton", "WestButton", "EastButton",
                                       "LeftShoulder", "RightShoulder", "LeftTrigger", "RightTrigger", "DpadUpButton",
                                       "DpadDownButton", "DpadLeftButton", "DpadRightButton", "LeftStickButton",
                                       "RightStickButton", "StartButton", "SelectButton"}};
};
template <> struct Platform::EnumNames<Korvane::Velotrix::InputHelper::KeyboardCodes> {
    // Being inline, the table can be defined in a header that several source files include without
    // clashing at link time.
    static inline const EnumInfo info{{"LeftMouseButton",
                                       "RightMouseButton",
                                       "MiddleMouseButton",
                                       "Q",
                                       "W",
                                       "E",
                                       "R",
                                       "T",
                                       "Y",
                                       "U",
                                       "I",
                                       "O",
                                       "P",
                                       "A",
                                       "S",
                                       "D",
                                       "F",
                                       "G",
                                       "H",
                                       "J",
                                       "K",
                                       "L",
                                       "Z",
                                       "X",
                                       "C",
                                       "V",
                                       "B",
                                       "N",
                                       "M",
                                       "_1",
                                       "_2",
                                       "_3",
                                       "_4",
                                       "_5",
                                       "_6",
                                       "_7",
                                       "_8",
                                       "_9",
                                       "_0",
                                       "Space",
                                       "Backspace",
                                       "LeftShift",
                                       "RightShift",
                                       "LeftCtrl",
                                       "RightCtrl",
                                       "LeftAlt",
                                       "RightAlt",
                                       "Tab",
                                       "Escape",
                                       "Enter",
                                       "UpArrow",
                                       "DownArrow",
                                       "LeftArrow",
                                       "RightArrow"}};
};
