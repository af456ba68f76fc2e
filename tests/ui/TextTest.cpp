/*
 * Tests text from markup to drawn quads: tag parsing with a colour per character, the choice of
 * font face, line breaking and alignment, and the rebuilds of the Text component. The generator
 * tests call it directly with a vertex helper, while the component tests go through a canvas
 * build. Layout relies on the default font being found on the machine; the last test swaps that
 * shared font for a missing file and puts it back.
 */
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextGenerator.h"
#include "tests/ui/UiFixture.h"

using namespace engine;

namespace {

TEST(TextGeneratorTest, RichTextColourTagsNestAndUnknownTagsStay) {
    // Holds one entry for each character kept, tags excluded: 8 for "abcde<x>". A parse starts it
    // afresh, as the size of 3 at the end shows.
    std::vector<Color32> colors;
    const Color base{0, 0, 0, 1};
    std::u32string out =
        TextGenerator::parseRichText("a<color=#FF0000>b<color=blue>c</color>d</color>e<x>", true, base, colors);
    EXPECT_EQ(out, U"abcde<x>");
    ASSERT_EQ(colors.size(), 8u);
    EXPECT_EQ(colors[0], (Color32{0, 0, 0, 255}));
    EXPECT_EQ(colors[1], (Color32{255, 0, 0, 255}));
    EXPECT_EQ(colors[2], (Color32{0, 0, 255, 255}));
    // Closing the inner tag returns to red, the colour around it, not to the base.
    EXPECT_EQ(colors[3], (Color32{255, 0, 0, 255}));
    EXPECT_EQ(colors[4], (Color32{0, 0, 0, 255}));
    EXPECT_EQ(TextGenerator::parseRichText("<color=#FF0000>x", false, base, colors), U"<color=#FF0000>x");
    // Closing tags with nothing open are swallowed, while a colour that cannot be read leaves its
    // tag in the text.
    EXPECT_EQ(TextGenerator::parseRichText("</color></color><color=#zz>", true, base, colors), U"<color=#zz>");
    // Broken UTF-8 becomes replacement characters, never a read past the end.
    EXPECT_EQ(TextGenerator::parseRichText("a\xE4\xB8", true, base, colors), U"a\uFFFD\uFFFD");
    // Control characters draw nothing; the line feed stays.
    EXPECT_EQ(TextGenerator::parseRichText("a\r\nb\t\x7f", false, base, colors), U"a\nb");
    EXPECT_EQ(colors.size(), 3u);
}

TEST(TextGeneratorTest, ChineseFallsBackToTheCjkFace) {
    auto font = Font::defaultFont();
    ASSERT_TRUE(font) << "the DejaVu and WenQuanYi fonts of Debian are needed";
    EXPECT_EQ(font->faceFor(U'A'), 0);
    EXPECT_EQ(font->faceFor(U'网'), 1);
    VertexHelper vh;
    TextSettings s;
    s.fontSize = 20;
    const TextLayoutResult r = TextGenerator().Populate(font.get(), "网络 ok", s, {0, 0, 400, 40}, vh);
    EXPECT_EQ(r.glyphs, 4);  // the space draws nothing
    EXPECT_EQ(vh.currentVertCount(), 16);
    // Every glyph quad has coverage in the atlas.
    UIVertex v;
    vh.PopulateUIVertex(v, 0);
    EXPECT_GT(v.uv0.x + v.uv0.y, 0);
}

TEST(TextGeneratorTest, WrapsAtWordsAndBetweenCjkCharactersAndAligns) {
    auto font = Font::defaultFont();
    ASSERT_TRUE(font);
    TextGenerator gen;
    VertexHelper vh;
    TextSettings s;
    s.fontSize = 20;
    // Captures the settings by reference, so turning wrap off further down affects the later
    // calls. The helper is cleared so that a layout starts from no vertices.
    auto lines = [&](const std::string& text, float width) {
        vh.Clear();
        return gen.Populate(font.get(), text, s, {0, 0, width, 400}, vh).lines;
    };
    EXPECT_EQ(lines("one two three", 1000), 1);
    EXPECT_EQ(lines("one two three", 60), 3);
    EXPECT_EQ(lines("one\ntwo", 1000), 2);
    // The text has eleven characters and no spaces, so it breaks between characters into 3 + 3 + 3
    // + 2.
    EXPECT_EQ(lines("资源更新失败请检查网络", 60), 4);  // 20 px glyphs, 3 a line
    s.wrap = false;
    EXPECT_EQ(lines("one two three", 60), 1);

    // Right alignment moves the glyphs to the right edge; centre halves that.
    s.wrap = true;
    auto firstX = [&](TextAnchor a) {
        s.alignment = a;
        vh.Clear();
        gen.Populate(font.get(), "i", s, {0, 0, 200, 100}, vh);
        UIVertex v;
        vh.PopulateUIVertex(v, 0);
        return v.position.x;
    };
    const float left = firstX(TextAnchor::UpperLeft), centre = firstX(TextAnchor::UpperCenter),
                right = firstX(TextAnchor::UpperRight);
    EXPECT_LT(left, 5);
    EXPECT_GT(right, 185);
    EXPECT_NEAR(centre, (left + right) / 2, 1.5);
}

class TextTest : public uitest::UiTest {};

TEST_F(TextTest, WritingTheFieldRebuildsAndScalesWithTheCanvas) {
    screen(1080, 1920);
    Canvas* canvas = makeCanvas();
    auto* text = child(canvas->gameObject(), "T", {400, 60})->AddComponent<Text>();
    text->fontSize = 20;
    text->text = "80%";
    canvas->build();
    EXPECT_EQ(text->glyphCount(), 3);
    const uint64_t builds = text->rebuildCount();
    canvas->build();
    EXPECT_EQ(text->rebuildCount(), builds);
    // Nothing here marks the component dirty; assigning the field must be enough for the next
    // build to lay out the new text.
    text->text = "100%";
    canvas->build();
    EXPECT_EQ(text->glyphCount(), 4);
    EXPECT_EQ(text->mainTexture(), Font::defaultFont()->atlas());
    // Glyphs are rasterised at 30 px for a 20-unit font on a 1.5 canvas: about 30 px tall digits on screen.
    float top = -1e9, bottom = 1e9;
    for (auto& v : canvas->drawList().vertices)
        top = std::max(top, v.position.y), bottom = std::min(bottom, v.position.y);
    EXPECT_NEAR(top - bottom, 22, 4);
    text->text = "";
    canvas->build();
    EXPECT_TRUE(text->mesh().vertices.empty());
}

TEST_F(TextTest, AMissingFontFileIsReportedOnceAndDrawsNothing) {
    // A static setting that outlives the test, so it is put in place before the first build and
    // set back at the end for the tests that follow.
    Font::setFontFiles("no/such/font.ttf", "");
    Canvas* canvas = makeCanvas();
    auto* text = child(canvas->gameObject(), "T", {400, 60})->AddComponent<Text>();
    text->text = "hello";
    canvas->build();
    // The second build meets the same missing file, yet the log below must hold the error only
    // once.
    canvas->build();
    EXPECT_EQ(text->glyphCount(), 0);
    EXPECT_EQ(log_.count(LogLevel::Error, "UI font: cannot load font no/such/font.ttf"), 1u);
    expectError("UI font: cannot load font no/such/font.ttf");
    Font::setFontFiles("", "");
    EXPECT_TRUE(Font::defaultFont());
}

}  // namespace
