/*
 * Turns code points into positioned glyphs and glyphs into atlas images. A caller picks a face
 * with faceFor, gets glyph indices and advances from shape, then asks glyph for the image of each
 * index at the same pixel size. Each Face pairs a FreeType and a HarfBuzz handle on one file and
 * is resized on demand, so every method sets the size before using it. Filling the atlas clears
 * the glyph cache and raises the generation, which makes earlier uv rectangles stale.
 */
#include "engine/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ot.h>
#include <hb.h>

#include <cmath>
#include <mutex>

#include "engine/platform/Log.h"

namespace engine {

namespace {
FT_Library library() {
    // Started once, on first use. A failure is remembered as null, which load checks for. The
    // library is not shut down, so a font held in a static can still close its faces at exit.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) Log::error("FreeType could not start; UI text is not drawn");
        return l;
    }();
    return lib;
}
std::string primaryFile = Font::kDefaultPrimary;
std::string fallbackFile = Font::kDefaultFallback;
std::shared_ptr<Font>& sharedFont() {
    static std::shared_ptr<Font> font;
    return font;
}
// Keeps defaultFont from reading the files and logging again on each call after a failure;
// setFontFiles clears it.
bool loadFailed = false;
}  // namespace

struct Font::Face {
    FT_Face ft = nullptr;
    hb_blob_t* blob = nullptr;
    hb_face_t* hbFace = nullptr;
    hb_font_t* hbFont = nullptr;
    int sizeSet = 0;
    // The null checks matter when FT_New_Face failed: that Face is destroyed before its HarfBuzz
    // handles exist.
    ~Face() {
        if (hbFont) hb_font_destroy(hbFont);
        if (hbFace) hb_face_destroy(hbFace);
        if (blob) hb_blob_destroy(blob);
        if (ft) FT_Done_Face(ft);
    }
    void setSize(int px) {
        if (sizeSet == px) return;
        FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(px));
        // HarfBuzz is scaled to 1/64 pixel, so 16 px gives a scale of 1024 and an advance of 640
        // means 10 px. Both libraries must be set together, or the spacing would not fit the
        // rendered glyphs.
        hb_font_set_scale(hbFont, px * 64, px * 64);
        sizeSet = px;
    }
};

// Returns null only when FreeType or the primary file fails. A failed fallback still yields a font
// but leaves its message in error, so callers should test the pointer and not the string.
std::shared_ptr<Font> Font::load(const std::string& primary, const std::string& fallback, std::string& error) {
    std::shared_ptr<Font> font(new Font());
    if (!library()) {
        error = "FreeType is not available";
        return nullptr;
    }
    const std::string* paths[] = {&primary, &fallback};
    for (const std::string* each : paths) {
        const std::string& path = *each;
        if (path.empty()) continue;
        auto face = std::make_unique<Face>();
        if (FT_New_Face(library(), path.c_str(), 0, &face->ft) != 0) {
            error = "cannot load font " + path;
            if (each == &primary) return nullptr;
            Log::warning(error + "; texts in scripts it covers show as boxes");
            continue;
        }
        face->blob = hb_blob_create_from_file(path.c_str());
        // Index 0 matches the face opened by FT_New_Face. The two must agree, because the glyph
        // indices HarfBuzz returns are rendered by FreeType.
        face->hbFace = hb_face_create(face->blob, 0);
        face->hbFont = hb_font_create(face->hbFace);
        hb_ot_font_set_funcs(face->hbFont);
        font->faces_.push_back(std::move(face));
    }
    font->resetAtlas();
    return font;
}

std::shared_ptr<Font> Font::defaultFont() {
    auto& font = sharedFont();
    if (!font && !loadFailed) {
        std::string error;
        font = load(primaryFile, fallbackFile, error);
        if (!font) {
            loadFailed = true;
            Log::error("UI font: " + error + " (install fonts-dejavu-core or set ui_font)");
        }
    }
    return font;
}

void Font::setFontFiles(const std::string& primary, const std::string& fallback) {
    primaryFile = primary.empty() ? kDefaultPrimary : primary;
    fallbackFile = fallback.empty() ? kDefaultFallback : fallback;
    // Code that already holds the old font keeps it alive and unchanged.
    sharedFont().reset();
    loadFailed = false;
}

Font::~Font() {
    if (buffer_) hb_buffer_destroy(static_cast<hb_buffer_t*>(buffer_));
}

void Font::resetAtlas() {
    atlas_ = std::make_shared<Texture>(kAtlasSize, kAtlasSize, false);
    atlas_->setName("UI Font Atlas");
    // Colour is white everywhere and only alpha carries coverage, so filtering at glyph edges
    // blends in no dark colour.
    for (Color32& c : atlas_->raw()) c = {255, 255, 255, 0};
    glyphs_.clear();
    shelfX_ = shelfY_ = shelfH_ = 0;
    // load calls this too, so a loaded font starts at generation 2.
    ++generation_;
}

int Font::faceFor(char32_t cp) const {
    // ASCII goes straight to the primary face without a lookup, as does everything when there is
    // no fallback.
    if (faces_.size() < 2 || cp < 0x80) return 0;
    if (auto it = faceOf_.find(cp); it != faceOf_.end()) return it->second;
    int face = 0;
    if (FT_Get_Char_Index(faces_[0]->ft, cp) == 0)
        for (size_t i = 1; i < faces_.size(); ++i)
            if (FT_Get_Char_Index(faces_[i]->ft, cp) != 0) {
                face = static_cast<int>(i);
                break;
            }
    // A code point that no face has is stored as 0 too, so it is drawn with the primary's
    // missing-glyph shape and not searched for again.
    faceOf_.emplace(cp, static_cast<int8_t>(face));
    return face;
}

// Appends to out without clearing it, so a text can be shaped run by run. A run should have one
// script and direction, since HarfBuzz guesses these for the buffer as a whole.
void Font::shape(int face, const char32_t* text, size_t count, uint32_t clusterBase, int pixelSize,
                 std::vector<ShapedGlyph>& out) {
    if (face < 0 || face >= static_cast<int>(faces_.size()) || count == 0) return;
    Face& f = *faces_[face];
    f.setSize(pixelSize);
    if (!buffer_) buffer_ = hb_buffer_create();
    auto* buffer = static_cast<hb_buffer_t*>(buffer_);
    hb_buffer_reset(buffer);
    codepoints_.assign(text, text + count);
    hb_buffer_add_utf32(buffer, codepoints_.data(), static_cast<int>(count), 0, static_cast<int>(count));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(f.hbFont, buffer, nullptr, 0);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &n);
    for (unsigned i = 0; i < n; ++i)
        out.push_back({face, info[i].codepoint, clusterBase + info[i].cluster, pos[i].x_advance / 64.0f,
                       pos[i].x_offset / 64.0f, pos[i].y_offset / 64.0f});
}

// The reference stays valid while glyphs are added but not across a reset, which any later call
// may trigger. Copy what is needed before asking for another glyph.
const Font::GlyphImage& Font::glyph(int face, uint32_t glyphIndex, int pixelSize) {
    static const GlyphImage none;
    if (face < 0 || face >= static_cast<int>(faces_.size())) return none;
    // The face sits in the top byte, the size in bits 32 to 47 and the glyph index in the low 32
    // bits, so each size has its own image.
    const uint64_t key = (uint64_t(face) << 56) | (uint64_t(pixelSize & 0xFFFF) << 32) | glyphIndex;
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    Face& f = *faces_[face];
    f.setSize(pixelSize);
    GlyphImage img;
    if (FT_Load_Glyph(f.ft, glyphIndex, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
        const FT_Bitmap& bm = f.ft->glyph->bitmap;
        const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
        // The 2 extra pixels leave an empty border of 1 on each side, so neighbours do not bleed
        // in when filtered. A glyph too large for the atlas stays empty.
        if (w > 0 && h > 0 && w + 2 <= kAtlasSize && h + 2 <= kAtlasSize) {
            // Glyphs fill a shelf from left to right; a full shelf is closed and the next one
            // starts above its tallest glyph, in top-down coordinates.
            if (shelfX_ + w + 2 > kAtlasSize) {
                shelfY_ += shelfH_;
                shelfX_ = shelfH_ = 0;
            }
            if (shelfY_ + h + 2 > kAtlasSize) {
                // Full: start over; texts see the new generation and rebuild.
                resetAtlas();
                // Recurses only once: the shelves are back at 0 and the size check above has shown
                // that the glyph fits an empty atlas.
                return glyph(face, glyphIndex, pixelSize);
            }
            const int x0 = shelfX_ + 1, y0 = shelfY_ + 1;
            auto& px = atlas_->raw();
            for (int row = 0; row < h; ++row) {
                // FreeType rows run top-down, the atlas bottom-up.
                const uint8_t* src = bm.buffer + row * bm.pitch;
                const int y = kAtlasSize - 1 - (y0 + row);
                for (int x = 0; x < w; ++x) px[size_t(y) * kAtlasSize + x0 + x].a = src[x];
            }
            atlas_->Apply();
            img.empty = false;
            img.width = w;
            img.height = h;
            img.left = f.ft->glyph->bitmap_left;
            img.top = f.ft->glyph->bitmap_top;
            const float s = 1.0f / kAtlasSize;
            // The rectangle starts at the glyph's lowest row. With y0 = 1 and h = 10, the rows
            // fill y 1022 down to 1013, and uv starts at 1013/1024.
            img.uv = {x0 * s, (kAtlasSize - y0 - h) * s, w * s, h * s};
            shelfX_ += w + 2;
            shelfH_ = std::max(shelfH_, h + 2);
        }
    }
    // Empty and failed glyphs are cached as well, so they are not rendered again.
    return glyphs_[key] = img;
}

Font::LineMetrics Font::metrics(int pixelSize) const {
    LineMetrics m;
    if (faces_.empty()) return m;
    Face& f = *faces_[0];
    f.setSize(pixelSize);
    hb_font_extents_t e{};
    hb_font_get_h_extents(f.hbFont, &e);
    m.ascender = e.ascender / 64.0f;
    m.descender = e.descender / 64.0f;
    // The descender is negative, so subtracting it adds its depth: 960, -256 and a gap of 0 give
    // 1216/64 = 19 px.
    m.lineHeight = (e.ascender - e.descender + e.line_gap) / 64.0f;
    return m;
}

}  // namespace engine
