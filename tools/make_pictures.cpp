// Draws the game's interface pictures and writes them as PNG files (8-bit RGBA).
//   make_pictures [output folder]      (default: content/pictures)
//   make_pictures --icons FOLDER       the desktop icon at each installed size (icon_16.png ...)
// Every picture comes from the shapes below, so a run always writes the same bytes.
//
// Shapes are signed distance functions in pixels (negative inside); a pixel is covered by how far
// its centre lies inside the edge, which antialiases every outline without supersampling. Layers
// are laid over each other in premultiplied colour. Fully transparent pixels keep a picture's
// "bleed" colour, so the blurred levels of a mipmapped texture show no dark fringe at the edges.
//
// Gauge faces match the dashboards' needle scales: a needle turns from 100 degrees left of straight
// up (zero) to 100 degrees right (full scale). The speedometer's scale reads 20 at its left end
// and 280 at its right end (the dashboards' minSpeed and maxSpeed), and runs on to 0 and 300.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "PngWriter.h"
#include "ToolCommandLine.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

using PngWriter::EncodePng;

// ---------------------------------------------------------------------------------------------
// Drawing.

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
};

Color Mix(const Color& x, const Color& y, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

Color Grey(float v, float a = 1) { return {v, v, v, a}; }

using Shape = std::function<float(float, float)>; // signed distance in pixels, negative inside
using Paint = std::function<Color(float, float)>;

class Canvas {
public:
    Canvas(int w, int h, Color bleed)
            : width(w), height(h), bleed_(bleed), px_(size_t(w) * size_t(h), Color{0, 0, 0, 0}) {}

    // Lays paint over the canvas where the shape is; soft widens the edge's ramp (in pixels).
    void Fill(const Shape& shape, const Paint& paint, float soft = 1.0f) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
                const float cover = std::clamp(0.5f - shape(fx, fy) / soft, 0.0f, 1.0f);
                if (cover <= 0.0f) continue;
                const Color c = paint(fx, fy);
                const float a = c.a * cover;
                Color& d = px_[size_t(y) * size_t(width) + size_t(x)];
                d.r = c.r * a + d.r * (1 - a);
                d.g = c.g * a + d.g * (1 - a);
                d.b = c.b * a + d.b * (1 - a);
                d.a = a + d.a * (1 - a);
            }
    }
    void Fill(const Shape& shape, Color c, float soft = 1.0f) {
        Fill(
            shape, [c](float, float) { return c; }, soft);
    }

    std::vector<uint8_t> Rgba8() const {
        std::vector<uint8_t> out;
        out.reserve(px_.size() * 4);
        auto q = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
        for (const Color& p : px_) {
            const uint8_t a = q(p.a);
            if (a == 0) {
                out.insert(out.end(), {q(bleed_.r), q(bleed_.g), q(bleed_.b), 0});
                continue;
            }
            out.insert(out.end(), {q(p.r / p.a), q(p.g / p.a), q(p.b / p.a), a});
        }
        return out;
    }

    const int width, height;

private:
    Color bleed_;
    std::vector<Color> px_;
};

// Shapes.
Shape Circle(float cx, float cy, float r) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}
Shape RoundRect(float x0, float y0, float x1, float y1, float radius) {
    return [=](float x, float y) {
        const float hx = (x1 - x0) * 0.5f - radius, hy = (y1 - y0) * 0.5f - radius;
        const float qx = std::abs(x - (x0 + x1) * 0.5f) - hx, qy = std::abs(y - (y0 + y1) * 0.5f) - hy;
        return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}
float SegmentDistance(float x, float y, float ax, float ay, float bx, float by) {
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    const float t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f) : 0.0f;
    return std::hypot(px - dx * t, py - dy * t);
}
Shape Segment(float ax, float ay, float bx, float by, float halfWidth) {
    return [=](float x, float y) { return SegmentDistance(x, y, ax, ay, bx, by) - halfWidth; };
}
// A closed polygon (points in order, either winding).
Shape Polygon(std::vector<std::pair<float, float>> p) {
    return [p = std::move(p)](float x, float y) {
        float d = 1e30f;
        bool inside = false;
        for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
            const auto [xi, yi] = p[i];
            const auto [xj, yj] = p[j];
            d = std::min(d, SegmentDistance(x, y, xj, yj, xi, yi));
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
        }
        return inside ? -d : d;
    };
}
Shape Intersect(Shape a, Shape b) {
    return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}
Shape Unite(std::vector<Shape> parts) {
    return [parts = std::move(parts)](float x, float y) {
        float d = 1e30f;
        for (const Shape& s : parts) d = std::min(d, s(x, y));
        return d;
    };
}

// Angles are degrees clockwise from straight up, as the needles turn.
std::pair<float, float> Polar(float cx, float cy, float r, float degrees) {
    const float a = degrees * kPi / 180.0f;
    return {cx + r * std::sin(a), cy - r * std::cos(a)};
}
// A band between two radii, from angle a0 to a1.
Shape ArcBand(float cx, float cy, float r0, float r1, float a0, float a1) {
    return [=](float x, float y) {
        const float r = std::hypot(x - cx, y - cy);
        const float ring = std::abs(r - (r0 + r1) * 0.5f) - (r1 - r0) * 0.5f;
        const float theta = std::atan2(x - cx, cy - y) * 180.0f / kPi;
        const float outside = std::max(a0 - theta, theta - a1); // degrees past either end
        return std::max(ring, outside * kPi / 180.0f * std::max(r, 1.0f));
    };
}

Paint Vertical(Color top, Color bottom, float y0, float y1) {
    return [=](float, float y) { return Mix(top, bottom, (y - y0) / (y1 - y0)); };
}
Paint Radial(Color inner, Color outer, float cx, float cy, float r) {
    return [=](float x, float y) { return Mix(inner, outer, std::hypot(x - cx, y - cy) / r); };
}

// ---------------------------------------------------------------------------------------------
// Stroke lettering: glyphs are polylines on a 4 by 6 grid, slanted forward a little.

struct Glyph {
    char c;
    std::vector<std::vector<std::pair<float, float>>> strokes;
};

const std::vector<Glyph>& Glyphs() {
    static const std::vector<Glyph> glyphs{
        {'0', {{{0, 0}, {4, 0}, {4, 6}, {0, 6}, {0, 0}}}},
        {'1', {{{1, 1}, {2, 0}, {2, 6}}}},
        {'2', {{{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 6}, {4, 6}}}},
        {'3', {{{0, 0}, {4, 0}, {4, 6}, {0, 6}}, {{1, 3}, {4, 3}}}},
        {'4', {{{0, 0}, {0, 3}, {4, 3}}, {{4, 0}, {4, 6}}}},
        {'5', {{{4, 0}, {0, 0}, {0, 3}, {4, 3}, {4, 6}, {0, 6}}}},
        {'6', {{{4, 0}, {0, 0}, {0, 6}, {4, 6}, {4, 3}, {0, 3}}}},
        {'7', {{{0, 0}, {4, 0}, {4, 6}}}},
        {'8', {{{0, 0}, {4, 0}, {4, 6}, {0, 6}, {0, 0}}, {{0, 3}, {4, 3}}}},
        {'9', {{{4, 3}, {0, 3}, {0, 0}, {4, 0}, {4, 6}, {0, 6}}}},
        {'E', {{{4, 0}, {0, 0}, {0, 6}, {4, 6}}, {{0, 3}, {3, 3}}}},
        {'F', {{{4, 0}, {0, 0}, {0, 6}}, {{0, 3}, {3, 3}}}},
        {'H', {{{0, 0}, {0, 6}}, {{4, 0}, {4, 6}}, {{0, 3}, {4, 3}}}},
        {'I', {{{2, 0}, {2, 6}}}},
        {'L', {{{0, 0}, {0, 6}, {4, 6}}}},
        {'M', {{{0, 6}, {0, 0}, {2, 3}, {4, 0}, {4, 6}}}},
        {'N', {{{0, 6}, {0, 0}, {4, 6}, {4, 0}}}},
        {'O', {{{0, 0}, {4, 0}, {4, 6}, {0, 6}, {0, 0}}}},
        {'R', {{{0, 6}, {0, 0}, {4, 0}, {4, 3}, {0, 3}}, {{2, 3}, {4, 6}}}},
        {'S', {{{4, 0}, {0, 0}, {0, 3}, {4, 3}, {4, 6}, {0, 6}}}},
        {'T', {{{0, 0}, {4, 0}}, {{2, 0}, {2, 6}}}},
        {'V', {{{0, 0}, {2, 6}, {4, 0}}}},
        {'X', {{{0, 0}, {4, 6}}, {{4, 0}, {0, 6}}}},
        {'/', {{{0, 6}, {4, 0}}}},
    };
    return glyphs;
}

constexpr float kSlant = 0.18f; // forward lean, grid units per unit of height

float TextWidth(const std::string& s, float height) {
    const float u = height / 6.0f;
    return s.empty() ? 0.0f : (float(s.size()) * 4.0f + float(s.size() - 1) * 1.8f) * u;
}

// Text centred on (cx, cy), height in pixels.
Shape Lettering(const std::string& s, float cx, float cy, float height, float stroke) {
    const float u = height / 6.0f;
    float x0 = cx - TextWidth(s, height) * 0.5f;
    const float y0 = cy - height * 0.5f;
    std::vector<Shape> parts;
    for (char ch : s) {
        for (const Glyph& g : Glyphs()) {
            if (g.c != ch) continue;
            for (const auto& line : g.strokes)
                for (size_t i = 0; i + 1 < line.size(); ++i) {
                    auto at = [&](std::pair<float, float> p) {
                        return std::pair<float, float>{x0 + (p.first + (6 - p.second) * kSlant - 0.5f) * u,
                                                       y0 + p.second * u};
                    };
                    const auto [ax, ay] = at(line[i]);
                    const auto [bx, by] = at(line[i + 1]);
                    parts.push_back(Segment(ax, ay, bx, by, stroke * 0.5f));
                }
        }
        x0 += 5.8f * u;
    }
    return Unite(std::move(parts));
}

// ---------------------------------------------------------------------------------------------
// The pictures.

struct Picture {
    std::string name;
    Canvas canvas;
};

// A dark gauge face with a metal bezel; the scale is drawn by the caller.
void GaugeFace(Canvas& c, Color faceInner, Color faceOuter) {
    const float cx = float(c.width) * 0.5f, cy = float(c.height) * 0.5f, R = float(c.width) * 0.5f - 1.0f;
    c.Fill(Circle(cx, cy + 2.0f, R), Grey(0, 0.45f), 3.0f); // drop shadow
    c.Fill(Circle(cx, cy, R), Vertical(Grey(0.86f), Grey(0.22f), cy - R, cy + R));
    c.Fill(Circle(cx, cy, R * 0.95f), Vertical(Grey(0.18f), Grey(0.62f), cy - R, cy + R));
    c.Fill(Circle(cx, cy, R * 0.92f), Radial(faceInner, faceOuter, cx, cy - R * 0.25f, R * 1.1f));
    // A soft reflection across the top of the glass.
    c.Fill(Intersect(Circle(cx, cy, R * 0.92f), Circle(cx, cy - R * 0.95f, R * 1.05f)),
           Vertical(Grey(1, 0.10f), Grey(1, 0.0f), cy - R, cy + R * 0.1f));
    // The hub the needle turns on.
    c.Fill(Circle(cx, cy, R * 0.11f), Radial(Grey(0.5f), Grey(0.12f), cx - 2, cy - 3, R * 0.12f));
}

struct Scale {
    float from, to; // values at the two ends of the drawn scale
    float angleAt0; // the needle angle at value reference0
    float reference0, reference1;
    float angleAt1;
    float Angle(float v) const {
        return angleAt0 + (angleAt1 - angleAt0) * (v - reference0) / (reference1 - reference0);
    }
};

void Ticks(Canvas& c, const Scale& s, float step, float r0, float r1, float width,
           const std::function<Color(float)>& color) {
    const float cx = float(c.width) * 0.5f, cy = float(c.height) * 0.5f;
    const int count = int(std::lround((s.to - s.from) / step));
    for (int i = 0; i <= count; ++i) {
        const float v = s.from + float(i) * step;
        const auto [ax, ay] = Polar(cx, cy, r0, s.Angle(v));
        const auto [bx, by] = Polar(cx, cy, r1, s.Angle(v));
        c.Fill(Segment(ax, ay, bx, by, width * 0.5f), color(v));
    }
}

void Numbers(Canvas& c, const Scale& s, float step, float r, float height, float stroke, float divide,
             const std::function<Color(float)>& color) {
    const float cx = float(c.width) * 0.5f, cy = float(c.height) * 0.5f;
    const int count = int(std::lround((s.to - s.from) / step));
    for (int i = 0; i <= count; ++i) {
        const float v = s.from + float(i) * step;
        const auto [x, y] = Polar(cx, cy, r, s.Angle(v));
        c.Fill(Lettering(std::to_string(int(std::lround(v / divide))), x, y, height, stroke), color(v));
    }
}

const Color kWhite{0.95f, 0.95f, 0.97f, 1};
const Color kRed{0.92f, 0.16f, 0.12f, 1};

// The colours of the tachometer's bands. Each band also has its own lightness (launch light, shift
// middle, limiter dark), so a player who cannot tell the hues apart still tells the bands apart.
struct BandColours {
    Color launch, shift, limiter;
};
// The usual cyan, green and red.
const BandColours kUsualBands{{0.45f, 0.92f, 1.0f, 1}, {0.05f, 0.62f, 0.22f, 1}, {0.62f, 0.03f, 0.03f, 1}};
// The colour-blind palette: sky blue, bluish green and a dark vermillion (after Okabe and Ito), apart in
// hue for the three common kinds of colour blindness as well as in lightness.
const BandColours kColourBlindBands{{0.34f, 0.71f, 0.91f, 1}, {0.0f, 0.55f, 0.5f, 1}, {0.45f, 0.2f, 0.0f, 1}};

// A tachometer face. The needle sweeps from -sweep (standstill) to +sweep degrees (the engaged gear's
// limit, the top of the scale); the bands mark the dashboard's windows as fractions of that travel:
// the launch window (inside), the perfect-shift window and the limiter, each edge marked in white.
struct TachoLook {
    float topRpm, sweep;
    float launchFrom, launchTo, shiftFrom, shiftTo; // fractions of the scale
    float numberEvery;
    BandColours bands = kUsualBands;
};

// A white mark across a band's edge, so where a band starts shows without its colour.
void EdgeMark(Canvas& c, const Scale& s, float v, float r0, float r1) {
    const float a = s.Angle(v);
    c.Fill(ArcBand(128, 128, r0, r1, a - 0.7f, a + 0.7f), kWhite);
}

Canvas Tachometer(const TachoLook& k) {
    Canvas c(256, 256, Grey(0.1f));
    GaugeFace(c, {0.13f, 0.14f, 0.17f, 1}, {0.03f, 0.035f, 0.05f, 1});
    const Scale s{0, k.topRpm, -k.sweep, 0, k.topRpm, k.sweep};
    const float cx = 128, cy = 128, top = k.topRpm;
    const float red = k.shiftTo * top;
    c.Fill(ArcBand(cx, cy, 109, 111, s.Angle(0), s.Angle(k.shiftFrom * top)), Grey(0.8f, 0.6f));
    c.Fill(ArcBand(cx, cy, 97, 111, s.Angle(k.shiftFrom * top), s.Angle(red)), k.bands.shift);
    c.Fill(ArcBand(cx, cy, 97, 111, s.Angle(red), s.Angle(top)), k.bands.limiter);
    c.Fill(ArcBand(cx, cy, 84, 89, s.Angle(k.launchFrom * top), s.Angle(k.launchTo * top)), k.bands.launch);
    auto tickColor = [red](float v) { return v >= red ? Color{1, 0.85f, 0.8f, 1} : kWhite; };
    Ticks(c, s, 250, 104, 111, 1.6f, tickColor);
    Ticks(c, s, 500, 99, 111, 2.2f, tickColor);
    Ticks(c, s, 1000, 90, 111, 4.0f, tickColor);
    Numbers(c, s, k.numberEvery, 70, k.topRpm > 9000 ? 16.0f : 19.0f, 3.0f, 1000,
            [red](float v) { return v >= red ? kRed : kWhite; });
    EdgeMark(c, s, k.shiftFrom * top, 95, 113);
    EdgeMark(c, s, red, 95, 113);
    EdgeMark(c, s, k.launchFrom * top, 82, 91);
    EdgeMark(c, s, k.launchTo * top, 82, 91);
    return c;
}

// A speedometer face: the dashboard's minSpeed and maxSpeed sit at -sweep and +sweep degrees.
struct SpeedoLook {
    float from, to, minSpeed, maxSpeed, sweep, minorEvery, majorEvery, numberEvery;
};

Canvas Speedometer(const SpeedoLook& k) {
    Canvas c(256, 256, Grey(0.1f));
    GaugeFace(c, {0.13f, 0.14f, 0.17f, 1}, {0.03f, 0.035f, 0.05f, 1});
    const Scale s{k.from, k.to, -k.sweep, k.minSpeed, k.maxSpeed, k.sweep};
    const float cx = 128, cy = 128;
    c.Fill(ArcBand(cx, cy, 109, 111, s.Angle(k.from), s.Angle(k.to)), {0.95f, 0.55f, 0.1f, 0.8f});
    Ticks(c, s, k.minorEvery, 102, 111, 1.6f, [](float) { return kWhite; });
    Ticks(c, s, k.majorEvery, 90, 111, 3.6f, [](float) { return kWhite; });
    Numbers(c, s, k.numberEvery, 70, 14, 2.4f, 1, [](float) { return kWhite; });
    return c;
}

Canvas Nitrometer() {
    Canvas c(192, 192, Grey(0.1f));
    GaugeFace(c, {0.08f, 0.16f, 0.30f, 1}, {0.02f, 0.04f, 0.10f, 1});
    const Scale s{0, 1, -100, 0, 1, 100};
    const float cx = 96, cy = 96;
    // A band that widens towards full, in steps, like a level meter.
    for (int i = 0; i < 10; ++i) {
        const float v0 = float(i) / 10.0f + 0.01f, v1 = float(i + 1) / 10.0f - 0.01f;
        const float inner = 80.0f - 3.0f - 1.4f * float(i);
        c.Fill(ArcBand(cx, cy, inner, 81, s.Angle(v0), s.Angle(v1)),
               Mix({0.15f, 0.45f, 1.0f, 1}, {0.35f, 0.9f, 1.0f, 1}, float(i) / 9.0f));
    }
    Ticks(c, s, 0.25f, 64, 70, 2.2f, [](float) { return Color{0.7f, 0.85f, 1, 1}; });
    auto [ex, ey] = Polar(cx, cy, 50, s.Angle(0.0f));
    auto [fx, fy] = Polar(cx, cy, 50, s.Angle(1.0f));
    c.Fill(Lettering("E", ex + 4, ey - 4, 16, 2.6f), {1.0f, 0.45f, 0.35f, 1});
    c.Fill(Lettering("F", fx - 4, fy - 4, 16, 2.6f), {0.6f, 0.9f, 1.0f, 1});
    return c;
}

// Points straight up from a pivot at the bottom centre of the picture.
Canvas Needle() {
    const float w = 32, h = 256, cx = 16;
    Canvas c(int(w), int(h), {0.95f, 0.25f, 0.08f, 1});
    const Shape body = Unite({Polygon({{cx - 2.0f, 6}, {cx + 2.0f, 6}, {cx + 9.5f, h - 10}, {cx - 9.5f, h - 10}}),
                              Circle(cx, h - 10, 9.5f)});
    c.Fill(body, Vertical({1.0f, 0.62f, 0.18f, 1}, {0.80f, 0.08f, 0.04f, 1}, 6, h));
    // A lighter ridge down its left half catches the light.
    c.Fill(Intersect(body, Polygon({{cx - 1.0f, 8}, {cx, 8}, {cx, h - 12}, {cx - 6.0f, h - 12}})),
           Vertical({1, 0.9f, 0.6f, 0.55f}, {1, 0.5f, 0.4f, 0.25f}, 6, h));
    return c;
}

// A rounded shape in white and light greys, shaded from the top, for buttons to tint.
void ButtonShape(Canvas& c, const Shape& outer, const Shape& inner, float top, float bottom) {
    c.Fill(outer, Vertical(Grey(0.98f), Grey(0.62f), top, bottom), 1.4f);
    c.Fill(inner, Vertical(Grey(1.0f), Grey(0.80f), top, bottom), 1.2f);
}

Canvas ButtonRect(int w, int h, float radius) {
    Canvas c(w, h, Grey(1));
    const float W = float(w), H = float(h);
    ButtonShape(c, RoundRect(1, 1, W - 1, H - 1, radius), RoundRect(4, 4, W - 4, H - 5, radius - 3), 1, H - 1);
    c.Fill(Intersect(RoundRect(4, 4, W - 4, H - 5, radius - 3), [=](float, float y) { return y - H * 0.45f; }),
           Vertical(Grey(1, 0.35f), Grey(1, 0.05f), 4, H * 0.45f));
    return c;
}

Canvas ButtonRound() {
    Canvas c(128, 128, Grey(1));
    ButtonShape(c, Circle(64, 64, 63), Circle(64, 64, 59), 1, 127);
    c.Fill(Intersect(Circle(64, 64, 59), Circle(64, 18, 52)), Vertical(Grey(1, 0.40f), Grey(1, 0.02f), 5, 64));
    return c;
}

Canvas Panel(int w, int h, float radius) {
    Canvas c(w, h, Grey(1));
    const float W = float(w), H = float(h);
    c.Fill(RoundRect(0.5f, 0.5f, W - 0.5f, H - 0.5f, radius), Grey(1.0f), 1.2f);
    c.Fill(RoundRect(2.5f, 2.5f, W - 2.5f, H - 2.5f, radius - 2), Vertical(Grey(0.92f), Grey(0.80f), 0, H));
    return c;
}

// A rounded outline, white, to mark a selected picture.
Canvas Frame(int size, float radius, float width) {
    Canvas c(size, size, Grey(1));
    const float S = float(size);
    c.Fill(Intersect(RoundRect(1, 1, S - 1, S - 1, radius),
                     [=](float x, float y) {
                         return -RoundRect(1 + width, 1 + width, S - 1 - width, S - 1 - width, radius - width)(x, y);
                     }),
           Grey(1));
    return c;
}

// A helmet on a coloured background: the eight avatars differ in colours, stripes and number.
Canvas Avatar(int index) {
    struct Look {
        Color background, backgroundDark, helmet, stripe, visor;
        int stripes;
    };
    static const Look looks[8] = {
        {{0.95f, 0.45f, 0.10f, 1},
         {0.55f, 0.15f, 0.05f, 1},
         {0.96f, 0.96f, 0.97f, 1},
         {0.85f, 0.1f, 0.1f, 1},
         {0.1f, 0.12f, 0.2f, 1},
         1},
        {{0.20f, 0.50f, 0.95f, 1},
         {0.05f, 0.15f, 0.45f, 1},
         {0.98f, 0.82f, 0.10f, 1},
         {0.1f, 0.1f, 0.12f, 1},
         {0.15f, 0.35f, 0.55f, 1},
         2},
        {{0.25f, 0.75f, 0.35f, 1},
         {0.05f, 0.30f, 0.12f, 1},
         {0.12f, 0.12f, 0.14f, 1},
         {0.3f, 1.0f, 0.4f, 1},
         {0.7f, 0.5f, 0.1f, 1},
         1},
        {{0.70f, 0.25f, 0.85f, 1},
         {0.25f, 0.05f, 0.40f, 1},
         {0.90f, 0.15f, 0.45f, 1},
         {1.0f, 1.0f, 1.0f, 1},
         {0.1f, 0.1f, 0.15f, 1},
         2},
        {{0.95f, 0.80f, 0.15f, 1},
         {0.55f, 0.35f, 0.02f, 1},
         {0.15f, 0.35f, 0.85f, 1},
         {1.0f, 1.0f, 1.0f, 1},
         {0.85f, 0.3f, 0.1f, 1},
         3},
        {{0.20f, 0.80f, 0.85f, 1},
         {0.02f, 0.30f, 0.40f, 1},
         {0.85f, 0.10f, 0.10f, 1},
         {0.1f, 0.1f, 0.1f, 1},
         {0.2f, 0.8f, 0.9f, 1},
         0},
        {{0.45f, 0.47f, 0.52f, 1},
         {0.10f, 0.11f, 0.14f, 1},
         {0.98f, 0.55f, 0.08f, 1},
         {0.1f, 0.1f, 0.12f, 1},
         {0.15f, 0.15f, 0.2f, 1},
         2},
        {{0.95f, 0.35f, 0.55f, 1},
         {0.45f, 0.05f, 0.20f, 1},
         {0.97f, 0.97f, 0.98f, 1},
         {0.15f, 0.35f, 0.95f, 1},
         {0.9f, 0.75f, 0.2f, 1},
         3},
    };
    const Look& k = looks[index];
    Canvas c(128, 128, k.backgroundDark);
    c.Fill(RoundRect(0, 0, 128, 128, 18), Radial(k.background, k.backgroundDark, 44, 36, 120));
    // Speed lines behind the helmet.
    for (int i = 0; i < 4; ++i) {
        const float y = 30.0f + float(i) * 18.0f;
        c.Fill(Segment(6, y, 44.0f - float(i % 2) * 12.0f, y, 2.5f), Grey(1, 0.18f));
    }
    // Shoulders in a racing suit.
    c.Fill(Intersect(RoundRect(0, 0, 128, 128, 18), RoundRect(22, 100, 106, 150, 24)),
           Mix(k.helmet, Grey(0.1f), 0.55f));
    c.Fill(Intersect(RoundRect(0, 0, 128, 128, 18), Segment(64, 104, 64, 140, 5)), k.stripe);
    // The helmet: a dome with a flat chin, a visor opening and stripes over the top.
    const Shape shell = Intersect(Circle(66, 60, 40), [](float, float y) { return y - 94.0f; });
    const Shape helmet = Unite({shell, RoundRect(34, 76, 100, 98, 10)});
    c.Fill(Circle(68, 64, 41), Grey(0, 0.3f), 4);
    c.Fill(helmet, Radial(Mix(k.helmet, Grey(1), 0.35f), Mix(k.helmet, Grey(0), 0.35f), 54, 40, 62));
    for (int s = 0; s < k.stripes; ++s) {
        const float x = 60.0f + float(s - (k.stripes - 1) * 0.5f) * 14.0f;
        c.Fill(Intersect(helmet, Segment(x, 10, x + 12, 110, 4)), k.stripe);
    }
    const Shape visor = RoundRect(52, 52, 112, 76, 11);
    c.Fill(Intersect(helmet, visor), Vertical(Mix(k.visor, Grey(1), 0.35f), k.visor, 52, 76));
    c.Fill(Intersect(helmet, Segment(62, 58, 98, 58, 2)), Grey(1, 0.45f));
    c.Fill(Lettering(std::to_string(index + 1), 44, 84, 14, 2.6f),
           k.stripe.r + k.stripe.g + k.stripe.b > 2.5f ? Grey(0.1f) : Grey(1));
    return c;
}

// The game's name in slanted stroke letters with a dark outline and speed lines.
Canvas Logo() {
    Canvas c(640, 128, {0.25f, 0.1f, 0.02f, 1});
    const float cx = 342, cy = 60, height = 66;
    for (int i = 0; i < 3; ++i) { // speed lines trailing to the left
        const float y = 42.0f + float(i) * 22.0f;
        c.Fill(Segment(4.0f + float(i) * 14.0f, y, 40.0f + float(i) * 6.0f, y, 4),
               {1.0f, 0.6f, 0.1f, 0.85f - 0.2f * float(i)});
    }
    c.Fill(Lettering("VELOTRIX", cx + 3, cy + 5, height, 24), Grey(0, 0.45f), 3); // shadow
    c.Fill(Lettering("VELOTRIX", cx, cy, height, 24), {0.12f, 0.05f, 0.02f, 1});
    const Shape letters = Lettering("VELOTRIX", cx, cy, height, 13);
    c.Fill(letters,
           Vertical({1.0f, 0.92f, 0.35f, 1}, {0.95f, 0.38f, 0.04f, 1}, cy - height * 0.5f, cy + height * 0.5f));
    c.Fill(Intersect(letters, [=](float, float y) { return y - (cy - height * 0.12f); }), Grey(1, 0.25f));
    c.Fill(Segment(60, 118, 620, 118, 2.5f), {1.0f, 0.6f, 0.1f, 0.8f}); // underline
    return c;
}

// The desktop icon: the logo's slanted V on a dark rounded square, drawn at each size rather than
// scaled down, so that strokes and edges stay whole pixels wide at 16 px. The speed lines come only
// where there is room for them.
Canvas AppIcon(int size) {
    const float n = float(size), u = n / 64.0f;
    Canvas c(size, size, {0.08f, 0.08f, 0.12f, 1});
    const float inset = std::max(0.5f, 2.0f * u);
    c.Fill(RoundRect(inset, inset, n - inset, n - inset, 12.0f * u),
           Vertical({0.2f, 0.22f, 0.32f, 1}, {0.05f, 0.05f, 0.08f, 1}, 0, n));
    if (size >= 48) {
        for (int i = 0; i < 3; ++i) { // speed lines trailing to the left of the letter
            const float y = (24.0f + float(i) * 9.0f) * u;
            c.Fill(Segment((7.0f + float(i) * 2.0f) * u, y, (15.0f + float(i) * 2.0f) * u, y, 1.6f * u),
                   {1.0f, 0.6f, 0.1f, 0.9f - 0.2f * float(i)});
        }
    }
    const float cx = 34.0f * u, cy = 31.0f * u, height = 38.0f * u;
    const float stroke = std::max(2.6f, 11.0f * u);
    c.Fill(Lettering("V", cx, cy, height, stroke + std::max(1.0f, 4.0f * u)), {0.12f, 0.05f, 0.02f, 1});
    c.Fill(Lettering("V", cx, cy, height, stroke),
           Vertical({1.0f, 0.92f, 0.35f, 1}, {0.95f, 0.38f, 0.04f, 1}, cy - height * 0.5f, cy + height * 0.5f));
    if (size >= 32) c.Fill(Segment(14.0f * u, 56.0f * u, 54.0f * u, 56.0f * u, 1.5f * u), {1.0f, 0.6f, 0.1f, 0.8f});
    return c;
}

// A side view of a low sports car facing right.
Canvas CarIcon(Color body) {
    Canvas c(128, 64, Mix(body, Grey(0), 0.3f));
    const Color dark = Mix(body, Grey(0), 0.45f), light = Mix(body, Grey(1), 0.35f);
    c.Fill(RoundRect(10, 52, 118, 58, 3), Grey(0, 0.35f), 3); // shadow
    const Shape cabin = Polygon({{34, 30}, {50, 14}, {84, 14}, {102, 30}});
    const Shape lower = Polygon({{4, 44}, {6, 32}, {30, 28}, {104, 28}, {122, 34}, {124, 44}, {120, 50}, {8, 50}});
    c.Fill(Unite({RoundRect(4, 28, 124, 50, 6), Intersect(lower, RoundRect(0, 24, 128, 52, 8)), cabin}),
           Vertical(light, dark, 12, 52));
    // Windows and a stripe along the side.
    c.Fill(Polygon({{40, 29}, {52, 17}, {66, 17}, {66, 29}}),
           Vertical({0.75f, 0.9f, 1, 1}, {0.25f, 0.35f, 0.5f, 1}, 16, 30));
    c.Fill(Polygon({{70, 29}, {70, 17}, {82, 17}, {96, 29}}),
           Vertical({0.75f, 0.9f, 1, 1}, {0.25f, 0.35f, 0.5f, 1}, 16, 30));
    c.Fill(Segment(10, 38, 118, 38, 1.5f), Grey(1, 0.7f));
    c.Fill(RoundRect(114, 31, 123, 35, 2), {1, 0.95f, 0.7f, 1}); // headlight
    c.Fill(RoundRect(4, 31, 10, 35, 2), {1, 0.2f, 0.1f, 1});     // tail light
    for (float x : {30.0f, 98.0f}) {
        c.Fill(Circle(x, 48, 12), Grey(0.08f));
        c.Fill(Circle(x, 48, 6.5f), Radial(Grey(0.85f), Grey(0.4f), x - 2, 46, 8));
    }
    return c;
}

// Writes each picture as <name>.png into dir; 1 if any could not be written.
// ---------------------------------------------------------------------------------------------
// The strip: textures for the road's meshes, which multiply them by their colour.

// A whole-number hash of a lattice point, 0..1.
float Hash(int x, int y, int seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFFFFu) / float(0xFFFFFF);
}

// Smooth noise over cells of the given size that repeats every period pixels (a multiple of cell).
float TiledNoise(float x, float y, int cell, int period, int seed) {
    const int n = period / cell;
    const float fx = x / float(cell), fy = y / float(cell);
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const float tx = fx - float(x0), ty = fy - float(y0);
    auto at = [&](int i, int j) { return Hash(((i % n) + n) % n, ((j % n) + n) % n, seed); };
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

Shape Everywhere() {
    return [](float, float) { return -1e6f; };
}

// Asphalt, seamless on every side: fine grain of stones over broad patches of wear, light grey
// about a mean of 0.85 so the road's colour stays as authored.
Canvas Asphalt() {
    constexpr int kSize = 256;
    Canvas c(kSize, kSize, Grey(0.85f));
    c.Fill(Everywhere(), [](float x, float y) {
        const float patches = TiledNoise(x, y, 64, kSize, 1) * 0.6f + TiledNoise(x, y, 16, kSize, 2) * 0.4f;
        const float grain = Hash(int(x), int(y), 3);
        float v = 0.74f + 0.16f * patches + 0.12f * (grain - 0.5f);
        if (grain > 0.965f) v += 0.12f; // a pale stone
        if (grain < 0.03f) v -= 0.14f;  // a dark pit
        return Grey(v);
    });
    return c;
}

// A puff of tyre smoke: white, thick in the middle, with a lumpy edge that fades out.
Canvas SmokePuff() {
    constexpr int kSize = 64;
    Canvas c(kSize, kSize, Grey(1, 0));
    c.Fill(Everywhere(), [](float x, float y) {
        const float dx = x - 32, dy = y - 32;
        const float r = std::hypot(dx, dy) / 30.0f;
        const float lumps = 0.8f + 0.2f * TiledNoise(x, y, 8, kSize, 11) + 0.1f * TiledNoise(x, y, 4, kSize, 12);
        const float a = std::clamp(1.0f - r / lumps, 0.0f, 1.0f);
        return Grey(1, a * a * (3 - 2 * a) * 0.9f);
    });
    return c;
}

// A distance board beside the strip: a number over its unit on a black face in a white frame,
// or one word in white on red.
Canvas DistanceBoard(const std::string& number, const std::string& unit, bool finish) {
    Canvas c(256, 128, Grey(0.1f));
    c.Fill(RoundRect(0, 0, 256, 128, 10), Grey(0.95f));
    c.Fill(RoundRect(8, 8, 248, 120, 6), finish ? Color{0.78f, 0.08f, 0.06f, 1} : Color{0.05f, 0.06f, 0.08f, 1});
    if (unit.empty()) {
        c.Fill(Lettering(number, 128, 64, 48, 8), kWhite);
    } else {
        c.Fill(Lettering(number, 128, 50, 54, 9), {1.0f, 0.8f, 0.1f, 1});
        c.Fill(Lettering(unit, 128, 100, 22, 4.5f), kWhite);
    }
    return c;
}

int WritePictures(const std::vector<Picture>& pictures, const std::filesystem::path& dir) {
    int failures = 0;
    for (const Picture& p : pictures) {
        const std::vector<uint8_t> png = EncodePng(p.canvas.Rgba8(), p.canvas.width, p.canvas.height);
        const std::filesystem::path path = dir / (p.name + ".png");
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        if (out) {
            std::printf("%s  %dx%d  %zu bytes\n", path.string().c_str(), p.canvas.width, p.canvas.height, png.size());
        } else {
            std::fprintf(stderr, "make_pictures: cannot write %s\n", path.string().c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    std::string folder = "content/pictures", iconFolder;
    CLI::App app{"Draws the game's interface pictures into FOLDER as PNG files (the same bytes every run)",
                 "make_pictures"};
    auto* folderOption =
        app.add_option("folder", folder, "Output folder (default: content/pictures, from the checkout)")
            ->type_name("FOLDER");
    auto* iconsOption =
        app.add_option("--icons", iconFolder,
                       "Write only the desktop icon at each installed size (icon_16.png ...) into FOLDER")
            ->type_name("FOLDER")
            ->excludes(folderOption);
    if (const int code = ParseToolCommandLine(app, argc, argv); code >= 0) return code;
    const bool icons = iconsOption->count() > 0;
    const std::filesystem::path dir = icons ? iconFolder : folder;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);

    if (icons) {
        std::vector<Picture> sizes;
        for (int size : {16, 32, 48, 64, 128, 256, 512})
            sizes.push_back({"icon_" + std::to_string(size), AppIcon(size)});
        return WritePictures(sizes, dir);
    }

    std::vector<Picture> pictures;
    // The two dashboards: street (8 thousand rpm over 200 degrees, 20..280) and sport (10 thousand
    // rpm over 240 degrees, 0..360). Their windows match the dashboards' perfectStartRange and
    // perfectShiftRange in the UI template.
    pictures.push_back({"tacho_dial", Tachometer({8000, 100, 0.55f, 0.7f, 0.875f, 0.975f, 1000})});
    pictures.push_back({"speedo_dial", Speedometer({0, 300, 20, 280, 100, 10, 50, 50})});
    pictures.push_back({"tacho_dial_2", Tachometer({10000, 120, 0.55f, 0.7f, 0.875f, 0.975f, 1000})});
    // The same faces in the colour-blind palette.
    pictures.push_back(
        {"tacho_dial_cb", Tachometer({8000, 100, 0.55f, 0.7f, 0.875f, 0.975f, 1000, kColourBlindBands})});
    pictures.push_back(
        {"tacho_dial_2_cb", Tachometer({10000, 120, 0.55f, 0.7f, 0.875f, 0.975f, 1000, kColourBlindBands})});
    pictures.push_back({"speedo_dial_2", Speedometer({0, 360, 0, 360, 120, 10, 30, 60})});
    // The speedometers in mph: the needle still turns by the speed in km/h, so every mark sits where
    // its speed in km/h would (mph = km/h x 0.621).
    constexpr float kMph = 0.621f;
    pictures.push_back({"speedo_dial_mph", Speedometer({0, 300 * kMph, 20 * kMph, 280 * kMph, 100, 5, 30, 30})});
    pictures.push_back({"speedo_dial_2_mph", Speedometer({0, 360 * kMph, 0, 360 * kMph, 120, 10, 20, 40})});
    pictures.push_back({"nitro_dial", Nitrometer()});
    pictures.push_back({"needle", Needle()});
    pictures.push_back({"button_rect", ButtonRect(256, 64, 18)});
    pictures.push_back({"button_round", ButtonRound()});
    pictures.push_back({"panel", Panel(256, 160, 18)});
    pictures.push_back({"panel_tall", Panel(192, 256, 18)});
    pictures.push_back({"bar", Panel(256, 32, 16)});
    pictures.push_back({"frame", Frame(128, 20, 7)});
    for (int i = 0; i < 8; ++i) pictures.push_back({"avatar_" + std::to_string(i + 1), Avatar(i)});
    pictures.push_back({"car_icon_red", CarIcon({0.90f, 0.12f, 0.08f, 1})});
    pictures.push_back({"logo", Logo()});
    pictures.push_back({"car_icon_blue", CarIcon({0.15f, 0.40f, 0.95f, 1})});
    // One marker per shipped car, in its body colour, so the mini map tells two different cars apart.
    const std::pair<const char*, Color> carColours[] = {
        {"car_icon_hatchback", {0.95f, 0.72f, 0.05f, 1}}, {"car_icon_saloon", {0.13f, 0.30f, 0.62f, 1}},
        {"car_icon_muscle", {0.91f, 0.39f, 0.10f, 1}},    {"car_icon_sports", {0.82f, 0.07f, 0.07f, 1}},
        {"car_icon_super", {0.45f, 0.78f, 0.05f, 1}},     {"car_icon_hyper", {0.42f, 0.12f, 0.75f, 1}},
    };
    for (const auto& [name, colour] : carColours) pictures.push_back({name, CarIcon(colour)});
    pictures.push_back({"asphalt", Asphalt()});
    pictures.push_back({"smoke_puff", SmokePuff()});
    // The boards at 60 and 330 feet, the eighth mile and the finish.
    pictures.push_back({"board_60ft", DistanceBoard("60", "FT", false)});
    pictures.push_back({"board_330ft", DistanceBoard("330", "FT", false)});
    pictures.push_back({"board_eighth", DistanceBoard("1/8", "MILE", false)});
    pictures.push_back({"board_finish", DistanceBoard("FINISH", "", true)});

    return WritePictures(pictures, dir);
}
