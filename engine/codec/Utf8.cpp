/*
 * Converts text between UTF-8, UTF-16 and code points, replacing what is malformed with U+FFFD.
 * utf8At decodes and checks one character, and the forward conversions step through the text by
 * the length it returns; utf8Append is the encoding counterpart. utf8ReplaceIllFormed has its own
 * scanner because it replaces a whole broken sequence at once instead of byte by byte.
 */
#include "engine/codec/Utf8.h"

#include <cstdint>

namespace engine {

// The position must lie inside the text, as the first byte is read before any length check. A
// failure returns U+FFFD with length 1, while a genuine U+FFFD has length 3, which is how callers
// tell them apart.
Utf8Char utf8At(std::string_view text, size_t at) {
    const Utf8Char invalid{kReplacementCharacter, 1};
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[at + k]); };
    const uint8_t lead = byte(0);
    // The high bits of the lead byte give the length. A continuation byte or a lead of 0xF8 and
    // above gives 0.
    const size_t length = lead < 0x80           ? 1
                          : (lead >> 5) == 0x6  ? 2
                          : (lead >> 4) == 0xE  ? 3
                          : (lead >> 3) == 0x1E ? 4
                                                : 0;
    if (length == 0 || at + length > text.size()) return invalid;
    if (length == 1) return {lead, 1};
    // Keeps the payload bits of the lead. For E2 82 AC the mask is 0x0F, leaving 2; the loop then
    // makes 0x82 and finally 0x20AC.
    char32_t cp = lead & (0xFF >> (length + 1));
    for (size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return invalid;
        cp = (cp << 6) | (byte(k) & 0x3F);
    }
    static constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms (C0 80 decodes to 0, below the 0x80 minimum for two bytes), values
    // past the Unicode range, and surrogates.
    if (cp < kShortest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return invalid;
    return {cp, length};
}

std::u32string utf8Decode(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const Utf8Char c = utf8At(text, i);
        out.push_back(c.codePoint);
        // At least 1 even for a bad byte, so the loop always moves on.
        i += c.length;
    }
    return out;
}

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const Utf8Char c = utf8At(text, i);
        if (c.codePoint >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600: the top ten bits give D83D and the low ten DE00.
            out.push_back(static_cast<char16_t>(0xD800 + ((c.codePoint - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c.codePoint - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c.codePoint));
        }
        i += c.length;
    }
    return out;
}

// Marks every bad byte separately: E2 82 followed by 'A' gives two U+FFFD and then 'A'.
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

void utf8Append(std::string& out, char32_t cp) {
    // Keeps the output well-formed for any input; utf16ToUtf8 relies on this for unpaired
    // surrogates.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacementCharacter;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string utf16ToUtf8(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    const size_t n = units.size();
    for (size_t i = 0; i < n; ++i) {
        char32_t c = units[i];
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        // Joins a high surrogate with the low one after it, and ++i consumes that second unit:
        // D83D DE00 becomes U+1F600. A lone surrogate falls through unchanged and utf8Append
        // replaces it.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        utf8Append(out, c);
    }
    return out;
}

std::string utf8ReplaceIllFormed(std::string_view bytes) {
    static constexpr const char* kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        // Lead byte: sequence length and the allowed range of the second byte.
        size_t len = 0;
        // The narrowed ranges rule out bad values at the second byte: overlong forms after E0 and
        // F0, surrogates after ED, and values above U+10FFFF after F4.
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) len = 2;
        else if (c == 0xE0) len = 3, lo = 0xA0;
        else if (c >= 0xE1 && c <= 0xEC) len = 3;
        else if (c == 0xED) len = 3, hi = 0x9F;
        else if (c >= 0xEE && c <= 0xEF) len = 3;
        else if (c == 0xF0) len = 4, lo = 0x90;
        else if (c >= 0xF1 && c <= 0xF3) len = 4;
        else if (c == 0xF4) len = 4, hi = 0x8F;
        // Counts the bytes that form a valid start of a sequence; 0 means the byte cannot be a
        // lead at all.
        size_t good = len ? 1 : 0;
        while (good > 0 && good < len && i + good < n) {
            const unsigned char t = p[i + good];
            if (good == 1 ? (t < lo || t > hi) : (t < 0x80 || t > 0xBF)) break;
            ++good;
        }
        if (len && good == len) out.append(bytes.substr(i, len));
        else out += kReplacement;
        // Skips the valid start as one unit, so F0 9F 98 followed by 'A' gives a single U+FFFD and
        // resumes at 'A'. The fallback of 1 steps over a byte that cannot lead.
        i += good ? good : 1;
    }
    return out;
}

}  // namespace engine
