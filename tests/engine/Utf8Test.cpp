/*
 * Runs tables of valid and malformed text through the conversions between UTF-8, UTF-16 and code
 * points. The shared rule is that bad input never fails: it turns into U+FFFD, one for each bad
 * byte in UTF-8 and one for each unpaired half in UTF-16.
 */
#include "engine/codec/Utf8.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8Test, ValidTextDecodesAndEveryBadByteReadsAsOneReplacement) {
    const std::string R = "\xEF\xBF\xBD";  // U+FFFD
    struct Row {
        const char* what;
        std::string bytes;
        std::u32string decoded;
        std::string sanitized;
    };
    // Malformed sequences count byte by byte: the cut pair E4 B8 gives two replacements, not one.
    // F4 90 80 80 is well formed in its pattern but would mean 0x110000, so all four bytes are
    // replaced. Some literals are split because a hex escape would otherwise swallow the letter
    // after it.
    const Row rows[] = {
        {"ascii, two, three and four bytes", "a\xC3\xA9\xE9\x9B\xAA\xF0\x9F\x98\x80", U"a\u00E9\u96EA\U0001F600",
         "a\xC3\xA9\xE9\x9B\xAA\xF0\x9F\x98\x80"},
        {"the replacement character itself", R, U"\uFFFD", R},
        {"a lone continuation byte",
         "a\x80"
         "b",
         U"a\uFFFD"
         "b",
         "a" + R + "b"},
        {"a cut sequence at the end", "a\xE4\xB8", U"a\uFFFD\uFFFD", "a" + R + R},
        {"a cut sequence before ascii",
         "\xE4\xB8"
         "a",
         U"\uFFFD\uFFFD"
         "a",
         R + R + "a"},
        {"an overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD", R + R},
        {"an overlong three-byte slash", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD", R + R + R},
        {"an overlong NUL", std::string("\xC0\x80", 2), U"\uFFFD\uFFFD", R + R},
        {"a surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD", R + R + R},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", R + R + R + R},
        {"a byte that never leads", "\xFF", U"\uFFFD", R},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(engine::utf8Decode(row.bytes), row.decoded) << row.what;
        EXPECT_EQ(engine::utf8Sanitize(row.bytes), row.sanitized) << row.what;
    }
}

// UTF-16 units (a managed string's) and code points to UTF-8.
TEST(Utf8Test, Utf16UnitsAndCodePointsEncodeWithHalfPairsAsOneReplacement) {
    const std::string R = "\xEF\xBF\xBD";
    const struct {
        const char* what;
        std::u16string units;
        std::string utf8;
    } rows[] = {
        {"ascii, two and three bytes", u"a\u00E9\u96EA", "a\xC3\xA9\xE9\x9B\xAA"},
        {"a pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {"a NUL inside", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
        {"a high half at the end", u"a\xD83D", "a" + R},
        {"a low half first",
         u"\xDE00"
         "a",
         R + "a"},
        {"two high halves, then a pair", u"\xD83D\xD83D\xDE00", R + "\xF0\x9F\x98\x80"},
    };
    for (const auto& row : rows) EXPECT_EQ(engine::utf16ToUtf8(row.units), row.utf8) << row.what;
    // And the other way, as utf8Decode reads bytes.
    EXPECT_EQ(engine::utf8ToUtf16("a\xC3\xA9\xF0\x9F\x98\x80"), u"a\u00E9\xD83D\xDE00");
    // Two bad bytes and then three give five replacements.
    EXPECT_EQ(engine::utf8ToUtf16("\xC0\xAF\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");
    std::string out;
    // The first four are the edges of the one, two, three and four byte forms; the last two are no
    // valid code points.
    for (char32_t cp : {U'\x7F', U'\x80', U'\xFFFF', U'\x10FFFF', char32_t(0xD800), char32_t(0x110000)})
        engine::utf8Append(out, cp);
    EXPECT_EQ(out, "\x7F\xC2\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF" + R + R);
}

}  // namespace
