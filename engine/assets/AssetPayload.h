// Payload encodings of the asset types a bundle stores, one record per type,
// written by the packer and read by AssetBundle. Readers check every length
// against the bytes present; a bad payload gives none with the reason.
//   Texture2D      u8 pixel form (0 PNG/JPEG bytes, 1 raw RGBA8) | u8 flags |
//                  raw: u32 width | u32 height | pixels, rows bottom-up
//   Sprite         str texture | rect | textureRect | padding | border |
//                  pivot | f32 pixels per unit | str atlas tag
//   SpriteAtlas    str tag | u32 count | str sprite name ...
//   AssetBundleManifest  u32 bundles | str key ... | per bundle: u32 count | u32 index ...
//   TextAsset, AudioClip: the bytes as they are; GameObject, Material, Shader: JSON
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"

namespace engine::bundle {

struct TextureRecord {
    enum Flags : uint8_t { Readable = 1, PointFilter = 2, Repeat = 4 };
    bool rawPixels = false;
    uint8_t flags = 0;
    int width = 0, height = 0;      // raw pixels only
    std::span<const uint8_t> data;  // raw RGBA8 or the encoded image
};
std::vector<uint8_t> encodeTexture(const TextureRecord& record);
std::optional<TextureRecord> decodeTexture(std::span<const uint8_t> payload, std::string& error);
// Builds the texture a record describes (decoding PNG or JPEG); none with the reason.
TexturePtr makeTexture(const TextureRecord& record, const std::string& name, std::string& error);

struct SpriteRecord {
    std::string texture;  // texture of the same bundle; empty for a late-bound atlas sprite
    Rect rect, textureRect;
    Vector4 padding, border;
    Vector2 pivot;
    float pixelsPerUnit = 100;
    std::string atlasTag;
};
std::vector<uint8_t> encodeSprite(const SpriteRecord& record);
std::optional<SpriteRecord> decodeSprite(std::span<const uint8_t> payload, std::string& error);

struct AtlasRecord {
    std::string tag;
    std::vector<std::string> sprites;
};
std::vector<uint8_t> encodeAtlas(const AtlasRecord& record);
std::optional<AtlasRecord> decodeAtlas(std::span<const uint8_t> payload, std::string& error);

}  // namespace engine::bundle
