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
        const Utf8Char at = utf8At(utf8, i);
        if (at.codePoint == kReplacementCharacter && at.length == 1) {  // not UTF-8: the byte stays as it is
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        char32_t cp = at.codePoint;
        if (locale != locale_t(0)) cp = static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), locale));
        utf8Append(out, cp);
        i += at.length;
    }
}

}  // namespace engine
