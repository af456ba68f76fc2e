/*
 * Turns a sprite into one textured, tinted quad for the renderer. drawInfo decides whether there
 * is anything to draw and with which material and texture; appendGeometry relies on that answer,
 * as it uses the sprite without testing it. The reflection setters let scene data and scripts
 * change the same public fields.
 */
#include "engine/render/SpriteRenderer.h"

#include <utility>

#include "engine/core/Transform.h"
#include "engine/platform/Log.h"
#include "engine/reflect/ClassDB.h"
#include "engine/render/ColorHex.h"

namespace engine {

bool SpriteRenderer::drawInfo(const Material*& material, TextureRef& texture) const {
    if (!sprite || sprite->isDestroyed() || !sprite->texture || sprite->texture->isDestroyed()) return false;
    // The renderer's own copy wins over the shared material, and the default sprite material
    // serves when neither is set.
    const Material* m = own_ ? own_.get() : shared_ ? shared_.get() : Material::DefaultSprite().get();
    if (!m || m->isDestroyed() || !m->shader()) return false;
    material = m;
    texture = TextureRef(sprite->texture);
    return true;
}

void SpriteRenderer::appendGeometry(std::vector<Vertex>& verts, std::vector<uint32_t>& indices) const {
    const Sprite& s = *sprite;
    // A zero or negative value would divide by zero or mirror the quad, so 100 stands in.
    const float ppu = s.pixelsPerUnit > 0 ? s.pixelsPerUnit : 100.0f;
    // The drawn quad is the trimmed texture rect inside the full rect, around the pivot.
    float x0 = (s.padding.x - s.pivot.x) / ppu, y0 = (s.padding.y - s.pivot.y) / ppu;
    // With a 100 by 50 rect, pivot (50, 25), padding (10, 5, 20, 5) and 100 pixels per unit, x
    // runs from -0.4 to 0.3 and y from -0.2 to 0.2. flipX then makes x run from -0.3 to 0.4.
    float x1 = (s.rect.width - s.padding.z - s.pivot.x) / ppu, y1 = (s.rect.height - s.padding.w - s.pivot.y) / ppu;
    const Vector4 uv = s.outerUV();
    float u0 = uv.x, v0 = uv.y, u1 = uv.z, v1 = uv.w;
    // A flip mirrors the quad about the pivot and swaps its texture coordinates.
    if (flipX) {
        const float t = x0;
        x0 = -x1;
        x1 = -t;
        std::swap(u0, u1);
    }
    if (flipY) {
        const float t = y0;
        y0 = -y1;
        y1 = -t;
        std::swap(v0, v1);
    }
    const Transform* t = transform();
    const Vector3 o = t->position();
    // Subtracting the origin leaves the world-space step for one local unit, so each corner is a
    // plain sum.
    const Vector3 ax = t->TransformPoint({1, 0, 0}) - o;
    const Vector3 ay = t->TransformPoint({0, 1, 0}) - o;
    auto at = [&](float x, float y) { return o + ax * x + ay * y; };
    const uint32_t c = color.toColor32().packed();
    // Taken before the corners are added: with 8 vertices present, the indices become 8, 9, 10 and
    // 8, 10, 11.
    const auto base = static_cast<uint32_t>(verts.size());
    verts.push_back({at(x0, y0), c, {u0, v0}});
    verts.push_back({at(x1, y0), c, {u1, v0}});
    verts.push_back({at(x1, y1), c, {u1, v1}});
    verts.push_back({at(x0, y1), c, {u0, v1}});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
}

std::string SpriteRenderer::colorHex() const { return colorToHex(color); }
void SpriteRenderer::setColorHex(std::string hex) { colorFromHex(hex, color); }

void SpriteRenderer::setSpriteObject(Sprite* value) {
    if (!value) {
        sprite.reset();
        return;
    }
    // Joins the existing ownership; a new shared_ptr made from the raw pointer would delete the
    // sprite a second time. If nobody owns it, the current sprite stays.
    SpritePtr owned = value->weak_from_this().lock();
    if (!owned) {
        Log::error("SpriteRenderer: the sprite '" + value->name() + "' is not held by any bundle or owner");
        return;
    }
    sprite = std::move(owned);
}

void SpriteRenderer::bindMembers(ClassBinder<SpriteRenderer>& b) {
    b.property("sprite", &SpriteRenderer::spriteObject, &SpriteRenderer::setSpriteObject)
        .doc("The sprite drawn.")
        .field("flipX", &SpriteRenderer::flipX)
        .doc("Whether the sprite is mirrored horizontally.")
        .bind()
        .field("flipY", &SpriteRenderer::flipY)
        .doc("Whether the sprite is mirrored vertically.")
        .bind()
        .property("color", &SpriteRenderer::colorHex, &SpriteRenderer::setColorHex)
        .doc("The tint, as \"#rrggbb\" or \"#rrggbbaa\".")
        .bind();
}

NH_REGISTER_CLASS(SpriteRenderer, "Engine.SpriteRenderer", Behaviour);

}  // namespace engine
