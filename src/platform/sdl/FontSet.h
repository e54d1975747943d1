// The faces text is drawn with: DejaVu Sans (regular and bold), and for each character it lacks the
// installed font fontconfig prefers for it (a Japanese name takes its glyphs from a Japanese font).
// Lays out labels (colour tags, newlines, wrapping at spaces), measures them and renders them into
// SDL surfaces; knows no GL, so the layout checks measure text exactly as the window draws it.
// Used by TextCache (the window) and by tests that measure labels.
#pragma once
#include "platform/Fields.h"

#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

typedef struct _TTF_Font TTF_Font;
struct SDL_Surface;

namespace Platform {

class FontSet {
public:
    FontSet() = default;
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // Finds the regular and bold faces and starts SDL_ttf; false with a message naming what is missing.
    bool Init(std::string* error);
    // The file fontconfig picks for a pattern ("DejaVu Sans:bold"), only if it is that family.
    static std::string FindFont(const std::string& family, bool bold, std::string* error);
    // The installed scalable font fontconfig prefers for a character (its file and face index); an
    // empty file when no installed font has it. Answers are kept, so each character is asked once.
    struct FontFile {
        std::string file;
        int index = 0;
    };
    static FontFile FontFor(char32_t c);
    // True when some installed font can draw the character (the question a text field asks before it
    // takes one); needs no window and no SDL_ttf.
    static bool Covers(char32_t c);

    // A label laid out at pixelSize: lines broken at newlines and, past wrapWidth pixels, at spaces
    // (0: no wrapping).
    struct Size {
        int width = 0, height = 0; // the widest line and every line's height, pixels
        int lines = 0;
        int widestWord = 0; // the widest word alone (wider than the wrap width: it runs out of the box)
    };
    Size Measure(const std::string& text, int pixelSize, bool bold, int wrapWidth);

    // The label rendered, lines placed left, centre or right (hAlign 0, 1, 2) within the widest line;
    // nullptr for empty text or a face that cannot be opened. endX, endY: where a caret after the last
    // character goes (top of its line); lineHeight: the distance between lines. A mask is the same
    // label with every letter white, colour tags or not (the shape an outline is drawn from).
    struct Rendered {
        SDL_Surface* surface = nullptr; // the caller frees it
        float endX = 0, endY = 0;
        int lineHeight = 0;
    };
    Rendered Render(const std::string& text, int pixelSize, bool bold, const Color& base, int hAlign, int wrapWidth,
                    bool mask = false);

    const std::string& RegularFile() const { return regularFile_; }

private:
    // The main face at pixelSize; nullptr when it cannot be opened (said once per size).
    TTF_Font* Main(int pixelSize, bool bold);
    // The face that draws c at pixelSize: the main face when it has the glyph, else the fallback
    // fontconfig names (opened once per file), else the main face.
    TTF_Font* FaceFor(char32_t c, int pixelSize, bool bold);
    struct Piece {
        TTF_Font* face;
        std::string text;
    };
    // A run of text cut where the face drawing it changes.
    std::vector<Piece> Pieces(const std::string& text, int pixelSize, bool bold);
    int Width(const std::string& text, int pixelSize, bool bold);
    struct Segment {
        std::string text;
        Color color;
    };
    struct Line {
        std::vector<Segment> segments;
        int width = 0;    // with trailing spaces (for the caret)
        int inkWidth = 0; // without them (for alignment)
    };
    std::vector<Line> LayOut(const std::string& text, const Color& base, int pixelSize, bool bold, int wrapWidth,
                             int* widestWord);
    void Finish(Line& line, int pixelSize, bool bold);

    std::string regularFile_, boldFile_;
    struct Face {
        TTF_Font* font = nullptr;
        int size = 0;
        std::set<int> failed; // sizes the face could not be opened at (logged once)
    };
    Face faces_[2]; // regular, bold
    // Fallback faces by file and index, each kept at the size last asked (bold is drawn by the style).
    std::map<std::pair<std::string, int>, Face> fallbacks_;
    bool ttfStarted_ = false;
};

} // namespace Platform
