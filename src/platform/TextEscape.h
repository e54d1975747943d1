// Names and texts from files, made safe for one-line messages: quoted, with control characters,
// quotes, backslashes and bytes that are not UTF-8 written as escapes. And the UTF-8 test readers use
// to keep a file whose one entry holds a broken name.
// Includes the standard library only. Used by the content, bindings and replay readers.
#pragma once
#include <string>
#include <string_view>

namespace Platform {

// The length of the valid UTF-8 sequence at text[i] (1..4), or 0 when the byte there starts none
// (a stray continuation byte, an overlong form, a surrogate, beyond U+10FFFF, cut short).
size_t Utf8SequenceLength(std::string_view text, size_t i);
bool IsValidUtf8(std::string_view text);
// The character at text[i] and, in *length, how many bytes it takes (a byte that starts no valid
// sequence is U+FFFD, one byte long).
char32_t Utf8CharAt(std::string_view text, size_t i, size_t* length);
// text between double quotes, each byte that would break a one-line message escaped (\n, \t, \u0000,
// \x80, \", \\); valid UTF-8 beyond ASCII is kept as it is.
std::string Quoted(std::string_view text);
// text as it stands but for what would break the line: control characters and bytes that are not
// UTF-8 escaped as in Quoted, quotes and backslashes kept.
std::string EscapedForLine(std::string_view text);

} // namespace Platform
