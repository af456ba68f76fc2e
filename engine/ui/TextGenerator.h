// Lays a UTF-8 string out in a rectangle: rich-text colour tags, font
// fallback per character, HarfBuzz shaping per run, word wrap (CJK text
// breaks between any two characters), nine alignments, and quads on the
// font's glyph atlas. Positions come out in the rectangle's local units;
// glyphs are rasterised at (font size x scale) pixels so they stay sharp
// on a scaled canvas.
#pragma once

#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/ui/Font.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct TextSettings {
    int fontSize = 14;
    Color color = Color::black();
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;
    bool wrap = true;  // horizontal overflow: wrap at the rectangle's width
    float lineSpacing = 1;
    float scale = 1;  // screen pixels per local unit
};

struct TextLayoutResult {
    int glyphs = 0;  // quads emitted
    int lines = 0;
    Vector2 preferredSize;  // unwrapped width, height of the wrapped lines (local units)
};

class TextGenerator {
public:
    // Appends the quads of text to vh. Text without a usable font draws nothing.
    TextLayoutResult Populate(Font* font, const std::string& utf8, const TextSettings& s, Rect rect, VertexHelper& vh);

    // Strips rich-text tags; the colour of each code point lands in colors.
    static std::u32string parseRichText(const std::string& utf8, bool rich, Color base, std::vector<Color32>& colors);

private:
    std::u32string chars_;
    std::vector<Color32> colors_;
    std::vector<Font::ShapedGlyph> shaped_;
    std::vector<float> charAdvance_;
};

}  // namespace engine
