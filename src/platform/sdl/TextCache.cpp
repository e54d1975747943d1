#include "platform/sdl/TextCache.h"

#include "platform/Log.h"
#include "platform/Widgets.h"
#include "platform/sdl/GlUtil.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace Platform {

TextCache::~TextCache() {
    for (auto& [key, e] : entries_)
        if (e.shelf < 0 && e.texture) glDeleteTextures(1, &e.texture);
    if (atlas_) glDeleteTextures(1, &atlas_);
    for (auto& face : faces_)
        if (face.font) TTF_CloseFont(face.font);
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
    glGenTextures(1, &atlas_);
    MakeAtlas();
    shelves_ = {Shelf{0, 4, 4, 1}};
    atlasTop_ = 4;
    if (!Font(24, false)) {
        if (error) *error = "could not open " + regularFile_ + ": " + TTF_GetError();
        return false;
    }
    return true;
}

void TextCache::MakeAtlas() {
    // Transparent white (no dark fringes where filtering reaches past a label), with a solid
    // white patch in its corner (shelf 0).
    std::vector<uint32_t> clear(size_t(atlasSize_) * size_t(kAtlasHeight), 0x00FFFFFFu);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlasSize_, kAtlasHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, clear.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const std::vector<uint32_t> white(16, 0xFFFFFFFFu);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
}

TTF_Font* TextCache::Font(int pixelSize, bool bold) {
    pixelSize = std::clamp(pixelSize, 4, 400);
    // One open face per weight, set to the size asked: a face kept open for every size would hold
    // its own copy of the font's tables and a glyph cache each, and labels are rendered rarely.
    Face& face = faces_[bold ? 1 : 0];
    if (face.font && face.size == pixelSize) return face.font;
    if (face.font && TTF_SetFontSize(face.font, pixelSize) == 0) {
        face.size = pixelSize;
        return face.font;
    }
    if (face.font) {
        TTF_CloseFont(face.font);
        face.font = nullptr;
    }
    if (face.failed.count(pixelSize)) return nullptr;
    face.font = TTF_OpenFont((bold ? boldFile_ : regularFile_).c_str(), pixelSize);
    face.size = pixelSize;
    if (!face.font) {
        Log::Warning(std::string("text: cannot open font: ") + TTF_GetError());
        face.failed.insert(pixelSize); // said once for each size
    }
    return face.font;
}

static int Byte(float v) { return std::clamp(int(std::lround(v * 255.0f)), 0, 255); }

const TextTexture* TextCache::Get(const std::string& text, int pixelSize, bool bold, const Color& base, int hAlign,
                                  int wrapWidth) {
    if (text.empty()) return nullptr;
    std::string key = text;
    key += '\x1f';
    key += std::to_string(pixelSize) + (bold ? "b" : "r") + std::to_string(Byte(base.r)) + "," +
           std::to_string(Byte(base.g)) + "," + std::to_string(Byte(base.b)) + "," + std::to_string(hAlign) + "," +
           std::to_string(wrapWidth);
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        TextTexture t = Render(text, pixelSize, bold, base, hAlign, wrapWidth);
        ++renders_;
        it = entries_.emplace(std::move(key), t).first;
    }
    it->second.lastUsed = frame_;
    return it->second.texture ? &it->second : nullptr;
}

void TextCache::Release(const TextTexture& t) {
    if (t.shelf > 0 && size_t(t.shelf) < shelves_.size()) {
        Shelf& s = shelves_[size_t(t.shelf)];
        if (--s.live <= 0) {
            s.live = 0;
            s.x = 0; // every label on it is gone: the shelf takes new ones from its start
        }
    } else if (t.shelf < 0 && t.texture) {
        glDeleteTextures(1, &t.texture);
    }
}

bool TextCache::Allocate(int w, int h, int* x, int* y, int* shelf) {
    const int size = atlasSize_;
    if (w > size || h > kAtlasHeight / 2) return false;
    for (size_t i = 1; i < shelves_.size(); ++i) {
        Shelf& s = shelves_[i];
        // A shelf takes labels a little lower than itself, not much lower (that would waste it).
        if (s.h >= h && s.h <= h + h / 2 + 2 && s.x + w <= size) {
            *x = s.x;
            *y = s.y;
            *shelf = int(i);
            s.x += w;
            ++s.live;
            return true;
        }
    }
    const int rounded = (h + 3) / 4 * 4;
    if (atlasTop_ + rounded > kAtlasHeight) return false;
    shelves_.push_back(Shelf{atlasTop_, rounded, w, 1});
    *x = 0;
    *y = atlasTop_;
    *shelf = int(shelves_.size() - 1);
    atlasTop_ += rounded;
    return true;
}

void TextCache::GrowAtlas() {
    if (beforeAtlasReset) beforeAtlasReset();
    // The labels keep their places: the old atlas becomes the left half of the new one.
    const int old = atlasSize_;
    std::vector<uint32_t> pixels(size_t(old) * size_t(kAtlasHeight));
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    atlasSize_ *= 2;
    MakeAtlas();
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, old, kAtlasHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (auto& [key, e] : entries_) {
        if (e.shelf < 0) continue;
        e.u0 *= 0.5f;
        e.u1 *= 0.5f;
    }
}

bool TextCache::AtlasHoldsStaleLabels() const {
    for (const auto& [key, e] : entries_)
        if (e.shelf >= 0 && e.lastUsed != frame_) return true;
    return false;
}

void TextCache::ResetAtlas() {
    if (beforeAtlasReset) beforeAtlasReset();
    for (auto it = entries_.begin(); it != entries_.end();)
        it = it->second.shelf >= 0 ? entries_.erase(it) : std::next(it);
    ++resets_;
    shelves_.resize(1);
    atlasTop_ = shelves_[0].h;
}

void TextCache::Place(SDL_Surface* label, TextTexture* out) {
    // One transparent pixel around the label, so filtering never reaches a neighbour.
    const int w = label->w + 2, h = label->h + 2;
    SDL_Surface* padded = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!padded) {
        SDL_FreeSurface(label);
        return;
    }
    SDL_FillRect(padded, nullptr, SDL_MapRGBA(padded->format, 255, 255, 255, 0));
    SDL_SetSurfaceBlendMode(label, SDL_BLENDMODE_NONE);
    SDL_Rect at{1, 1, label->w, label->h};
    SDL_BlitSurface(label, nullptr, padded, &at);
    out->width = label->w;
    out->height = label->h;
    SDL_FreeSurface(label);
    int x = 0, y = 0, shelf = -1;
    bool placed = atlas_ && Allocate(w, h, &x, &y, &shelf);
    // A label the largest atlas would take: make room (a wider atlas, else a cleared one).
    const bool fits = w <= kAtlasMaxSize && h <= kAtlasHeight / 2;
    while (!placed && atlas_ && atlasSize_ < kAtlasMaxSize && fits) {
        GrowAtlas();
        placed = Allocate(w, h, &x, &y, &shelf);
    }
    if (!placed && atlas_ && fits && AtlasHoldsStaleLabels()) {
        ResetAtlas();
        placed = Allocate(w, h, &x, &y, &shelf);
    }
    if (placed) {
        glBindTexture(GL_TEXTURE_2D, atlas_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, padded->pitch / 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, padded->pixels);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        out->texture = atlas_;
        out->shelf = shelf;
        const float ku = 1.0f / float(atlasSize_), kv = 1.0f / float(kAtlasHeight);
        out->u0 = float(x + 1) * ku;
        out->v0 = float(y + 1) * kv;
        out->u1 = float(x + 1 + out->width) * ku;
        out->v1 = float(y + 1 + out->height) * kv;
    } else { // larger than the atlas takes: a texture of its own
        out->texture = Gl::TextureFromSurface(padded);
        out->shelf = -1;
        out->u0 = 1.0f / float(w);
        out->v0 = 1.0f / float(h);
        out->u1 = float(w - 1) / float(w);
        out->v1 = float(h - 1) / float(h);
    }
    SDL_FreeSurface(padded);
}

void TextCache::EndFrame(int keepFrames) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (frame_ - it->second.lastUsed > keepFrames) {
            Release(it->second);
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
    int width = 0;    // with trailing spaces (for the caret)
    int inkWidth = 0; // without them (for alignment)
};

int Measure(TTF_Font* font, const std::string& s) {
    int w = 0, h = 0;
    if (s.empty() || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

void Append(Line& line, const std::string& piece, const Color& c) {
    if (!line.segments.empty() && line.segments.back().color == c)
        line.segments.back().text += piece;
    else
        line.segments.push_back({piece, c});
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
    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ABGR8888);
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
    Place(canvas, &out);
    return out;
}

} // namespace Platform
