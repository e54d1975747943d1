#include "platform/sdl/TextureCache.h"

#include "platform/Log.h"
#include "platform/Widgets.h"
#include "platform/sdl/GlUtil.h"

#include <SDL.h>
#include <SDL_image.h>

namespace Platform {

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
        e.texture = Gl::TextureFromSurface(s, &e.width, &e.height);
        SDL_FreeSurface(s);
        if (e.texture) {
            // Pictures are often drawn smaller than they are (dials, icons): mipmaps keep them smooth.
            glBindTexture(GL_TEXTURE_2D, e.texture);
            glGenerateMipmap(GL_TEXTURE_2D);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        }
    } else {
        Log::Warning("picture " + path.string() + " cannot be read: " + IMG_GetError());
    }
    return entries_.emplace(picture->file, e).first->second.texture ? entries_[picture->file] : White();
}

} // namespace Platform
