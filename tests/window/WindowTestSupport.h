// Helpers of the window tests: a scene of UI made in code, a temporary folder, and an X display
// (the one in $DISPLAY, else a private Xvfb started for the test run).
#pragma once
#include "platform/Engine.h"
#include "platform/Render.h"
#include "platform/Widgets.h"
#include "platform/sdl/SdlBackend.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace WindowTest {

// A full-window canvas object with its RectTransform, as the root of a scene.
Platform::GameObject* AddCanvas(Platform::Scene& scene, const std::string& name = "Canvas");
// A child with a RectTransform placed by its top-left corner in canvas units (1280 × 720).
Platform::GameObject* AddWidget(Platform::GameObject* parent, const std::string& name, float x, float y, float w,
                                float h);
// Runs a shell command; its standard output, trimmed.
std::string Shell(const std::string& command, int* status = nullptr);
// Makes sure an X display is there; false when none can be had (no Xvfb on this machine).
bool EnsureXDisplay();
// A private X server where Xvfb is at hand (else as EnsureXDisplay): other window tests on a shared
// display move the pointer and take the focus. Later calls of the same process reuse it.
bool EnsurePrivateXDisplay();
// A PNG's pixels, one 32-bit RGBA value each, rows from the top; empty when the file cannot be read.
struct Shot {
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(w) + size_t(x)]; }
};
Shot LoadShot(const std::filesystem::path& file);
// A 640 x 360 window on the engine's first scene for drawing tests: no sound device, no VSync, no
// frame pacing. nullptr with the reason in error when it cannot be opened.
std::unique_ptr<Platform::SdlBackend> OpenTestWindow(Platform::Engine& engine, std::string* error);
// A fresh empty folder under the system's temporary folder.
std::filesystem::path TempFolder(const std::string& name);

} // namespace WindowTest
