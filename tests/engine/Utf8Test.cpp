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

}  // namespace
