/*
 * Rebuilds a text's quads when its inputs differ from those of the last build. checkChanges
 * compares the current text, size, canvas scale and font generation with the built_ copies and
 * marks the vertices dirty; OnPopulateMesh lays the text out and renews those copies. The font
 * generation is included because quads hold atlas coordinates, which go stale when the atlas
 * restarts.
 */
#include "engine/ui/Text.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIFields.h"

namespace engine {

Text::Text() { color_ = {50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1}; }

TextSettings Text::settings() const {
    TextSettings s;
    s.fontSize = fontSize;
    s.color = color_;
    s.alignment = alignment;
    s.richText = supportRichText;
    s.wrap = wrap;
    s.lineSpacing = lineSpacing;
    const Canvas* c = canvas();
    // Without a canvas one local unit counts as one pixel.
    s.scale = c ? c->scaleFactor() : 1.0f;
    return s;
}

void Text::checkChanges() {
    const auto font = Font::defaultFont();
    const Canvas* c = canvas();
    const float scale = c ? c->scaleFactor() : 1.0f;
    if (text != built_ || fontSize != builtSize_ || scale != builtScale_ ||
        (font && font->generation() != builtGeneration_))
        SetVerticesDirty();
}

void Text::OnPopulateMesh(VertexHelper& vh) {
    vh.Clear();
    // One generator and its working buffers serve all texts, so meshes must be built one at a
    // time.
    static TextGenerator generator;
    const auto font = Font::defaultFont();
    const TextSettings s = settings();
    const uint64_t before = font ? font->generation() : 0;
    TextLayoutResult r = generator.Populate(font.get(), text, s, GetPixelAdjustedRect(), vh);
    // Rasterising may have restarted a full atlas; the quads must point into the new one.
    if (font && font->generation() != before) {
        // The first pass may have written quads for the old atlas, so all of them are dropped and
        // the layout is run once more.
        vh.Clear();
        r = generator.Populate(font.get(), text, s, GetPixelAdjustedRect(), vh);
    }
    glyphs_ = r.glyphs;
    preferred_ = r.preferredSize;
    built_ = text;
    builtSize_ = fontSize;
    builtScale_ = s.scale;
    // Read after the possible second pass; the earlier number would make checkChanges ask for a
    // rebuild again.
    builtGeneration_ = font ? font->generation() : 0;
}

TexturePtr Text::ownTexture() const {
    const auto font = Font::defaultFont();
    return font ? font->atlas() : nullptr;
}

// Both preferred sizes come from the last mesh build, so a new text shows in them only after the
// next one.
float Text::preferredWidth() const { return preferred_.x; }
float Text::preferredHeight() const { return preferred_.y; }

void Text::bindMembers(ClassBinder<Text>& b) {
    b.field("text", &Text::text).doc("The text shown.").bind();
    b.field("fontSize", &Text::fontSize).doc("Font size in layout units.").bind();
    b.field("alignment", &Text::alignment).doc("Where the text sits in its rectangle.").bind();
    b.field("supportRichText", &Text::supportRichText).doc("Whether markup tags in the text are read.").bind();
    b.field("wrap", &Text::wrap).doc("Whether long lines wrap.").bind();
    b.field("lineSpacing", &Text::lineSpacing).doc("Line height as a multiple of the font's.").bind();
}

NH_REGISTER_CLASS(Text, "Engine.UI.Text", MaskableGraphic);

}  // namespace engine
