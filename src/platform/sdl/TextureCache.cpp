#include "platform/sdl/TextureCache.h"

#include "platform/Log.h"
#include "platform/Widgets.h"
#include "platform/sdl/GlUtil.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Platform {

namespace {
// The smaller levels of the bound texture, each the average of 2 x 2 pixels of the one above,
// made here rather than with glGenerateMipmap: a software GL builds a drawing program for that at
// the first picture, which costs more than the whole set of pictures made on the processor.
void UploadMipmaps(const SDL_Surface& rgba) {
    int w = rgba.w, h = rgba.h;
    const int pitch = rgba.pitch / 4;
    std::vector<uint8_t> above(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        std::memcpy(&above[size_t(y) * size_t(w) * 4],
                    static_cast<const uint8_t*>(rgba.pixels) + size_t(y) * size_t(pitch) * 4, size_t(w) * 4);
    std::vector<uint8_t> level;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int n = 1; w > 1 || h > 1; ++n) {
        const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        level.assign(size_t(nw) * size_t(nh) * 4, 0);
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
        glTexImage2D(GL_TEXTURE_2D, n, GL_RGBA8, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
        above.swap(level);
        w = nw;
        h = nh;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}
} // namespace

TextureCache::~TextureCache() {
    for (auto& [file, e] : entries_)
        if (e.texture && e.texture != white_.texture) glDeleteTextures(1, &e.texture);
    if (white_.texture) glDeleteTextures(1, &white_.texture);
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

const TextureCache::Entry& TextureCache::Get(const Picture* picture) {
    if (!picture || picture->file.empty()) return White();
    auto it = entries_.find(picture->file);
    if (it != entries_.end()) return it->second.texture ? it->second : White();
    Entry e;
    const std::filesystem::path path = dir_ / picture->file;
    if (SDL_Surface* s = IMG_Load(path.string().c_str())) {
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0); // RGBA bytes
        SDL_FreeSurface(s);
        e.texture = Gl::TextureFromSurface(rgba, &e.width, &e.height);
        if (e.texture) {
            // Pictures are often drawn smaller than they are (dials, icons): mipmaps keep them smooth.
            glBindTexture(GL_TEXTURE_2D, e.texture);
            UploadMipmaps(*rgba);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        }
        SDL_FreeSurface(rgba);
    } else {
        Log::Warning("picture " + path.string() + " cannot be read: " + IMG_GetError());
    }
    return entries_.emplace(picture->file, e).first->second.texture ? entries_[picture->file] : White();
}

} // namespace Platform
