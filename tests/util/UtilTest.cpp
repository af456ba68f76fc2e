#include <gtest/gtest.h>

#include <set>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "util/Util.h"
#include "tests/support/EngineFixture.h"

using engine::Variant;
using GameWork::Util;

namespace {

class UtilTest : public testsupport::EngineTest {};

TEST_F(UtilTest, ConversionsRoundHalvesToEven) {
    struct {
        Variant in;
        int32_t asInt;
        float asFloat;
    } cases[] = {
        {Variant{}, 0, 0.0f},
        {Variant{0.125}, 0, 0.12f},
        {Variant{0.375}, 0, 0.38f},
        {Variant{2.346}, 2, 2.35f},
        {Variant{2.5}, 2, 2.5f},
        {Variant{3.5}, 4, 3.5f},
        {Variant{-2.5}, -2, -2.5f},
        {Variant{int64_t{42}}, 42, 42.0f},
        {Variant{true}, 1, 1.0f},
        {Variant{std::string("-17")}, -17, -17.0f},
        {Variant{std::string(" 8 ")}, 8, 8.0f},  // blanks and a '+' as the standard parsers take them
        {Variant{std::string("\t+12\n")}, 12, 12.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Util::Int(c.in), c.asInt);
        EXPECT_FLOAT_EQ(Util::Float(c.in), c.asFloat);
    }
    EXPECT_EQ(Util::Long(Variant{int64_t{1} << 40}), int64_t{1} << 40);
}

TEST_F(UtilTest, UnconvertibleValuesGiveZeroWithAnError) {
    EXPECT_EQ(Util::Int(Variant{std::string("1.5")}), 0);
    EXPECT_EQ(Util::Int(Variant{int64_t{1} << 40}), 0);
    EXPECT_EQ(Util::Int(Variant{1e300}), 0);
    EXPECT_EQ(Util::Float(Variant{std::string("abc")}), 0.0f);
    EXPECT_EQ(errorLines().size(), 4u);
    EXPECT_FLOAT_EQ(Util::Float(Variant{std::string(" +1.5 ")}), 1.5f);
    for (const char* bad : {"+-1", "++1", "+", "  "}) {
        EXPECT_EQ(Util::Int(Variant{std::string(bad)}), 0) << bad;
        EXPECT_EQ(Util::Float(Variant{std::string(bad)}), 0.0f) << bad;
    }
    EXPECT_EQ(errorLines().size(), 12u);
}

TEST_F(UtilTest, RandomRangesAndSeeding) {
    Util::SetRandomSeed(7);
    std::set<int> ints;
    bool floatsInRange = true;
    // The integer range excludes its upper end, the float check admits both ends. With 2000 draws
    // from two values, missing one of them is practically impossible.
    for (int i = 0; i < 2000; ++i) {
        ints.insert(Util::Random(1, 3));
        const float f = Util::Random(0.5f, 0.75f);
        floatsInRange = floatsInRange && f >= 0.5f && f <= 0.75f;
    }
    EXPECT_EQ(ints, (std::set<int>{1, 2}));
    EXPECT_TRUE(floatsInRange);
    // An empty range gives its lower bound.
    EXPECT_EQ(Util::Random(5, 5), 5);

    Util::SetRandomSeed(99);
    const int a = Util::Random(0, 1000000);
    Util::SetRandomSeed(99);
    EXPECT_EQ(Util::Random(0, 1000000), a);
}

TEST_F(UtilTest, NamesAndLookups) {
    // Uid is the text after the last underscore: the whole name when there is none, and empty when
    // the underscore ends it.
    EXPECT_EQ(Util::Uid("build_12_345"), "345");
    EXPECT_EQ(Util::Uid("plain"), "plain");
    EXPECT_EQ(Util::Uid("ends_"), "");

    engine::GameObject* root = engine::GameObject::Create("Root");
    engine::GameObject* a = engine::GameObject::Create("A");
    engine::GameObject* b = engine::GameObject::Create("B");
    engine::GameObject* c = engine::GameObject::Create("C");
    // The tree is Root with children A and B, and C below A. Paths such as "A/C" start below the
    // object passed in, not at it.
    a->transform()->SetParent(root->transform());
    b->transform()->SetParent(root->transform());
    c->transform()->SetParent(a->transform());
    EXPECT_EQ(Util::Child(root, "A/C"), c);
    EXPECT_EQ(Util::Child(root->transform(), "B"), b);
    EXPECT_EQ(Util::Child(root, "Z"), nullptr);
    EXPECT_EQ(Util::Peer(a, "B"), b);
    // Peer searches the children of the parent, so an object can find itself.
    EXPECT_EQ(Util::Peer(c->transform(), "C"), c);
    EXPECT_EQ(Util::TsFind(root->transform(), "A/C"), c->transform());
    EXPECT_EQ(Util::Child(static_cast<engine::GameObject*>(nullptr), "A"), nullptr);

    auto* text = b->AddComponent<engine::Text>();
    EXPECT_TRUE(Util::IsType(text, "Text"));
    EXPECT_FALSE(Util::IsType(text, "Engine.UI.Text"));
    EXPECT_FALSE(Util::IsType(nullptr, "Text"));
    EXPECT_TRUE(Util::IsType(text->gameObject(), "GameObject")) << "a class the registry does not list";
    EXPECT_TRUE(Util::IsType(text->transform(), "Transform"));

    // Handles notice that their object is gone; the raw pointers a and b must not be used once the
    // frame has ended.
    const engine::Handle<engine::GameObject> ha(a), hb(b);
    Util::ClearChild(root);
    Util::ClearChild(nullptr);
    EXPECT_FALSE(Util::IsNull(a)) << "destroyed at the end of the frame";
    frames(1);
    EXPECT_FALSE(ha);
    EXPECT_FALSE(hb);
    EXPECT_FALSE(Util::IsNull(root));
    EXPECT_TRUE(Util::IsNull(nullptr));
    // c is reused for a new object, because the old C went away together with its parent A.
    engine().destroyImmediate(c = engine::GameObject::Create("D"));
    EXPECT_TRUE(Util::IsNull(c)) << "memory is kept until the frame ends";
}

TEST_F(UtilTest, Base64RoundTripAndMalformedInput) {
    const std::string texts[] = {"", "f", "fo", "foo", "foob", "热更资源版本"};
    for (const std::string& t : texts) EXPECT_EQ(Util::Base64Decode(Util::Base64Encode(t)), t);
    EXPECT_EQ(Util::Base64Encode("foob"), "Zm9vYg==");
    for (const char* bad : {"Zm9vYg=", "Zm9v!g==", "Zm=vYg==", "Zm9vYg==Zm9v"}) {
        EXPECT_EQ(Util::Base64Decode(bad), "") << bad;
    }
    EXPECT_EQ(log_.count(engine::LogLevel::Error, "数据解析错误"), 4u);
    expectError("数据解析错误");
}

TEST_F(UtilTest, Base64DecodeTakesWrappedTextAndGivesWellFormedUtf8) {
    // White space between groups, as wrapped Base64 carries it.
    EXPECT_EQ(Util::Base64Decode(" Zm9v\r\nYmFy\n\tYg= =\n"), "foobarb");
    // Bytes that are not UTF-8 become U+FFFD, one per maximal ill-formed part.
    const std::string fffd = "\xEF\xBF\xBD";
    const struct {
        std::string bytes, text;
    } cases[] = {
        {"a\xFF"
         "b",
         "a" + fffd + "b"},
        {"\xE7\x83", fffd},                                      // a cut-off sequence
        {"\xE7\x83\xAD\xC0\xAF", "\xE7\x83\xAD" + fffd + fffd},  // an over-long form
        {"\xED\xA0\x80", fffd + fffd + fffd},                    // a surrogate
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(Util::Base64Decode(Util::Base64Encode(c.bytes)), c.text);
}

}  // namespace
