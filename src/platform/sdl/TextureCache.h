// Pictures of the content folder as GL textures, loaded once by file through SDL2_image.
// A picture that cannot be read is logged once and drawn as plain white (so its tint still shows).
#pragma once
#include <epoxy/gl.h>

#include <filesystem>
#include <map>
#include <string>

namespace Platform {

class Picture;

class TextureCache {
public:
    explicit TextureCache(std::filesystem::path contentDir) : dir_(std::move(contentDir)) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    struct Entry {
        GLuint texture = 0;
        int width = 0, height = 0;
    };
    // The texture of a picture; the 1 × 1 white texture for none or an unreadable file.
    const Entry& Get(const Picture* picture);
    const Entry& White();

private:
    std::filesystem::path dir_;
    std::map<std::string, Entry> entries_;
    Entry white_;
};

} // namespace Platform
