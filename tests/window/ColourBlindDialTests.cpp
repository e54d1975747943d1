// The tachometer's three bands (launch, shift, limiter) as a deuteranope and a protanope see them: the
// dial pictures are passed through the Machado et al. (2009) simulation matrices at full severity and
// each pair of bands must differ clearly in lightness (CIE L*). The colour-blind palette's faces must
// differ in hue too. A face told apart by hue alone, as the dials once were, fails the same check.
#include "platform/Resources.h"
#include "ui/Dashboard.h"
#include "ui/UIManager.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace Korvane::Velotrix {
void RegisterGameTypes();
namespace {

using Vec3 = std::array<double, 3>;
using Matrix = std::array<Vec3, 3>;

const Matrix kNormal{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
const Matrix kDeuteranopia{
    {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};
const Matrix kProtanopia{
    {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};

constexpr double kLightnessMargin = 15; // L* steps between any two bands
constexpr double kHueMargin = 20;       // a*b* distance between any two bands (palette)

double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// CIE L*a*b* (D65) of a linear RGB colour as the given vision sees it.
Vec3 Lab(const Vec3& rgb, const Matrix& vision) {
    Vec3 v{};
    for (int i = 0; i < 3; ++i)
        v[size_t(i)] = std::clamp(
            vision[size_t(i)][0] * rgb[0] + vision[size_t(i)][1] * rgb[1] + vision[size_t(i)][2] * rgb[2], 0.0, 1.0);
    const double x = (0.4124 * v[0] + 0.3576 * v[1] + 0.1805 * v[2]) / 0.9505;
    const double y = 0.2126 * v[0] + 0.7152 * v[1] + 0.0722 * v[2];
    const double z = (0.0193 * v[0] + 0.1192 * v[1] + 0.9505 * v[2]) / 1.089;
    const auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// The linear colour of the median-light pixel of a 5x5 patch (a thin tick across the band does not count) at a needle angle (degrees, counter-clockwise from straight up)
// and a radius given as a share of the picture's half width.
Vec3 Patch(SDL_Surface* s, float needleAngle, float radius) {
    const float a = -needleAngle * 3.14159265f / 180.0f;
    const float half = float(s->w) * 0.5f;
    const int cx = int(std::lround(half + radius * half * std::sin(a)));
    const int cy = int(std::lround(half - radius * half * std::cos(a)));
    std::vector<Vec3> patch;
    for (int y = cy - 2; y <= cy + 2; ++y)
        for (int x = cx - 2; x <= cx + 2; ++x) {
            Uint8 r, g, b, alpha;
            SDL_GetRGBA(static_cast<const uint32_t*>(s->pixels)[y * s->pitch / 4 + x], s->format, &r, &g, &b, &alpha);
            patch.push_back({Linear(r / 255.0), Linear(g / 255.0), Linear(b / 255.0)});
        }
    const auto luminance = [](const Vec3& c) { return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]; };
    std::nth_element(patch.begin(), patch.begin() + 12, patch.end(),
                     [&](const Vec3& p, const Vec3& q) { return luminance(p) < luminance(q); });
    return patch[12];
}

struct Bands {
    Vec3 launch, shift, limiter;
};

Bands Sample(const std::filesystem::path& file, const Dashboard& d) {
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    EXPECT_NE(loaded, nullptr) << file;
    if (!loaded) return {};
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(loaded);
    const glm::vec2 shift = d.perfectShiftRange, start = d.perfectStartRange;
    const float redEnd = d.tachometerLimits.x;
    const float shiftTop = std::fabs(shift.x - redEnd) < std::fabs(shift.y - redEnd) ? shift.x : shift.y;
    Bands bands{Patch(s, 0.5f * (start.x + start.y), 0.676f), Patch(s, 0.5f * (shift.x + shift.y), 0.81f),
                Patch(s, 0.5f * (shiftTop + redEnd), 0.81f)};
    SDL_FreeSurface(s);
    return bands;
}

// The smallest lightness and hue gaps between any two bands under a vision.
std::pair<double, double> Gaps(const Bands& b, const Matrix& vision) {
    const std::array<Vec3, 3> lab{Lab(b.launch, vision), Lab(b.shift, vision), Lab(b.limiter, vision)};
    double lightness = 1e9, hue = 1e9;
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = i + 1; j < 3; ++j) {
            lightness = std::min(lightness, std::fabs(lab[i][0] - lab[j][0]));
            hue = std::min(hue, std::hypot(lab[i][1] - lab[j][1], lab[i][2] - lab[j][2]));
        }
    return {lightness, hue};
}

// Each shipped dashboard with the file of its tachometer face.
std::vector<std::pair<const Dashboard*, std::string>> Dials(Platform::Resources& resources) {
    RegisterGameTypes();
    std::vector<std::pair<const Dashboard*, std::string>> dials;
    Platform::GameObject* root = resources.LoadTemplate("UI Manager");
    const auto* ui = root ? root->GetComponentInChildren<UIManager>(true) : nullptr;
    if (!ui) return dials;
    for (const Dashboard& d : ui->inGameUI.gameUI.dashboards) {
        const Platform::GameObject* dial = d.tachometerArrow ? d.tachometerArrow->gameObject().Parent() : nullptr;
        const auto* face = dial ? dial->GetComponent<Platform::Image>() : nullptr;
        dials.emplace_back(&d, face && face->sprite ? face->sprite->file : "");
    }
    return dials;
}

TEST(ColourBlindDials, EveryBandPairDiffersInLightnessAndThePaletteInHueToo) {
    Platform::Resources resources(VELOTRIX_CONTENT_DIR);
    const auto dials = Dials(resources);
    ASSERT_GE(dials.size(), 2u);
    const std::filesystem::path content(VELOTRIX_CONTENT_DIR);
    struct Case {
        const char* vision;
        const Matrix* matrix;
    };
    const Case visions[] = {{"deuteranopia", &kDeuteranopia}, {"protanopia", &kProtanopia}};
    for (const auto& [dashboard, face] : dials) {
        ASSERT_FALSE(face.empty());
        std::filesystem::path palette = content / face;
        palette.replace_filename(palette.stem().string() + "_cb.png");
        for (const Case& c : visions) {
            SCOPED_TRACE(face + ", " + c.vision);
            EXPECT_GE(Gaps(Sample(content / face, *dashboard), *c.matrix).first, kLightnessMargin);
            const auto [lightness, hue] = Gaps(Sample(palette, *dashboard), *c.matrix);
            EXPECT_GE(lightness, kLightnessMargin);
            EXPECT_GE(hue, kHueMargin);
        }
    }
}

TEST(ColourBlindDials, AFaceToldApartByHueAloneFails) {
    Platform::Resources resources(VELOTRIX_CONTENT_DIR);
    const auto dials = Dials(resources);
    ASSERT_FALSE(dials.empty());
    const Bands hueOnly = Sample(
        std::filesystem::path(VELOTRIX_TEST_DIR) / "window" / "fixtures" / "tacho_dial_hue_only.png", *dials[0].first);
    // Plain vision tells its bands apart by hue; the simulations leave two of them at one lightness.
    EXPECT_GE(Gaps(hueOnly, kNormal).second, kHueMargin);
    EXPECT_LT(Gaps(hueOnly, kDeuteranopia).first, kLightnessMargin);
    EXPECT_LT(Gaps(hueOnly, kProtanopia).first, kLightnessMargin);
}

} // namespace
} // namespace Korvane::Velotrix
