// Pictures of the content folder as GL textures, loaded once by file through SDL2_image.
// A picture that cannot be read is logged once and drawn as plain white (so its tint still shows).
// Meshes sample a picture's own texture with its smaller levels (trilinear). Widgets and labels
// draw from one shared atlas instead: each picture is put there at the level (the picture halved n
// times, each pixel the mean of the 2 x 2 above it) nearest above the size it is drawn at, and
// sampled bilinearly. A software renderer pays for every sample of every pixel, and one level
// sampled is half the work of two blended; one texture also lets a page go in few draws.
#pragma once
#include <epoxy/gl.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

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
    // The texture of a picture with its smaller levels; the 1 × 1 white texture for none or an
    // unreadable file.
    const Entry& Get(const Picture* picture);
    const Entry& White();

    // Where a picture drawn pixelsWide × pixelsHigh window pixels lies: a texture and the texture
    // coordinates of its corners. texture 0 for none or an unreadable file.
    struct Region {
        GLuint texture = 0;
        float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    };
    Region Sprite(const Picture* picture, float pixelsWide, float pixelsHigh);
    // The picture's size in pixels; 0 × 0 for none or an unreadable file.
    std::pair<int, int> Size(const Picture* picture);
    // Called before the atlas is cleared to make room, so that what was drawn from it is sent first.
    std::function<void()> beforeAtlasReset;

    // The atlas is made at its full size: the garage's first frame fills most of it anyway, and
    // growing it on that frame meant reading it back and sending it again twice.
    static constexpr int kAtlasSize = 1024;
    // The level a picture w × h pixels drawn pixelsWide × pixelsHigh is sampled from: the smallest
    // one still as large as the drawing in both directions (0 when drawn larger than it is).
    static int LevelFor(int w, int h, float pixelsWide, float pixelsHigh);
    int AtlasResets() const { return resets_; }

private:
    // A picture's sizes at each level, from its full size down to 1 × 1 (its pixels live only in
    // the textures).
    struct Source {
        std::vector<std::pair<int, int>> sizes;
        Entry texture; // made the first time a mesh asks
        bool readable = false;
    };
    const Source* Load(const Picture* picture);
    // Logs why the picture's file no longer reads and draws it as plain white from then on.
    const Entry& Unreadable(Source& source, const std::string& file, const std::string& why);
    // Puts level n of a picture (its pixels) into the atlas with a border of its edge pixels (so
    // bilinear sampling at its edge repeats the edge, as clamping does); false when it cannot fit.
    bool Place(const Source& source, int level, const std::vector<uint8_t>& pixels, Region* out);
    void ResetAtlas();
    // Doubles the atlas's narrower side (its width first), keeping every picture where it is;
    // false at the largest size.

    std::filesystem::path dir_;
    std::map<std::string, Source> sources_;
    Entry white_;

    struct Shelf {
        int y = 0, h = 0, x = 0;
    };
    GLuint atlas_ = 0;
    std::vector<Shelf> shelves_;
    int atlasTop_ = 0;
    int resets_ = 0;
    std::map<std::pair<std::string, int>, Region> placed_; // by file and level
};

} // namespace Platform
