// The shipped dashboards' tachometer faces show the dashboards' own numbers: the green band sits on
// the perfect-shift window, red fills the rest of the way to the red-line end, and the cyan mark sits
// on the launch window. A window moved in the UI template without drawing the dial again fails here.
#include "platform/Resources.h"
#include "ui/Dashboard.h"
#include "ui/UIManager.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace Korvane::Velotrix {
void RegisterGameTypes();
namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// The colour at a needle angle (degrees, counter-clockwise from straight up, as the needles turn) and
// a radius given as a share of the picture's half width.
Rgb At(SDL_Surface* s, float needleAngle, float radius) {
    const float a = -needleAngle * 3.14159265f / 180.0f; // the picture's angles run clockwise
    const float half = float(s->w) * 0.5f;
    const int x = int(std::lround(half + radius * half * std::sin(a)));
    const int y = int(std::lround(half - radius * half * std::cos(a)));
    const uint32_t px = static_cast<const uint32_t*>(s->pixels)[y * s->pitch / 4 + x];
    Uint8 r, g, b, alpha;
    SDL_GetRGBA(px, s->format, &r, &g, &b, &alpha);
    return {r, g, b};
}

bool Green(Rgb c) { return c.g > 150 && c.g > c.r + 60 && c.g > c.b + 40; }
bool Red(Rgb c) { return c.r > 150 && c.r > c.g + 80 && c.r > c.b + 80; }
bool Cyan(Rgb c) { return c.b > 150 && c.g > 120 && c.r < 120; }

TEST(DialFaces, TachometerBandsMatchTheDashboardsWindows) {
    RegisterGameTypes();
    Platform::Resources resources(VELOTRIX_CONTENT_DIR);
    Platform::GameObject* root = resources.LoadTemplate("UI Manager");
    ASSERT_NE(root, nullptr);
    const auto* ui = root->GetComponentInChildren<UIManager>(true);
    ASSERT_NE(ui, nullptr);
    const auto& dashboards = ui->inGameUI.gameUI.dashboards;
    ASSERT_GE(dashboards.size(), 2u);
    for (const Dashboard& d : dashboards) {
        SCOPED_TRACE(d.name);
        ASSERT_NE(d.tachometerArrow.Get(), nullptr);
        const Platform::GameObject* dial = d.tachometerArrow->gameObject().Parent();
        ASSERT_NE(dial, nullptr);
        const auto* face = dial->GetComponent<Platform::Image>();
        ASSERT_TRUE(face && face->sprite);
        const auto file = std::filesystem::path(VELOTRIX_CONTENT_DIR) / face->sprite->file;
        SDL_Surface* loaded = IMG_Load(file.string().c_str());
        ASSERT_NE(loaded, nullptr) << file;
        SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(s, nullptr);

        const glm::vec2 shift = d.perfectShiftRange, start = d.perfectStartRange;
        const float redEnd = d.tachometerLimits.x, standstill = d.tachometerLimits.y;
        const float shiftMid = 0.5f * (shift.x + shift.y);
        // The window's end nearer the red line, then a little past the window on the standstill side.
        const float shiftTop = std::fabs(shift.x - redEnd) < std::fabs(shift.y - redEnd) ? shift.x : shift.y;
        const float shiftBottom = shift.x + shift.y - shiftTop;
        const float towardsStandstill = standstill > redEnd ? 1.0f : -1.0f;
        EXPECT_TRUE(Green(At(s, shiftMid, 0.81f))) << "the shift window is green";
        EXPECT_TRUE(Red(At(s, 0.5f * (shiftTop + redEnd), 0.81f))) << "past the window is the red zone";
        EXPECT_FALSE(Green(At(s, shiftBottom + 4 * towardsStandstill, 0.81f))) << "the green ends with the window";
        EXPECT_TRUE(Cyan(At(s, 0.5f * (start.x + start.y), 0.676f))) << "the launch window is marked";
        SDL_FreeSurface(s);
    }
}

} // namespace
} // namespace Korvane::Velotrix
