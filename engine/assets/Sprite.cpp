/*
 * Builds sprites from a texture rectangle and turns their trimmed rectangle into texture
 * coordinates.
 */
#include "engine/assets/Sprite.h"

#include "engine/reflect/ClassDB.h"

namespace engine {

Vector4 Sprite::outerUV() const {
    // An unbound atlas sprite has no texture size to divide by, so it gets the whole unit square.
    if (!texture) return {0, 0, 1, 1};
    const float w = static_cast<float>(texture->width());
    const float h = static_cast<float>(texture->height());
    return {textureRect.xMin() / w, textureRect.yMin() / h, textureRect.xMax() / w, textureRect.yMax() / h};
}

std::shared_ptr<Sprite> Sprite::Create(TexturePtr texture, Rect rect, Vector2 pivotNormalised, float pixelsPerUnit,
                                       Vector4 border) {
    auto s = std::make_shared<Sprite>();
    if (texture) s->setName(texture->name());
    s->texture = std::move(texture);
    s->rect = rect;
    s->textureRect = rect;
    // A 64 by 32 rect with pivot (0.5, 0.5) stores (32, 16).
    s->pivot = {rect.width * pivotNormalised.x, rect.height * pivotNormalised.y};
    s->pixelsPerUnit = pixelsPerUnit;
    s->border = border;
    return s;
}

NH_REGISTER_CLASS(Sprite, "Engine.Sprite", Asset);

}  // namespace engine
