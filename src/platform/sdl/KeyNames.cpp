/*
 * Turns SDL key, button and trigger codes into the strings that bindings are matched by. Key names
 * are derived from SDL's own table, while pad names are fixed literals with a "Pad " prefix. The
 * functions keep no state, and an empty string is their one way of saying that a code has no name,
 * so callers must test for it.
 */
#include "platform/sdl/KeyNames.h"

namespace Platform::SdlKeys {

std::string ScancodeName(SDL_Scancode code) {
    // SDL's names without their spaces: "Left Shift" is "LeftShift" in the binding table.
    const char* name = SDL_GetScancodeName(code);
    std::string out;
    // The test of name itself makes a null pointer give an empty result, as an empty name does.
    for (const char* p = name; p && *p; ++p)
        if (*p != ' ') out += *p;
    return out;
}

std::string PadButtonName(SDL_GameControllerButton button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        return "Pad A";
    case SDL_CONTROLLER_BUTTON_B:
        return "Pad B";
    case SDL_CONTROLLER_BUTTON_X:
        return "Pad X";
    case SDL_CONTROLLER_BUTTON_Y:
        return "Pad Y";
    case SDL_CONTROLLER_BUTTON_BACK:
        return "Pad Back";
    case SDL_CONTROLLER_BUTTON_GUIDE:
        return "Pad Guide";
    case SDL_CONTROLLER_BUTTON_START:
        return "Pad Start";
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
        return "Pad LeftStick";
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
        return "Pad RightStick";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return "Pad LeftShoulder";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return "Pad RightShoulder";
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return "Pad DpadUp";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return "Pad DpadDown";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return "Pad DpadLeft";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return "Pad DpadRight";
    // Buttons without a case above, and the invalid code, end here and get no name.
    default:
        return {};
    }
}

std::string PadTriggerName(SDL_GameControllerAxis axis) {
    switch (axis) {
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        return "Pad LeftTrigger";
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
        return "Pad RightTrigger";
    default:
        return {};
    }
}

} // namespace Platform::SdlKeys
