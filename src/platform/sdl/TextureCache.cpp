#include "platform/sdl/TextureCache.h"

#include "platform/Log.h"
#include "platform/Widgets.h"
#include "platform/sdl/GlUtil.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Platform {

namespace {
// The next smaller level: each pixel the average of 2 x 2 pixels of the one above.
std::vector<uint8_t> Halve(const std::vector<uint8_t>& above, int w, int h) {
    const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
    std::vector<uint8_t> level(size_t(nw) * size_t(nh) * 4, 0);
    for (int y = 0; y < nh; ++y) {
        const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
        for (int x = 0; x < nw; ++x) {
            const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
            for (int c = 0; c < 4; ++c) {
                const int sum = above[(size_t(y0) * size_t(w) + size_t(x0)) * 4 + size_t(c)] +
                                above[(size_t(y0) * size_t(w) + size_t(x1)) * 4 + size_t(c)] +
                                above[(size_t(y1) * size_t(w) + size_t(x0)) * 4 + size_t(c)] +
                                above[(size_t(y1) * size_t(w) + size_t(x1)) * 4 + size_t(c)];
                level[(size_t(y) * size_t(nw) + size_t(x)) * 4 + size_t(c)] = uint8_t((sum + 2) / 4);
            }
        }
    }
    return level;
}
} // namespace

TextureCache::~TextureCache() {
    for (auto& [file, s] : sources_)
        if (s.texture.texture) glDeleteTextures(1, &s.texture.texture);
    if (white_.texture) glDeleteTextures(1, &white_.texture);
    if (atlas_) glDeleteTextures(1, &atlas_);
}

const TextureCache::Entry& TextureCache::White() {
    if (!white_.texture) {
        const unsigned char pixel[4] = {255, 255, 255, 255};
        glGenTextures(1, &white_.texture);
        glBindTexture(GL_TEXTURE_2D, white_.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        white_.width = white_.height = 1;
    }
    return white_;
}

// The smaller levels are made here rather than with glGenerateMipmap: a software GL builds a
// drawing program for that at the first picture, which costs more than the whole set of pictures
// made on the processor.
// A picture file's pixels as RGBA bytes; empty (with SDL's reason in error) when it cannot be read.
static std::vector<uint8_t> Decode(const std::filesystem::path& path, int* w, int* h, std::string* error) {
    std::vector<uint8_t> pixels;
    SDL_Surface* s = IMG_Load(path.string().c_str());
    SDL_Surface* rgba = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr; // RGBA bytes
    if (s) SDL_FreeSurface(s);
    if (!rgba || rgba->w <= 0 || rgba->h <= 0) {
        *error = IMG_GetError();
        if (rgba) SDL_FreeSurface(rgba);
        return pixels;
    }
    *w = rgba->w;
    *h = rgba->h;
    pixels.resize(size_t(*w) * size_t(*h) * 4);
    for (int y = 0; y < *h; ++y)
        std::memcpy(&pixels[size_t(y) * size_t(*w) * 4],
                    static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch), size_t(*w) * 4);
    SDL_FreeSurface(rgba);
    return pixels;
}

// The picture's levels 0 to last (each half the one before), read anew from its file: the pixels
// are kept only in the textures, and a level not yet drawn is needed rarely (when a label in the
// world grows or shrinks past a power of two). Empty, with the reason in error, when the file cannot
// be read or is no longer of the size it had (it changed under us).
static std::vector<std::vector<uint8_t>> Levels(const std::filesystem::path& path, int last, std::pair<int, int> size,
                                                std::string* error) {
    std::vector<std::vector<uint8_t>> levels;
    int w = 0, h = 0;
    std::vector<uint8_t> pixels = Decode(path, &w, &h, error);
    if (pixels.empty()) return levels;
    if (std::pair{w, h} != size) {
        *error = "it is now " + std::to_string(w) + " x " + std::to_string(h) + " pixels, was " +
                 std::to_string(size.first) + " x " + std::to_string(size.second);
        return levels;
    }
    levels.push_back(std::move(pixels));
    for (int n = 1; n <= last && (w > 1 || h > 1); ++n) {
        levels.push_back(Halve(levels.back(), w, h));
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    return levels;
}

const TextureCache::Source* TextureCache::Load(const Picture* picture) {
    if (!picture || picture->file.empty()) return nullptr;
    auto it = sources_.find(picture->file);
    if (it != sources_.end()) return it->second.readable ? &it->second : nullptr;
    Source& source = sources_[picture->file];
    const std::filesystem::path path = dir_ / picture->file;
    // The content load read the size from the file's header; the pixels are decoded once, when
    // first drawn. A picture made in code without its size has its file decoded here to learn it.
    int w = picture->width, h = picture->height;
    std::string error;
    if ((w <= 0 || h <= 0) && Decode(path, &w, &h, &error).empty()) {
        Log::Warning("picture " + path.string() + " cannot be read: " + error);
        return nullptr;
    }
    source.sizes.push_back({w, h});
    while (w > 1 || h > 1) {
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        source.sizes.push_back({w, h});
    }
    source.readable = true;
    return &source;
}

const TextureCache::Entry& TextureCache::Get(const Picture* picture) {
    const Source* found = Load(picture);
    if (!found) return White();
    Source& source = sources_[picture->file];
    if (!source.texture.texture) {
        // Meshes are often drawn smaller than their pictures: trilinear sampling keeps them smooth.
        std::string error;
        const auto levels = Levels(dir_ / picture->file, int(source.sizes.size()) - 1, source.sizes[0], &error);
        if (levels.size() != source.sizes.size()) return Unreadable(source, picture->file, error);
        Entry& e = source.texture;
        glGenTextures(1, &e.texture);
        glBindTexture(GL_TEXTURE_2D, e.texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (size_t n = 0; n < levels.size(); ++n)
            glTexImage2D(GL_TEXTURE_2D, GLint(n), GL_RGBA8, source.sizes[n].first, source.sizes[n].second, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, levels[n].data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        e.width = source.sizes[0].first;
        e.height = source.sizes[0].second;
    }
    return source.texture;
}

const TextureCache::Entry& TextureCache::Unreadable(Source& source, const std::string& file, const std::string& why) {
    Log::Warning("picture " + (dir_ / file).string() + " cannot be read: " + why);
    source.readable = false;
    return White();
}

std::pair<int, int> TextureCache::Size(const Picture* picture) {
    const Source* source = Load(picture);
    return source ? source->sizes[0] : std::pair<int, int>{0, 0};
}

int TextureCache::LevelFor(int w, int h, float pixelsWide, float pixelsHigh) {
    const float ratio = std::min(float(w) / std::max(pixelsWide, 1e-3f), float(h) / std::max(pixelsHigh, 1e-3f));
    if (!(ratio >= 2.0f)) return 0;
    return std::min(int(std::floor(std::log2(ratio))), 30);
}

TextureCache::Region TextureCache::Sprite(const Picture* picture, float pixelsWide, float pixelsHigh) {
    const Source* source = Load(picture);
    if (!source) return {};
    const int level = std::min(LevelFor(source->sizes[0].first, source->sizes[0].second, pixelsWide, pixelsHigh),
                               int(source->sizes.size()) - 1);
    const auto key = std::pair{picture->file, level};
    if (auto it = placed_.find(key); it != placed_.end()) return it->second;
    std::string error;
    const auto levels = Levels(dir_ / picture->file, level, source->sizes[0], &error);
    if (levels.size() != size_t(level) + 1) {
        Unreadable(sources_[picture->file], picture->file, error);
        return {};
    }
    const std::vector<uint8_t>& pixels = levels.back();
    Region r;
    if (!Place(*source, level, pixels, &r)) {
        ResetAtlas();
        if (!Place(*source, level, pixels, &r)) // larger than the atlas takes: the picture's own texture
            return {Get(picture).texture, 0, 0, 1, 1};
    }
    placed_[key] = r;
    return r;
}

bool TextureCache::Place(const Source& source, int level, const std::vector<uint8_t>& px, Region* out) {
    const auto [w, h] = source.sizes[size_t(level)];
    const int pw = w + 2, ph = h + 2; // with the border
    if (!atlas_) {
        glGenTextures(1, &atlas_);
        glBindTexture(GL_TEXTURE_2D, atlas_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kAtlasSize, kAtlasSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    if (pw > kAtlasSize || ph > kAtlasSize / 2) return false;
    // Shelves: a picture goes on the first shelf tall enough and not much taller, else a new one.
    Shelf* shelf = nullptr;
    for (Shelf& s : shelves_)
        if (s.h >= ph && s.h <= ph + ph / 2 + 2 && s.x + pw <= kAtlasSize) {
            shelf = &s;
            break;
        }
    if (!shelf) {
        if (atlasTop_ + ph > kAtlasSize) return false;
        shelves_.push_back({atlasTop_, ph, 0});
        atlasTop_ += ph;
        shelf = &shelves_.back();
    }
    const int x = shelf->x, y = shelf->y;
    shelf->x += pw;
    // The level with its edge pixels repeated once around it.
    std::vector<uint8_t> padded(size_t(pw) * size_t(ph) * 4);
    for (int py = 0; py < ph; ++py) {
        const int sy = std::clamp(py - 1, 0, h - 1);
        for (int pxx = 0; pxx < pw; ++pxx) {
            const int sx = std::clamp(pxx - 1, 0, w - 1);
            std::memcpy(&padded[(size_t(py) * size_t(pw) + size_t(pxx)) * 4],
                        &px[(size_t(sy) * size_t(w) + size_t(sx)) * 4], 4);
        }
    }
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, pw, ph, GL_RGBA, GL_UNSIGNED_BYTE, padded.data());
    const float k = 1.0f / float(kAtlasSize);
    *out = {atlas_, float(x + 1) * k, float(y + 1) * k, float(x + 1 + w) * k, float(y + 1 + h) * k};
    return true;
}

void TextureCache::ResetAtlas() {
    if (beforeAtlasReset) beforeAtlasReset();
    placed_.clear();
    shelves_.clear();
    atlasTop_ = 0;
    ++resets_;
}

} // namespace Platform
