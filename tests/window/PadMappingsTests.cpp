// A gamecontrollerdb.txt in the data folder: its good lines reach SDL, a bad line is logged with its
// number and skipped.
#include "platform/Log.h"
#include "platform/sdl/PadMappings.h"

#include <SDL.h>
#include <gtest/gtest.h>

TEST(PadMappings, GoodLinesApplyBadLinesAreLoggedAndSkipped) {
    // The mapping calls need SDL's game controller subsystem up; no pad has to be plugged in,
    // since the lookup below goes by GUID.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    const std::string guid = "03000000aa1100001111000000000000";
    const std::string text = "# a pad of our own\n"
                             "\n" +
                             guid + ",Velotrix Test Pad,a:b0,b:b1,dpup:h0.1,leftx:a0,lefty:a1,platform:Linux,\r\n" +
                             "this is no mapping\n" + "03000000bb22,Short Guid\n";
    Platform::LogCapture log;
    EXPECT_EQ(Platform::AddPadMappings(text, "gamecontrollerdb.txt"), 1);
    SDL_JoystickGUID id = SDL_JoystickGetGUIDFromString(guid.c_str());
    // SDL hands back a string the caller must free, so it is released only after its last use.
    char* mapping = SDL_GameControllerMappingForGUID(id);
    ASSERT_NE(mapping, nullptr) << "the good line did not reach SDL";
    EXPECT_NE(std::string(mapping).find("Velotrix Test Pad"), std::string::npos) << mapping;
    SDL_free(mapping);
    EXPECT_NE(log.Text().find("gamecontrollerdb.txt:4: not a gamepad mapping"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("gamecontrollerdb.txt:5:"), std::string::npos) << log.Text();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}
