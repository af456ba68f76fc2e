// Fonts for UI text: a primary face (DejaVu Sans) and a fallback face for
// what it lacks (WenQuanYi Zen Hei, for Chinese), loaded with FreeType and
// shaped with HarfBuzz. Glyphs are rasterised on demand at the pixel size
// they are drawn at into one glyph-atlas Texture (white, coverage in alpha).
// When the atlas fills up it starts over and its generation moves on, so
// texts built against the old one rebuild.
//
// The font files are found at the fixed paths of the Debian packages
// fonts-dejavu-core and fonts-wqy-zenhei, unless overridden (setFontFiles):
// no fontconfig, so a run never depends on the fonts a machine happens to have.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/Texture.h"
#include "engine/math/Rect.h"

namespace engine {

class Font {
public:
    static constexpr const char* kDefaultPrimary = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kDefaultFallback = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
    static constexpr int kAtlasSize = 1024;

    // The shared UI font; none (with an error logged once) when the primary file cannot be read.
    static std::shared_ptr<Font> defaultFont();
    // Font files for the default font ("" keeps the Debian path); takes effect for the next defaultFont().
    static void setFontFiles(const std::string& primary, const std::string& fallback);
    static std::shared_ptr<Font> load(const std::string& primary, const std::string& fallback, std::string& error);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    struct ShapedGlyph {
        int face = 0;
        uint32_t glyph = 0;
        uint32_t cluster = 0;  // index of the first code point it stands for
        float advance = 0;     // pixels
        float xOffset = 0, yOffset = 0;
    };
    struct GlyphImage {
        bool empty = true;  // nothing to draw (a space)
        int width = 0, height = 0;
        int left = 0, top = 0;  // bitmap offset from the pen position, y up
        Rect uv;                // in the atlas, normalised
    };
    struct LineMetrics {
        float ascender = 0, descender = 0, lineHeight = 0;  // pixels; descender negative
    };

    // The face that can draw cp: 0 the primary, 1 the fallback when only it has the glyph.
    int faceFor(char32_t cp) const;
    void shape(int face, const char32_t* text, size_t count, uint32_t clusterBase, int pixelSize,
               std::vector<ShapedGlyph>& out);
    const GlyphImage& glyph(int face, uint32_t glyphIndex, int pixelSize);
    LineMetrics metrics(int pixelSize) const;

    const TexturePtr& atlas() const { return atlas_; }
    uint64_t generation() const { return generation_; }

private:
    Font() = default;
    struct Face;
    void resetAtlas();
    std::vector<std::unique_ptr<Face>> faces_;
    TexturePtr atlas_;
    uint64_t generation_ = 1;
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
    std::unordered_map<uint64_t, GlyphImage> glyphs_;
    std::vector<uint32_t> codepoints_;                     // shaping scratch
    void* buffer_ = nullptr;                               // the HarfBuzz buffer, reused for every run
    mutable std::unordered_map<char32_t, int8_t> faceOf_;  // faceFor answers
};

}  // namespace engine
