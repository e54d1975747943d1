// The real program with no sound device: it says so in one line and plays on, silent.
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

namespace {

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(SilentSound, WithoutASoundDeviceTheGameLogsOnceAndRunsOn) {
    const auto data = WindowTest::TempFolder("silent_sound");
    // No OpenAL driver by that name exists, so no device opens. The leak checker stays off in a
    // sanitizer build: the GL driver keeps allocations of its own to the end.
    const std::string cmd = "ALSOFT_DRIVERS=no-such-driver SDL_VIDEODRIVER=offscreen "
                            "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" " +
                            std::string(VELOTRIX_BINARY) + " --frames 30 --data-dir " + data.string() + " 2>&1";
    int status = -1;
    const std::string out = WindowTest::Shell(cmd, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(Count(out, "no audio device"), 1) << out;
}

} // namespace
