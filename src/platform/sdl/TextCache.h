// Rendered text labels as GL textures, made with SDL2_ttf from DejaVu Sans and, for the characters it
// lacks, the installed fonts fontconfig names (FontSet.h). A label is rendered once per (text, pixel size, bold, base colour, alignment, wrap
// width) and reused while it stays the same, so an unchanged label costs one lookup a frame; a
// label unused for a while is let go. Colour tags are rendered as colours. Labels share one atlas
// texture (with a white patch for plain rectangles), so a page of widgets and labels is drawn in a
// few draws; shelves of the atlas whose labels were all let go are used again. The atlas is at
// most 4 MB (2048 x 512 pixels: as wide as a label across a large window), however often the
// texts change.
#pragma once
#include "platform/Fields.h"
#include "platform/sdl/FontSet.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Surface;

namespace Platform {

struct TextTexture {
    GLuint texture = 0; // the atlas, or a texture of its own for a label too large for it
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    int width = 0, height = 0; // pixels
    int lineHeight = 0;
    float endX = 0, endY = 0; // where a caret after the last character goes (top of its line)
    long long lastUsed = 0;
    int shelf = -1; // the atlas shelf it lies on (-1: its own texture)
};

class TextCache {
public:
    TextCache() = default;
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Finds the regular and bold faces; false with a message naming what is missing.
    bool Init(std::string* error);
    FontSet& Fonts() { return fonts_; }

    // The label rendered at pixelSize, lines wrapped at wrapWidth pixels (0: no wrapping) and placed
    // left, centre or right (hAlign 0, 1, 2) within the widest line. nullptr for empty text. A mask
    // is the label all in white, for drawing its outline in any colour.
    const TextTexture* Get(const std::string& text, int pixelSize, bool bold, const Color& base, int hAlign,
                           int wrapWidth, bool mask = false);
    // Lets go of labels not used for the last keepFrames frames; call once a frame.
    void EndFrame(int keepFrames = 120);

    // The atlas texture and the texture coordinate of its white patch (for plain rectangles).
    GLuint Atlas() const { return atlas_; }
    float WhiteU() const { return 2.0f / float(atlasSize_); }
    float WhiteV() const { return 2.0f / float(kAtlasHeight); }
    // Called before the atlas is cleared to make room, so that what was drawn from it is sent first.
    std::function<void()> beforeAtlasReset;
    // The atlas starts small (a race screen's labels fit in it) and doubles its width when full,
    // keeping its labels, up to the largest width. A full atlas of the largest width is cleared to
    // make room when it holds labels not drawn in this frame; when every label on it was drawn in
    // this frame, clearing would only render them again, and the new label gets a texture of its own.
    static constexpr int kAtlasStartSize = 512;
    static constexpr int kAtlasMaxSize = 2048;
    static constexpr int kAtlasHeight = 512;
    int AtlasSize() const { return atlasSize_; } // the width; the height is kAtlasHeight

    size_t Size() const { return entries_.size(); }
    long long RenderCount() const { return renders_; } // labels rendered so far (cache misses)
    int AtlasResets() const { return resets_; }        // times the atlas was full and cleared

private:
    TextTexture Render(const std::string& text, int pixelSize, bool bold, const Color& base, int hAlign, int wrapWidth,
                       bool mask);
    // Puts a rendered label into the atlas (or a texture of its own) and frees the surface.
    void Place(SDL_Surface* label, TextTexture* out);
    bool Allocate(int w, int h, int* x, int* y, int* shelf);
    void Release(const TextTexture& t);
    void ResetAtlas();
    // (Re)makes the atlas texture at atlasSize_: transparent white with the white patch in its corner.
    void MakeAtlas();
    // Doubles the atlas's width, keeping every label where it is.
    void GrowAtlas();
    // True when some label on the atlas was not drawn in this frame (clearing it then makes room).
    bool AtlasHoldsStaleLabels() const;

    struct Shelf {
        int y = 0, h = 0, x = 0, live = 0;
    };
    GLuint atlas_ = 0;
    std::vector<Shelf> shelves_; // shelf 0 holds the white patch and is never freed
    int atlasTop_ = 0;
    int atlasSize_ = kAtlasStartSize;

    FontSet fonts_;
    std::unordered_map<std::string, TextTexture> entries_;
    long long frame_ = 0;
    long long renders_ = 0;
    int resets_ = 0;
};

} // namespace Platform
