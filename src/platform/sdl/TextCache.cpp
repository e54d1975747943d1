/*
 * Turns strings into textures ready to draw, rendering each distinct label once and handing back
 * the stored result afterwards. Get looks a label up by key; on a miss Render makes a surface and
 * Place finds room for it through Allocate, growing or clearing the atlas if needed. Each atlas
 * entry counts in its shelf's live number until Release takes it off. Init must come first, with a
 * GL context current, and EndFrame advances the frame number that tells stale labels from fresh
 * ones.
 */
#include "platform/sdl/TextCache.h"

#include "platform/Log.h"
#include "platform/Widgets.h"
#include "platform/sdl/GlUtil.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace Platform {

TextCache::~TextCache() {
    for (auto& [key, e] : entries_)
        if (e.shelf < 0 && e.texture) glDeleteTextures(1, &e.texture);
    if (atlas_) glDeleteTextures(1, &atlas_);
}

bool TextCache::Init(std::string* error) {
    if (!fonts_.Init(error)) return false;
    glGenTextures(1, &atlas_);
    MakeAtlas();
    shelves_ = {Shelf{0, 4, 4, 1}};
    atlasTop_ = 4;
    return true;
}

// Gives the same texture name new storage: entries that hold the name stay valid, but the pixels
// are lost, so GrowAtlas reads them back first.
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

static int Byte(float v) { return std::clamp(int(std::lround(v * 255.0f)), 0, 255); }

const TextTexture* TextCache::Get(const std::string& text, int pixelSize, bool bold, const Color& base, int hAlign,
                                  int wrapWidth, bool mask) {
    if (text.empty()) return nullptr;
    std::string key = text;
    key += '\x1f';
    // The colour enters the key as rounded bytes, so 0.5 and 0.501 both give 128 and share one
    // label.
    key += std::to_string(pixelSize) + (bold ? "b" : "r") + std::to_string(Byte(base.r)) + "," +
           std::to_string(Byte(base.g)) + "," + std::to_string(Byte(base.b)) + "," + std::to_string(hAlign) + "," +
           std::to_string(wrapWidth) + (Text::TagColoursSwapped() ? "s" : "") + (mask ? "m" : "");
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        // Render may grow or clear the atlas, which rescales or erases entries, so the new label
        // is inserted only afterwards, its coordinates already based on the final width.
        TextTexture t = Render(text, pixelSize, bold, base, hAlign, wrapWidth, mask);
        ++renders_;
        it = entries_.emplace(std::move(key), t).first;
    }
    it->second.lastUsed = frame_;
    // A failed render stays stored with texture 0, so it is not tried again each frame. The
    // pointer holds until the entry is erased, which EndFrame or a later Get that clears the atlas
    // can do.
    return it->second.texture ? &it->second : nullptr;
}

void TextCache::Release(const TextTexture& t) {
    // Gaps between living labels are not tracked, so a shelf's space comes back only when its last
    // label goes; its row and height stay.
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
    // For h 20, shelves 20 to 32 pixels high are accepted (20 + 10 + 2). Shelf 0 is skipped
    // because it belongs to the white patch.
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
    // Draws queued with the old coordinates must go out before the texture and the coordinates
    // change.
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
        // The pixel column is unchanged but the width has doubled: column 100 was 100/512 and
        // becomes 100/1024. The height is fixed, so v stays.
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
    // Labels already drawn in this frame are erased too and rendered again on their next Get. The
    // old pixels remain, because each new label overwrites its whole padded rectangle.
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
    // Without blending, the label's own alpha is copied as it is, not mixed with the transparent
    // background.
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
    // A label 1500 pixels wide needs 1502 with its border, so a 512 atlas doubles twice, to 2048.
    while (!placed && atlas_ && atlasSize_ < kAtlasMaxSize && fits) {
        GrowAtlas();
        placed = Allocate(w, h, &x, &y, &shelf);
    }
    // After the clear the label is sure to fit: it asks for at most 256 rows and 508 are free.
    if (!placed && atlas_ && fits && AtlasHoldsStaleLabels()) {
        ResetAtlas();
        placed = Allocate(w, h, &x, &y, &shelf);
    }
    if (placed) {
        glBindTexture(GL_TEXTURE_2D, atlas_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // Row length is counted in pixels, hence the pitch divided by 4 bytes. It is GL state that
        // later uploads would also use, so it returns to 0 afterwards.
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
        // With keepFrames 120, a label last used in frame 10 survives the call in frame 130 and
        // goes in frame 131.
        if (frame_ - it->second.lastUsed > keepFrames) {
            Release(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    ++frame_;
}

TextTexture TextCache::Render(const std::string& text, int pixelSize, bool bold, const Color& base, int hAlign,
                              int wrapWidth, bool mask) {
    TextTexture out;
    const FontSet::Rendered r = fonts_.Render(text, pixelSize, bold, base, hAlign, wrapWidth, mask);
    if (!r.surface) return out;
    out.endX = r.endX;
    out.endY = r.endY;
    out.lineHeight = r.lineHeight;
    Place(r.surface, &out);
    return out;
}

} // namespace Platform
