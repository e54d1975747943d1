// Rendered text labels as GL textures, made with SDL2_ttf from DejaVu Sans (found through
// fontconfig). A label is rendered once per (text, pixel size, bold, base colour, alignment, wrap
// width) and reused while it stays the same, so an unchanged label costs one lookup a frame; a
// label unused for a while is let go. Colour tags are rendered as colours.
#pragma once
#include "platform/Fields.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

typedef struct _TTF_Font TTF_Font;

namespace Platform {

struct TextTexture {
    GLuint texture = 0;
    int width = 0, height = 0;   // pixels
    int lineHeight = 0;
    float endX = 0, endY = 0;    // where a caret after the last character goes (top of its line)
    long long lastUsed = 0;
};

class TextCache {
public:
    TextCache() = default;
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Finds the regular and bold faces; false with a message naming what is missing.
    bool Init(std::string* error);
    // The file fontconfig picks for a pattern ("DejaVu Sans:bold"), only if it is that family.
    static std::string FindFont(const std::string& family, bool bold, std::string* error);

    // The label rendered at pixelSize, lines wrapped at wrapWidth pixels (0: no wrapping) and placed
    // left, centre or right (hAlign 0, 1, 2) within the widest line. nullptr for empty text.
    const TextTexture* Get(const std::string& text, int pixelSize, bool bold, const Color& base, int hAlign,
                           int wrapWidth);
    // Lets go of labels not used for the last keepFrames frames; call once a frame.
    void EndFrame(int keepFrames = 120);

    size_t Size() const { return entries_.size(); }
    long long RenderCount() const { return renders_; } // labels rendered so far (cache misses)

private:
    TTF_Font* Font(int pixelSize, bool bold);
    TextTexture Render(const std::string& text, int pixelSize, bool bold, const Color& base, int hAlign,
                       int wrapWidth);

    std::string regularFile_, boldFile_;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::unordered_map<std::string, TextTexture> entries_;
    long long frame_ = 0;
    long long renders_ = 0;
    bool ttfStarted_ = false;
};

} // namespace Platform
