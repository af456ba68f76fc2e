// A sprite: a rectangle of a texture with a pivot, a border for sliced
// drawing and a scale (pixels per unit). A packed sprite may be trimmed
// (textureRect smaller than rect, the difference being transparent padding)
// and may name its atlas by tag, bound late when the atlas is loaded.
#pragma once

#include <memory>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/assets/Texture.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector3.h"

namespace engine {

class Sprite : public Asset, public std::enable_shared_from_this<Sprite> {
public:
    static constexpr const char* kAssetType = "Sprite";
    const char* assetType() const override { return kAssetType; }

    // The texture the sprite samples; for a late-bound atlas sprite this is
    // none until the atlas is bound.
    TexturePtr texture;
    // Full sprite rectangle in pixels of the texture (before trimming).
    Rect rect;
    // Part of the texture that holds the sprite's opaque pixels, in pixels.
    Rect textureRect;
    // Padding between rect and textureRect: left, bottom, right, top.
    Vector4 padding;
    // Slicing border in pixels: left, bottom, right, top.
    Vector4 border;
    // Pivot in pixels from the lower-left corner of rect.
    Vector2 pivot;
    float pixelsPerUnit = 100;
    // Atlas tag when the sprite is bound late ("" for a plain sprite).
    std::string atlasTag;

    // textureRect as normalised texture coordinates: (xMin, yMin, xMax, yMax).
    Vector4 outerUV() const;
    // Size in world units (rect / pixelsPerUnit).
    Vector2 bounds() const { return {rect.width / pixelsPerUnit, rect.height / pixelsPerUnit}; }

    // A sprite over a whole texture, pivot at the centre.
    static std::shared_ptr<Sprite> Create(TexturePtr texture, Rect rect, Vector2 pivotNormalised = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100, Vector4 border = {});
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace engine
