/*
 * Turns a string into glyph quads in stages: parse tags, shape runs, break lines, then place
 * glyphs. The code point index ties the stages together, since colours, advances, glyph clusters
 * and line ranges all refer to it; code points may therefore be dropped only while parsing. Line
 * breaking and pen positions work in pixels, while the rectangle, the quads and the preferred size
 * are in local units. The working buffers are members that each Populate call refills.
 */
#include "engine/ui/TextGenerator.h"

#include <algorithm>
#include <cmath>

#include "engine/codec/Utf8.h"
#include "engine/ui/UIFields.h"

namespace engine {

namespace {

std::optional<Color> namedColor(const std::string& name) {
    static const std::pair<const char*, Color> names[] = {
        {"red", {1, 0, 0, 1}},        {"green", {0, 0.5f, 0, 1}},      {"blue", {0, 0, 1, 1}},
        {"white", {1, 1, 1, 1}},      {"black", {0, 0, 0, 1}},         {"yellow", {1, 1, 0, 1}},
        {"orange", {1, 0.65f, 0, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
        {"cyan", {0, 1, 1, 1}},       {"magenta", {1, 0, 1, 1}},       {"lime", {0, 1, 0, 1}},
    };
    // Names match exactly, including case; anything else is tried as a hex colour.
    for (auto& [n, c] : names)
        if (name == n) return c;
    return ui::parseHexColor(name);
}

// Marks the characters breakLines may break beside without a space. Hangul syllables are included,
// so Korean can break inside a word.
bool isCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

}  // namespace

// The output and colors grow together, one colour per code point kept. For
// "a<color=red>b</color>c" the result is "abc" with the base colour, red and the base colour. A
// tag that is not recognised stays in the text as written.
std::u32string TextGenerator::parseRichText(const std::string& utf8, bool rich, Color base,
                                            std::vector<Color32>& colors) {
    const std::u32string in = utf8Decode(utf8);
    std::u32string out;
    colors.clear();
    std::vector<Color> stack{base};
    for (size_t i = 0; i < in.size(); ++i) {
        // Control characters draw nothing: the CR of a CR LF ending, a stray tab.
        if ((in[i] < 0x20 && in[i] != U'\n') || in[i] == 0x7f) continue;
        if (rich && in[i] == U'<') {
            const size_t close = in.find(U'>', i);
            if (close != std::u32string::npos) {
                std::string tag;
                // Non-ASCII becomes '?' because a plain narrowing cast could turn such a character
                // into a letter of a valid tag.
                for (size_t k = i + 1; k < close; ++k) tag.push_back(in[k] < 0x80 ? static_cast<char>(in[k]) : '?');
                bool taken = false;
                if (tag.rfind("color=", 0) == 0) {
                    std::string value = tag.substr(6);
                    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\''))
                        value = value.substr(1, value.size() - 2);
                    if (auto c = namedColor(value)) {
                        // The tag's alpha multiplies the text's own.
                        stack.push_back({c->r, c->g, c->b, c->a * base.a});
                        taken = true;
                    }
                } else if (tag == "/color") {
                    // The base colour at the bottom is never popped, so stack.back() stays valid;
                    // a surplus closing tag is simply removed.
                    if (stack.size() > 1) stack.pop_back();
                    taken = true;
                } else if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i") {
                    taken = true;  // one face: bold and italic are accepted and drawn plain
                }
                if (taken) {
                    // The loop's own increment then steps past the '>'.
                    i = close;
                    continue;
                }
            }
        }
        out.push_back(in[i]);
        colors.push_back(stack.back().toColor32());
    }
    return out;
}

namespace {

// Shapes runs of one face within each paragraph; advance per code point (a
// cluster's glyphs count on its first code point).
void shapeRuns(Font& font, const std::u32string& chars, int px, std::vector<Font::ShapedGlyph>& shaped,
               std::vector<float>& charAdvance) {
    const size_t n = chars.size();
    shaped.clear();
    for (size_t start = 0; start < n;) {
        if (chars[start] == U'\n') {
            ++start;
            continue;
        }
        size_t end = start;
        // The first character always matches its own face, so each run takes at least one and the
        // loop advances. A space joins the current run whatever its face, which avoids splitting a
        // phrase at each space.
        const int face = font.faceFor(chars[start]);
        while (end < n && chars[end] != U'\n' && (font.faceFor(chars[end]) == face || chars[end] == U' ')) ++end;
        // The run's start goes along because clusters are used below and in Populate as indices
        // into the whole text, not into the run.
        font.shape(face, chars.data() + start, end - start, static_cast<uint32_t>(start), px, shaped);
        start = end;
    }
    charAdvance.assign(n, 0);
    // A cluster of two code points 10 pixels wide is stored as 10 and 0, so sums over whole
    // clusters stay right.
    for (const auto& g : shaped) charAdvance[std::min<size_t>(g.cluster, n - 1)] += g.advance;
}

// Lines and widths run in parallel, one entry per line, in pixels.
struct LineBreaks {
    std::vector<std::pair<size_t, size_t>> lines;  // [begin, end) in code points
    std::vector<float> widths;
    float unwrapped = 0;
};

LineBreaks breakLines(const std::u32string& chars, const std::vector<float>& charAdvance, bool wrap, float maxWidth) {
    const size_t n = chars.size();
    LineBreaks out;
    auto& lines = out.lines;
    auto& widths = out.widths;
    size_t lineStart = 0, lastBreak = std::string::npos;
    float width = 0, widthAtBreak = 0;
    float paragraph = 0;
    // The extra pass at i == n closes the last line. Even an empty text therefore yields one line,
    // and a text ending in a newline gets an empty one after it.
    for (size_t i = 0; i <= n; ++i) {
        if (i == n || chars[i] == U'\n') {
            lines.emplace_back(lineStart, i);
            widths.push_back(width);
            out.unwrapped = std::max(out.unwrapped, paragraph + width);
            paragraph = 0;
            lineStart = i + 1;
            width = 0;
            lastBreak = std::string::npos;
            continue;
        }
        const char32_t c = chars[i];
        // This runs before the overflow test so that a break directly in front of the current
        // character can be used at once.
        if (c != U' ' && i > lineStart && (isCjk(c) || isCjk(chars[i - 1])) && chars[i - 1] != U' ') {
            lastBreak = i;
            widthAtBreak = width;
        }
        // The small tolerance keeps rounding from wrapping a line that fits exactly. Requiring i >
        // lineStart leaves at least one character on a line, however narrow the rectangle. Spaces
        // never start a wrap; they may hang over the edge.
        if (wrap && c != U' ' && width + charAdvance[i] > maxWidth + 0.01f && i > lineStart) {
            // Without a break point the word itself is cut at i. For "aa bb" at 10 per character
            // and a limit of 45, the second b overflows at i = 4; the break after the space gives
            // [0, 3), and the next line starts at 3.
            size_t at = lastBreak != std::string::npos && lastBreak > lineStart ? lastBreak : i;
            const float w = at == i ? width : widthAtBreak;
            lines.emplace_back(lineStart, at);
            widths.push_back(w);
            paragraph += w;
            // Spaces at the break are swallowed.
            while (at < n && chars[at] == U' ') ++at;
            lineStart = at;
            width = 0;
            // Characters between the break and i move to the new line, so their advances are
            // counted again there. The skip above stops at i at the latest, as that character is
            // not a space.
            for (size_t k = at; k < i; ++k) width += charAdvance[k];
            lastBreak = std::string::npos;
        }
        if (c == U' ') {
            lastBreak = i + 1;
            widthAtBreak = width;
        }
        width += charAdvance[i];
    }
    // Trailing spaces do not count for alignment.
    for (size_t l = 0; l < lines.size(); ++l)
        for (size_t k = lines[l].second; k > lines[l].first && chars[k - 1] == U' '; --k)
            widths[l] -= charAdvance[k - 1];
    return out;
}

// Where each line's pen starts, by the horizontal alignment.
std::vector<float> lineStarts(const LineBreaks& b, int h, Rect rect, float scale) {
    std::vector<float> lineX(b.lines.size());
    for (size_t l = 0; l < b.lines.size(); ++l) {
        // Widths are in pixels, so the rectangle is scaled to match. A rectangle 100 wide at scale
        // 2 with a 120 pixel line leaves 80 free, and a centred line starts 40 in.
        const float free = rect.width * scale - b.widths[l];
        lineX[l] = rect.xMin() * scale + (h == 0 ? 0 : h == 1 ? free * 0.5f : free);
    }
    return lineX;
}

}  // namespace

TextLayoutResult TextGenerator::Populate(Font* font, const std::string& utf8, const TextSettings& s, Rect rect,
                                         VertexHelper& vh) {
    TextLayoutResult result;
    if (!font || utf8.empty() || s.fontSize <= 0) return result;
    const float scale = s.scale > 0 ? s.scale : 1.0f;
    // The size is rounded to whole pixels: 14 at scale 1.5 is rasterised at 21.
    const int px = std::clamp(static_cast<int>(std::lround(s.fontSize * scale)), 1, 512);
    chars_ = parseRichText(utf8, s.richText, s.color, colors_);
    const size_t n = chars_.size();
    shapeRuns(*font, chars_, px, shaped_, charAdvance_);
    const LineBreaks breaks = breakLines(chars_, charAdvance_, s.wrap, rect.width * scale);
    const auto& lines = breaks.lines;

    const Font::LineMetrics m = font->metrics(px);
    const float lineHeight = m.lineHeight * s.lineSpacing;
    // There is at least one line, so the unsigned subtraction cannot wrap. Three lines of height
    // 20 with ascender 15 and descender -4 make 40 + 19 = 59.
    const float blockHeight = lineHeight * (lines.size() - 1) + (m.ascender - m.descender);
    result.lines = static_cast<int>(lines.size());
    result.preferredSize = {breaks.unwrapped / scale, blockHeight / scale};

    // Relies on TextAnchor listing its values in rows of three: MiddleRight is 5, giving h = 2
    // (right) and v = 1 (middle).
    const int h = static_cast<int>(s.alignment) % 3, v = static_cast<int>(s.alignment) / 3;
    const float top = rect.yMax() * scale;
    const float height = rect.height * scale;
    // y grows upwards, so the spare height is taken off the top: none, half or all of it. A block
    // taller than the rectangle makes it negative and overhangs.
    const float blockTop = v == 0 ? top : v == 1 ? top - (height - blockHeight) * 0.5f : top - (height - blockHeight);
    const std::vector<float> lineX = lineStarts(breaks, h, rect, scale);
    // Snap the pen to whole pixels so glyph bitmaps land on the pixel grid.
    size_t currentLine = 0;  // glyphs come in text order
    // The cursor only moves forward, so finding the lines for all glyphs costs a single walk over
    // them.
    auto lineOf = [&](uint32_t cluster) {
        while (currentLine + 1 < lines.size() && lines[currentLine + 1].first <= cluster) ++currentLine;
        return currentLine;
    };
    std::vector<float> pen(lines.size());
    for (size_t l = 0; l < lines.size(); ++l) pen[l] = std::round(lineX[l]);
    const float inv = 1.0f / scale;
    for (const auto& g : shaped_) {
        const size_t l = lineOf(g.cluster);
        // Skipping before the advance keeps such a glyph from moving the pen.
        if (g.cluster < lines[l].first || g.cluster >= lines[l].second) continue;  // swallowed space
        const float baseline = std::round(blockTop - m.ascender - lineHeight * l);
        // Fetching a glyph can rasterise it and restart a full atlas, which is why
        // Text::OnPopulateMesh compares the font's generation around this call.
        const Font::GlyphImage& img = font->glyph(g.face, g.glyph, px);
        if (!img.empty) {
            // Only the drawn position is rounded; the pen keeps its fraction, so errors do not add
            // up. From 10 with advances of 7.4 the next glyphs are drawn at 17 (17.4) and 25
            // (24.8).
            const float x0 = std::round(pen[l] + g.xOffset) + img.left, y1 = baseline + g.yOffset + img.top;
            const float x1 = x0 + img.width, y0 = y1 - img.height;
            // A glyph formed from several code points takes the colour of its cluster's first one.
            const Color32 c = colors_[std::min<size_t>(g.cluster, n - 1)];
            UIVertex q[4] = {
                {{x0 * inv, y0 * inv, 0}, c, {img.uv.xMin(), img.uv.yMin()}},
                {{x0 * inv, y1 * inv, 0}, c, {img.uv.xMin(), img.uv.yMax()}},
                {{x1 * inv, y1 * inv, 0}, c, {img.uv.xMax(), img.uv.yMax()}},
                {{x1 * inv, y0 * inv, 0}, c, {img.uv.xMax(), img.uv.yMin()}},
            };
            vh.AddUIVertexQuad(q);
            ++result.glyphs;
        }
        // Glyphs without an image still move the pen, which is what leaves the gap.
        pen[l] += g.advance;
    }
    return result;
}

}  // namespace engine
