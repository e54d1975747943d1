/*
 * Checks and decodes UTF-8 one sequence at a time, and builds the escaped text for one-line
 * messages on that. Utf8SequenceLength makes the decision on validity; the whole-text test, the
 * decoder and the escaper step through text by the length it returns and take 0 as a broken byte.
 * Quoted and EscapedForLine share one loop, which differs only in whether quotes and backslashes
 * are escaped.
 */
#include "platform/TextEscape.h"

#include <cstdio>

namespace Platform {

// Needs i < text.size(), as the lead byte is read before any bounds check.
size_t Utf8SequenceLength(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned min = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    // The shift leaves only the lead's payload bits: C3 A9 gives C3 & 1F = 3, then 3 << 6 | 29 =
    // E9.
    unsigned code = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // The minimum catches overlong forms the lead byte lets through: E0 80 80 decodes to 0, below
    // 0x800.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

bool IsValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const size_t n = Utf8SequenceLength(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

char32_t Utf8CharAt(std::string_view text, size_t i, size_t* length) {
    const size_t n = Utf8SequenceLength(text, i);
    *length = n == 0 ? 1 : n;
    if (n == 0) return 0xFFFD;
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    if (n == 1) return lead;
    char32_t code = lead & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    return code;
}

namespace {
std::string Escape(std::string_view text, bool quotes) {
    std::string out;
    char escape[8];
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t n = Utf8SequenceLength(text, i);
        if (n == 0) {
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            out += escape;
            // Skipping just one byte lets a valid sequence right after the broken byte still be
            // recognised.
            ++i;
            continue;
        }
        if (n > 1) {
            out.append(text.substr(i, n));
        } else if (quotes && (c == '"' || c == '\\')) {
            out += '\\';
            out += char(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\u%04X", c);
            out += escape;
        } else {
            out += char(c);
        }
        i += n;
    }
    return out;
}
} // namespace

std::string Quoted(std::string_view text) { return "\"" + Escape(text, true) + "\""; }
std::string EscapedForLine(std::string_view text) { return Escape(text, false); }

} // namespace Platform
