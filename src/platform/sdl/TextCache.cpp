#include "platform/sdl/TextCache.h"

#include "platform/Log.h"
#include "platform/Widgets.h"
#include "platform/sdl/GlUtil.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Platform {

TextCache::~TextCache() {
    for (auto& [key, e] : entries_) glDeleteTextures(1, &e.texture);
    for (auto& [key, f] : fonts_) TTF_CloseFont(f);
    if (ttfStarted_) TTF_Quit();
}

std::string TextCache::FindFont(const std::string& family, bool bold, std::string* error) {
    std::string found;
    if (!FcInit()) {
        if (error) *error = "fontconfig could not start";
        return found;
    }
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match) {
        FcChar8* file = nullptr;
        FcChar8* got = nullptr;
        // fontconfig always answers with something; only the asked family will do.
        if (FcPatternGetString(match, FC_FAMILY, 0, &got) == FcResultMatch &&
            family == reinterpret_cast<const char*>(got) &&
            FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
            found = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    if (found.empty() && error)
        *error = "the font \"" + family + "\"" + (bold ? " (bold)" : "") +
                 " was not found through fontconfig; install the fonts-dejavu-core package";
    return found;
}

bool TextCache::Init(std::string* error) {
    regularFile_ = FindFont("DejaVu Sans", false, error);
    if (regularFile_.empty()) return false;
    std::string boldError;
    boldFile_ = FindFont("DejaVu Sans", true, &boldError);
    if (boldFile_.empty()) boldFile_ = regularFile_; // bold labels fall back to the regular face
    if (!TTF_WasInit() && TTF_Init() != 0) {
        if (error) *error = std::string("SDL_ttf could not start: ") + TTF_GetError();
        return false;
    }
    ttfStarted_ = true;
    if (!Font(24, false)) {
        if (error) *error = "could not open " + regularFile_ + ": " + TTF_GetError();
        return false;
    }
    return true;
}

TTF_Font* TextCache::Font(int pixelSize, bool bold) {
    pixelSize = std::clamp(pixelSize, 4, 400);
    auto key = std::make_pair(pixelSize, bold);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont((bold ? boldFile_ : regularFile_).c_str(), pixelSize);
    if (!f) Log::Warning(std::string("text: cannot open font: ") + TTF_GetError());
    fonts_[key] = f;
    return f;
}

static int Byte(float v) { return std::clamp(int(std::lround(v * 255.0f)), 0, 255); }

const TextTexture* TextCache::Get(const std::string& text, int pixelSize, bool bold, const Color& base, int hAlign,
                                  int wrapWidth) {
    if (text.empty()) return nullptr;
    std::string key = text;
    key += '\x1f';
    key += std::to_string(pixelSize) + (bold ? "b" : "r") + std::to_string(Byte(base.r)) + "," +
           std::to_string(Byte(base.g)) + "," + std::to_string(Byte(base.b)) + "," + std::to_string(hAlign) +
           "," + std::to_string(wrapWidth);
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        TextTexture t = Render(text, pixelSize, bold, base, hAlign, wrapWidth);
        ++renders_;
        it = entries_.emplace(std::move(key), t).first;
    }
    it->second.lastUsed = frame_;
    return it->second.texture ? &it->second : nullptr;
}

void TextCache::EndFrame(int keepFrames) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (frame_ - it->second.lastUsed > keepFrames) {
            if (it->second.texture) glDeleteTextures(1, &it->second.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    ++frame_;
}

namespace {
struct Segment {
    std::string text;
    Color color;
};
struct Line {
    std::vector<Segment> segments;
    int width = 0;      // with trailing spaces (for the caret)
    int inkWidth = 0;   // without them (for alignment)
};

int Measure(TTF_Font* font, const std::string& s) {
    int w = 0, h = 0;
    if (s.empty() || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

void Append(Line& line, const std::string& piece, const Color& c) {
    if (!line.segments.empty() && line.segments.back().color == c) line.segments.back().text += piece;
    else line.segments.push_back({piece, c});
}

void Finish(TTF_Font* font, Line& line) {
    std::string all;
    for (auto& s : line.segments) all += s.text;
    line.width = Measure(font, all);
    while (!all.empty() && all.back() == ' ') all.pop_back();
    line.inkWidth = Measure(font, all);
}

// Breaks the coloured runs into lines at newlines and, past wrapWidth, at spaces.
std::vector<Line> LayOut(TTF_Font* font, const std::vector<Text::Run>& runs, int wrapWidth) {
    std::vector<Line> lines(1);
    int x = 0;
    for (const auto& run : runs) {
        size_t i = 0;
        while (i < run.text.size()) {
            if (run.text[i] == '\n') {
                Finish(font, lines.back());
                lines.emplace_back();
                x = 0;
                ++i;
                continue;
            }
            // A word with the spaces after it.
            size_t end = i;
            while (end < run.text.size() && run.text[end] != ' ' && run.text[end] != '\n') ++end;
            while (end < run.text.size() && run.text[end] == ' ') ++end;
            const std::string word = run.text.substr(i, end - i);
            std::string bare = word;
            while (!bare.empty() && bare.back() == ' ') bare.pop_back();
            const int w = Measure(font, word);
            if (wrapWidth > 0 && x > 0 && x + Measure(font, bare) > wrapWidth) {
                Finish(font, lines.back());
                lines.emplace_back();
                x = 0;
            }
            Append(lines.back(), word, run.color);
            x += w;
            i = end;
        }
    }
    Finish(font, lines.back());
    return lines;
}
} // namespace

TextTexture TextCache::Render(const std::string& text, int pixelSize, bool bold, const Color& base, int hAlign,
                              int wrapWidth) {
    TextTexture out;
    TTF_Font* font = Font(pixelSize, bold);
    if (!font) return out;
    // The base alpha is applied when drawing, so a fading label is not rendered again each frame.
    const auto lines = LayOut(font, Text::ParseColorTags(text, Color{base.r, base.g, base.b, 1}), wrapWidth);
    const int skip = TTF_FontLineSkip(font);
    int width = 1;
    for (const auto& l : lines) width = std::max({width, l.inkWidth, l.width});
    const int height = std::max(1, skip * int(lines.size()));
    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!canvas) return out;
    SDL_FillRect(canvas, nullptr, SDL_MapRGBA(canvas->format, 255, 255, 255, 0));
    int y = 0;
    for (const auto& line : lines) {
        int x = hAlign == 1 ? (width - line.inkWidth) / 2 : hAlign == 2 ? width - line.inkWidth : 0;
        for (const auto& seg : line.segments) {
            const SDL_Color c{Uint8(Byte(seg.color.r)), Uint8(Byte(seg.color.g)), Uint8(Byte(seg.color.b)),
                              Uint8(Byte(seg.color.a))};
            SDL_Surface* s = TTF_RenderUTF8_Blended(font, seg.text.c_str(), c);
            if (!s) continue;
            // Copy, not blend: blending onto the transparent canvas would darken the glyph edges.
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
            SDL_Rect dst{x, y, s->w, s->h};
            SDL_BlitSurface(s, nullptr, canvas, &dst);
            x += s->w;
            SDL_FreeSurface(s);
        }
        y += skip;
    }
    const Line& last = lines.back();
    const int lastX = hAlign == 1 ? (width - last.inkWidth) / 2 : hAlign == 2 ? width - last.inkWidth : 0;
    out.endX = float(lastX + last.width);
    out.endY = float(y - skip);
    out.lineHeight = skip;
    out.texture = Gl::TextureFromSurface(canvas, &out.width, &out.height);
    SDL_FreeSurface(canvas);
    return out;
}

} // namespace Platform
