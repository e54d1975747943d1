/*
 * Finds fonts through fontconfig, opens them through SDL_ttf and turns labels into measured lines
 * or a surface. LayOut cuts coloured runs into words and lines, Pieces cuts text by the face that
 * has each character, and Sized keeps one open font per face and resizes it on demand. Measure and
 * Render both go through LayOut, so they break lines alike. Measuring and drawing need Init first,
 * while FontFor and Covers ask only fontconfig.
 */
#include "platform/sdl/FontSet.h"

#include "platform/Log.h"
#include "platform/TextEscape.h"
#include "platform/Widgets.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>

namespace Platform {

// The fonts are closed before TTF_Quit, because SDL_ttf must still be running when a font is
// closed.
FontSet::~FontSet() {
    for (auto& face : faces_)
        if (face.font) TTF_CloseFont(face.font);
    for (auto& [file, face] : fallbacks_)
        if (face.font) TTF_CloseFont(face.font);
    if (ttfStarted_) TTF_Quit();
}

std::string FontSet::FindFont(const std::string& family, bool bold, std::string* error) {
    std::string found;
    if (!FcInit()) {
        if (error) *error = "fontconfig could not start";
        return found;
    }
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    // Both substitutions have to come before the match: they apply the configuration's rules and
    // fill in the defaults that FcFontMatch expects.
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
        // file and got point into match, so the path had to be copied into found before this.
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    if (found.empty() && error)
        *error = "the font \"" + family + "\"" + (bold ? " (bold)" : "") +
                 " was not found through fontconfig; install the fonts-dejavu-core package";
    return found;
}

namespace {
// FreeType reads these; bitmap formats would not scale to the label's size.
bool Scalable(const std::string& file) {
    const auto dot = file.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = file.substr(dot + 1);
    for (char& ch : ext) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return ext == "ttf" || ext == "otf" || ext == "ttc" || ext == "otc";
}

FontSet::FontFile AskFontconfig(char32_t c) {
    FontSet::FontFile found;
    if (!FcInit()) return found;
    // The fonts in the order the user's configuration prefers for a sans-serif text with this
    // character, the first that truly has it.
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, FcChar32(c));
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // FcFalse asks for the full list, without dropping fonts whose characters are already covered
    // by earlier ones. The sort is by preference and does not promise the character, so the loop
    // checks each font itself.
    FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    for (int i = 0; fonts && i < fonts->nfont && found.file.empty(); ++i) {
        FcPattern* font = fonts->fonts[i];
        FcCharSet* has = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, FcChar32(c)))
            continue;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
        if (!Scalable(reinterpret_cast<const char*>(file))) continue;
        // A collection file holds several faces, and the index says which one; a font that names
        // none keeps 0.
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        found.file = reinterpret_cast<const char*>(file);
        found.index = index;
    }
    if (fonts) FcFontSetDestroy(fonts);
    FcCharSetDestroy(wanted);
    FcPatternDestroy(pattern);
    return found;
}
} // namespace

FontSet::FontFile FontSet::FontFor(char32_t c) {
    static std::unordered_map<char32_t, FontFile> known; // the frame thread is the only caller
    auto it = known.find(c);
    // An empty answer is kept as well, so a font installed while the program runs does not change
    // the result for a character already asked about.
    if (it == known.end()) it = known.emplace(c, AskFontconfig(c)).first;
    return it->second;
}

bool FontSet::Covers(char32_t c) {
    // Control characters and DEL are refused before any font is asked.
    if (c < 0x20 || c == 0x7F) return false;
    if (c == ' ') return true; // drawn as a gap, whatever the font says of it
    return !FontFor(c).file.empty();
}

bool FontSet::Init(std::string* error) {
    regularFile_ = FindFont("DejaVu Sans", false, error);
    if (regularFile_.empty()) return false;
    // Kept apart from error: a missing bold face does not make Init fail, so the caller should not
    // see a message for it.
    std::string boldError;
    boldFile_ = FindFont("DejaVu Sans", true, &boldError);
    if (boldFile_.empty()) boldFile_ = regularFile_; // bold labels fall back to the regular face
    if (!TTF_WasInit() && TTF_Init() != 0) {
        if (error) *error = std::string("SDL_ttf could not start: ") + TTF_GetError();
        return false;
    }
    ttfStarted_ = true;
    // Opening the face now shows at startup that the file can be read, rather than at the first
    // label. The size hardly matters, since later calls resize the same face.
    if (!Main(24, false)) {
        if (error) *error = "could not open " + regularFile_ + ": " + TTF_GetError();
        return false;
    }
    return true;
}

namespace {
// One open face, set to the size asked: a face kept open for every size would hold its own copy of
// the font's tables and a glyph cache each, and labels are rendered rarely.
template <class Face> TTF_Font* Sized(Face& face, const std::string& file, int index, int pixelSize) {
    if (face.font && face.size == pixelSize) return face.font;
    // Resizing changes the font in place and keeps its pointer, so a caller must ask again for its
    // own size before using a font that others may have resized.
    if (face.font && TTF_SetFontSize(face.font, pixelSize) == 0) {
        face.size = pixelSize;
        return face.font;
    }
    if (face.font) {
        TTF_CloseFont(face.font);
        face.font = nullptr;
    }
    // Each size fails on its own: after a failure at 30 the face is left closed, yet a request for
    // 24 still tries to open it.
    if (face.failed.count(pixelSize)) return nullptr;
    face.font = TTF_OpenFontIndex(file.c_str(), pixelSize, index);
    face.size = pixelSize;
    if (!face.font) {
        Log::Warning("text: cannot open font " + file + ": " + TTF_GetError());
        face.failed.insert(pixelSize); // said once for each size
    }
    return face.font;
}
} // namespace

TTF_Font* FontSet::Main(int pixelSize, bool bold) {
    // Keeps odd requests within what is opened: 0 becomes 4 and 1000 becomes 400.
    pixelSize = std::clamp(pixelSize, 4, 400);
    return Sized(faces_[bold ? 1 : 0], bold ? boldFile_ : regularFile_, 0, pixelSize);
}

TTF_Font* FontSet::FaceFor(char32_t c, int pixelSize, bool bold) {
    TTF_Font* main = Main(pixelSize, bold);
    // ASCII stays with the main face without a glyph check, so plain labels never start a font
    // search.
    if (!main || c < 0x80 || TTF_GlyphIsProvided32(main, Uint32(c))) return main;
    const FontFile other = FontFor(c);
    if (other.file.empty()) return main; // no installed font has it: the main face's box
    // Creates an empty entry at the first use of a file; Sized then opens it and remembers in it
    // the sizes that failed.
    Face& face = fallbacks_[{other.file, other.index}];
    TTF_Font* font = Sized(face, other.file, other.index, std::clamp(pixelSize, 4, 400));
    if (!font) return main;
    // One open fallback serves both weights, so the style is set on every call; otherwise a
    // regular label drawn after a bold one would come out bold.
    TTF_SetFontStyle(font, bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
    return font;
}

std::vector<FontSet::Piece> FontSet::Pieces(const std::string& text, int pixelSize, bool bold) {
    std::vector<Piece> pieces;
    for (size_t i = 0; i < text.size();) {
        size_t n = 1;
        const char32_t c = Utf8CharAt(text, i, &n);
        TTF_Font* face = FaceFor(c, pixelSize, bold);
        // Without a main face the whole text gives no pieces, so it measures 0 wide and draws
        // nothing.
        if (!face) return {};
        // A piece grows while the face stays the same: two Latin letters with a Japanese one
        // between them make three pieces if the main face lacks the middle one.
        if (pieces.empty() || pieces.back().face != face) pieces.push_back({face, std::string()});
        pieces.back().text.append(text, i, n);
        i += n;
    }
    return pieces;
}

// Adds up the widths of the pieces, each measured in its own face; one that cannot be measured
// counts as 0.
int FontSet::Width(const std::string& text, int pixelSize, bool bold) {
    int total = 0;
    for (const Piece& p : Pieces(text, pixelSize, bold)) {
        int w = 0, h = 0;
        if (TTF_SizeUTF8(p.face, p.text.c_str(), &w, &h) == 0) total += w;
    }
    return total;
}

// Measures the line as one string rather than adding up its words, since kerning where they meet
// can change the total. It runs once the line has its last word; until then both widths are 0.
void FontSet::Finish(Line& line, int pixelSize, bool bold) {
    std::string all;
    for (auto& s : line.segments) all += s.text;
    line.width = Width(all, pixelSize, bold);
    while (!all.empty() && all.back() == ' ') all.pop_back();
    line.inkWidth = Width(all, pixelSize, bold);
}

// Breaks the coloured runs into lines at newlines and, past wrapWidth, at spaces.
std::vector<FontSet::Line> FontSet::LayOut(const std::string& text, const Color& base, int pixelSize, bool bold,
                                           int wrapWidth, int* widestWord) {
    // There is a line from the start, so lines.back() is valid throughout and the result is never
    // empty. x is the pen's place on the current line and carries on from one coloured run to the
    // next.
    std::vector<Line> lines(1);
    int x = 0;
    for (const auto& run : Text::ParseColorTags(text, base)) {
        size_t i = 0;
        while (i < run.text.size()) {
            if (run.text[i] == '\n') {
                Finish(lines.back(), pixelSize, bold);
                // A newline opens a line even at the end of the text, so one letter and a newline
                // make two lines.
                lines.emplace_back();
                x = 0;
                ++i;
                continue;
            }
            // A word with the spaces after it.
            size_t end = i;
            while (end < run.text.size() && run.text[end] != ' ' && run.text[end] != '\n') ++end;
            while (end < run.text.size() && run.text[end] == ' ') ++end;
            // At least one character is taken, because a newline was dealt with above, so the loop
            // moves on. Spaces at the start of a run form a word whose bare width is 0.
            const std::string word = run.text.substr(i, end - i);
            std::string bare = word;
            while (!bare.empty() && bare.back() == ' ') bare.pop_back();
            const int w = Width(word, pixelSize, bold), bareW = Width(bare, pixelSize, bold);
            if (widestWord) *widestWord = std::max(*widestWord, bareW);
            // Trailing spaces may hang over the edge: with a wrap width of 100 and x at 60, a word
            // 35 wide, 42 with its space, still fits and moves x to 102, and the next word wraps.
            // Asking for x > 0 lets a word wider than the box stay on the line it starts, with no
            // empty line before it.
            if (wrapWidth > 0 && x > 0 && x + bareW > wrapWidth) {
                Finish(lines.back(), pixelSize, bold);
                lines.emplace_back();
                x = 0;
            }
            if (!lines.back().segments.empty() && lines.back().segments.back().color == run.color)
                lines.back().segments.back().text += word;
            else
                lines.back().segments.push_back({word, run.color});
            x += w;
            i = end;
        }
    }
    Finish(lines.back(), pixelSize, bold);
    return lines;
}

FontSet::Size FontSet::Measure(const std::string& text, int pixelSize, bool bold, int wrapWidth) {
    Size size;
    TTF_Font* font = Main(pixelSize, bold);
    if (!font || text.empty()) return size;
    const auto lines = LayOut(text, Color{1, 1, 1, 1}, pixelSize, bold, wrapWidth, &size.widestWord);
    for (const auto& l : lines) size.width = std::max(size.width, l.inkWidth);
    size.lines = int(lines.size());
    // LayOut asked for the same size and weight, so font is still set to pixelSize here. Three
    // lines with a skip of 28 give a height of 84.
    size.height = TTF_FontLineSkip(font) * size.lines;
    return size;
}

static int Byte(float v) { return std::clamp(int(std::lround(v * 255.0f)), 0, 255); }

FontSet::Rendered FontSet::Render(const std::string& text, int pixelSize, bool bold, const Color& base, int hAlign,
                                  int wrapWidth, bool mask) {
    Rendered out;
    TTF_Font* font = Main(pixelSize, bold);
    if (!font || text.empty()) return out;
    // The base alpha is applied when drawing, so a fading label is not rendered again each frame.
    const auto lines = LayOut(text, Color{base.r, base.g, base.b, 1}, pixelSize, bold, wrapWidth, nullptr);
    const int skip = TTF_FontLineSkip(font), ascent = TTF_FontAscent(font);
    // Starts at 1 because a label of newlines alone has no width, and the canvas needs some area.
    int width = 1;
    for (const auto& l : lines) width = std::max({width, l.inkWidth, l.width});
    const int height = std::max(1, skip * int(lines.size()));
    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!canvas) return out;
    // Fully transparent, but white, so filtering at the edge of a glyph does not pull in black.
    SDL_FillRect(canvas, nullptr, SDL_MapRGBA(canvas->format, 255, 255, 255, 0));
    int y = 0;
    for (const auto& line : lines) {
        // Placed by the width without trailing spaces, so they do not shift the visible text: 60
        // pixels of ink in a width of 100 start at 20 when centred and at 40 when set right.
        int x = hAlign == 1 ? (width - line.inkWidth) / 2 : hAlign == 2 ? width - line.inkWidth : 0;
        for (const auto& seg : line.segments) {
            const SDL_Color c = mask ? SDL_Color{255, 255, 255, 255}
                                     : SDL_Color{Uint8(Byte(seg.color.r)), Uint8(Byte(seg.color.g)),
                                                 Uint8(Byte(seg.color.b)), Uint8(Byte(seg.color.a))};
            for (const Piece& piece : Pieces(seg.text, pixelSize, bold)) {
                SDL_Surface* s = TTF_RenderUTF8_Blended(piece.face, piece.text.c_str(), c);
                // A piece that cannot be rendered is left out and takes no room.
                if (!s) continue;
                // Copy, not blend: blending onto the transparent canvas would darken the glyph edges.
                SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
                // Faces of other fonts stand on the main face's baseline.
                SDL_Rect dst{x, y + ascent - TTF_FontAscent(piece.face), s->w, s->h};
                SDL_BlitSurface(s, nullptr, canvas, &dst);
                x += s->w;
                SDL_FreeSurface(s);
            }
        }
        y += skip;
    }
    const Line& last = lines.back();
    const int lastX = hAlign == 1 ? (width - last.inkWidth) / 2 : hAlign == 2 ? width - last.inkWidth : 0;
    out.surface = canvas;
    // Uses the width with trailing spaces, so the caret moves on when a space is typed. y already
    // stands one line past the last, hence the step back below.
    out.endX = float(lastX + last.width);
    out.endY = float(y - skip);
    out.lineHeight = skip;
    return out;
}

} // namespace Platform
