// UTF-8 decoding shared by the text layout and the socket's log form. Only
// shortest-form sequences of scalar values count as valid; every byte that
// does not start one reads as U+FFFD and decoding goes on at the next byte,
// so no input is lost silently and none can smuggle an overlong character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The code point starting at text[at] and its length in bytes (1 and U+FFFD for an invalid byte).
struct Utf8Char {
    char32_t codePoint;
    size_t length;
};
Utf8Char utf8At(std::string_view text, size_t at);

std::u32string utf8Decode(std::string_view text);
// Valid UTF-8 kept as it is, each invalid byte replaced by U+FFFD's encoding.
std::string utf8Sanitize(std::string_view bytes);
// Appends the UTF-8 form of a code point; a surrogate or a value past
// U+10FFFF, which have none, append U+FFFD.
void utf8Append(std::string& out, char32_t codePoint);
// UTF-16 code units as UTF-8: a surrogate pair is its character, half of one
// is U+FFFD, and every unit counts (a NUL included).
std::string utf16ToUtf8(std::u16string_view units);
// UTF-8 as UTF-16 code units, each invalid byte one U+FFFD (as utf8Decode).
std::u16string utf8ToUtf16(std::string_view text);
// The text as the CLI runtime's decoder reads bytes: valid UTF-8 kept, each
// maximal part of an ill-formed sequence replaced by one U+FFFD.
std::string utf8ReplaceIllFormed(std::string_view bytes);

}  // namespace engine
