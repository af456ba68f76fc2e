#include "engine/codec/CaseMapping.h"

#include <locale.h>
#include <wctype.h>

#include <cstdint>

#include "engine/codec/Utf8.h"

namespace engine {

namespace {

// The C.UTF-8 locale carries Unicode's simple case mappings whatever the
// process locale is; none where the C library lacks it (ASCII only then).
locale_t unicodeLocale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    return locale;
}

// Decodes one well-formed sequence at s[i]; 0 bytes read when it is not one.
size_t decode(std::string_view s, size_t i, char32_t& cp) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char c = b(0);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) return 0;
    cp = len == 1 ? c : c & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
        if ((b(k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(k) & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

}  // namespace

std::string toLowerInvariant(std::string_view utf8) {
    std::string out;
    toLowerInvariant(utf8, out);
    return out;
}

void toLowerInvariant(std::string_view utf8, std::string& out) {
    out.clear();
    out.reserve(utf8.size());
    const locale_t locale = unicodeLocale();
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {  // the common case, and the whole of it without the locale
            out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c));
            ++i;
            continue;
        }
        char32_t cp = 0;
        const size_t len = decode(utf8, i, cp);
        if (len == 0) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        if (locale != locale_t(0)) cp = static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), locale));
        utf8Append(out, cp);
        i += len;
    }
}

}  // namespace engine
