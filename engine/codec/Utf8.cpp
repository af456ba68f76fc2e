#include "engine/codec/Utf8.h"

#include <cstdint>

namespace engine {

Utf8Char utf8At(std::string_view text, size_t at) {
    const Utf8Char invalid{kReplacementCharacter, 1};
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[at + k]); };
    const uint8_t lead = byte(0);
    const size_t length = lead < 0x80           ? 1
                          : (lead >> 5) == 0x6  ? 2
                          : (lead >> 4) == 0xE  ? 3
                          : (lead >> 3) == 0x1E ? 4
                                                : 0;
    if (length == 0 || at + length > text.size()) return invalid;
    if (length == 1) return {lead, 1};
    char32_t cp = lead & (0xFF >> (length + 1));
    for (size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return invalid;
        cp = (cp << 6) | (byte(k) & 0x3F);
    }
    static constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kShortest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return invalid;
    return {cp, length};
}

std::u32string utf8Decode(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const Utf8Char c = utf8At(text, i);
        out.push_back(c.codePoint);
        i += c.length;
    }
    return out;
}

std::string utf8Sanitize(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const Utf8Char c = utf8At(bytes, i);
        // A decoded U+FFFD from valid bytes is copied as it is, like any other character.
        if (c.codePoint == kReplacementCharacter && c.length == 1) out += "\xEF\xBF\xBD";
        else out.append(bytes.substr(i, c.length));
        i += c.length;
    }
    return out;
}

}  // namespace engine
