/*
 * Turns texture, sprite and atlas records into payload bytes and back, and builds a texture from a
 * decoded record. The order of the writes in an encoder is the format, so the matching decoder has
 * to read in the same order. Decoders read a group of fields first and test the cursor and the
 * values afterwards. A decoded texture record only views the payload, which must therefore stay
 * alive until makeTexture is done with the record.
 */
#include "engine/assets/AssetPayload.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "engine/assets/AssetLimits.h"
#include "engine/assets/BundleFormat.h"
#include "engine/assets/ImageCodec.h"

namespace engine::bundle {

namespace {
void rect(Writer& w, const Rect& r) {
    w.f32(r.x);
    w.f32(r.y);
    w.f32(r.width);
    w.f32(r.height);
}
void vec4(Writer& w, const Vector4& v) {
    w.f32(v.x);
    w.f32(v.y);
    w.f32(v.z);
    w.f32(v.w);
}
// Floats come from the payload as raw bits, so a NaN or an infinity can turn up in any field and
// would spread through later arithmetic.
bool finite(const Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}
bool finite(const Vector4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}
}  // namespace

std::vector<uint8_t> encodeTexture(const TextureRecord& r) {
    Writer w;
    w.u8(r.rawPixels ? 1 : 0);
    w.u8(r.flags);
    // Only raw pixels need their size written, because an encoded image carries its own.
    if (r.rawPixels) {
        w.u32(static_cast<uint32_t>(r.width));
        w.u32(static_cast<uint32_t>(r.height));
    }
    w.bytes(r.data);
    return w.take();
}

std::optional<TextureRecord> decodeTexture(std::span<const uint8_t> payload, std::string& error) {
    Cursor c(payload);
    TextureRecord r;
    const uint8_t form = c.u8();
    r.flags = c.u8();
    if (c.failed() || form > 1) {
        error = c.failed() ? "texture payload is truncated" : "texture payload has an unknown pixel form";
        return std::nullopt;
    }
    r.rawPixels = form == 1;
    if (r.rawPixels) {
        const uint32_t w = c.u32(), h = c.u32();
        if (c.failed() || w == 0 || h == 0 || w > uint32_t(ImageCodec::kMaxSide) ||
            h > uint32_t(ImageCodec::kMaxSide)) {
            error = "texture payload has a bad size";
            return std::nullopt;
        }
        // The product is taken in 64 bits, not 32. A 2x3 image must leave exactly 24 bytes, and
        // both fewer and more are refused.
        if (c.remaining() != uint64_t(w) * h * 4) {
            error = "texture payload holds " + std::to_string(c.remaining()) + " pixel bytes, " + std::to_string(w) +
                    "x" + std::to_string(h) + " needs " + std::to_string(uint64_t(w) * h * 4);
            return std::nullopt;
        }
        r.width = static_cast<int>(w);
        r.height = static_cast<int>(h);
    }
    r.data = c.rest();
    return r;
}

TexturePtr makeTexture(const TextureRecord& r, const std::string& name, std::string& error) {
    TexturePtr t;
    if (r.rawPixels) {
        // The bytes are viewed in place as Color32. decodeTexture has matched their count to width
        // * height * 4, and a record filled in elsewhere must keep that relation.
        t = std::make_shared<Texture>(
            r.width, r.height,
            std::span(reinterpret_cast<const Color32*>(r.data.data()), r.data.size() / sizeof(Color32)), true);
    } else {
        // The record's width and height stay 0 for an encoded image, so the size is not known yet;
        // the decoder gets the cap to hold it against.
        auto image = ImageCodec::Decode(r.data, &error, AssetLimits::maxAssetBytes());
        if (!image) return nullptr;
        t = std::make_shared<Texture>(image->width, image->height, image->pixels, true);
    }
    t->setName(name);
    // A clear bit picks the default: flags 5 (Readable and Repeat) give a readable, bilinear,
    // repeating texture.
    t->setReadable(r.flags & TextureRecord::Readable);
    t->filterMode = (r.flags & TextureRecord::PointFilter) ? FilterMode::Point : FilterMode::Bilinear;
    t->wrapMode = (r.flags & TextureRecord::Repeat) ? WrapMode::Repeat : WrapMode::Clamp;
    return t;
}

std::vector<uint8_t> encodeSprite(const SpriteRecord& r) {
    Writer w;
    w.str(r.texture);
    // From here to pixelsPerUnit nineteen floats are written, which decodeSprite picks out by
    // index; a field added or moved here shifts those indices.
    rect(w, r.rect);
    rect(w, r.textureRect);
    vec4(w, r.padding);
    vec4(w, r.border);
    w.f32(r.pivot.x);
    w.f32(r.pivot.y);
    w.f32(r.pixelsPerUnit);
    w.str(r.atlasTag);
    return w.take();
}

std::optional<SpriteRecord> decodeSprite(std::span<const uint8_t> payload, std::string& error) {
    Cursor c(payload);
    SpriteRecord r;
    r.texture = c.str();
    // Nineteen floats in a row; sprites are the most loaded asset, so they
    // are taken in one copy where the host order allows.
    float f[19] = {};
    if constexpr (std::endian::native == std::endian::little) {
        // When too few bytes are left nothing is copied and f keeps its zeros; the record is
        // judged only after the last string is read.
        auto b = c.take(sizeof f);
        if (!b.empty()) std::memcpy(f, b.data(), sizeof f);
    } else {
        for (float& x : f) x = c.f32();
    }
    r.rect = {f[0], f[1], f[2], f[3]};
    r.textureRect = {f[4], f[5], f[6], f[7]};
    r.padding = {f[8], f[9], f[10], f[11]};
    r.border = {f[12], f[13], f[14], f[15]};
    r.pivot = {f[16], f[17]};
    r.pixelsPerUnit = f[18];
    r.atlasTag = c.str();
    if (!c.atEnd()) {
        error = c.failed() ? "sprite payload is truncated" : "sprite payload has stray bytes";
        return std::nullopt;
    }
    // NaN fails the > 0 comparison, so the negated form refuses it along with zero and negative
    // scales, while infinity needs the separate test. A rectangle of zero width or height passes.
    if (!finite(r.rect) || !finite(r.textureRect) || !finite(r.padding) || !finite(r.border) ||
        !std::isfinite(r.pivot.x) || !std::isfinite(r.pivot.y) || !(r.pixelsPerUnit > 0) ||
        !std::isfinite(r.pixelsPerUnit) || r.rect.width < 0 || r.rect.height < 0) {
        error = "sprite payload has a bad rectangle or scale";
        return std::nullopt;
    }
    return r;
}

std::vector<uint8_t> encodeAtlas(const AtlasRecord& r) {
    Writer w;
    w.str(r.tag);
    w.u32(static_cast<uint32_t>(r.sprites.size()));
    for (auto& s : r.sprites) w.str(s);
    return w.take();
}

std::optional<AtlasRecord> decodeAtlas(std::span<const uint8_t> payload, std::string& error) {
    Cursor c(payload);
    AtlasRecord r;
    r.tag = c.str();
    const uint32_t n = c.u32();
    // Every name takes at least its two length bytes.
    if (c.failed() || n > c.remaining() / 2) {
        error = "atlas payload is truncated";
        return std::nullopt;
    }
    // The count is bounded by the bytes present before memory is reserved: with 100 bytes left, at
    // most 50 names get this far.
    r.sprites.reserve(n);
    for (uint32_t i = 0; i < n; ++i) r.sprites.emplace_back(c.str());
    if (!c.atEnd()) {
        error = c.failed() ? "atlas payload is truncated" : "atlas payload has stray bytes";
        return std::nullopt;
    }
    return r;
}

}  // namespace engine::bundle
