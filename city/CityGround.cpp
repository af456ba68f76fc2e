/*
 * Turns the text of tile characters into one mesh of textured quads. setSpriteNames fills the
 * sprite list, tileAt maps a cell's character to an index in it, drawInfo supplies the material
 * and the first sprite's texture, and appendGeometry adds a quad for each drawable cell. One batch
 * has one texture, so sprite 0 decides which tiles can be drawn. appendGeometry reads sprite 0
 * unchecked and needs drawInfo to have returned true.
 */
#include "city/CityGround.h"

#include "city/GameFuncs.h"
#include "engine/core/Transform.h"
#include "engine/platform/Log.h"
#include "ui/SceneSprites.h"

int CityGround::tileAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= kSide || y >= kSide) return -1;
    const size_t i = size_t(x) + size_t(kSide) * size_t(y);
    // A text shorter than the grid leaves its remaining cells empty.
    if (i >= tiles.size()) return -1;
    // '0' gives 0 and '1' gives 1; characters below '0', past the list or naming a null sprite
    // give -1.
    const int t = tiles[i] - '0';
    return t >= 0 && size_t(t) < sprites.size() && sprites[size_t(t)] ? t : -1;
}

engine::StringList CityGround::spriteNames() const { return widgets::spriteNames(sprites); }

void CityGround::setSpriteNames(engine::StringList v) {
    sprites.clear();
    for (auto& name : v) sprites.push_back(widgets::spriteFromName(name));
    for (size_t i = 1; i < sprites.size(); ++i)
        if (sprites[i] && sprites[0] && sprites[i]->texture != sprites[0]->texture)
            engine::Log::warning("CityGround: tile " + v[i] + " is not on the first tile's texture; it is not drawn");
}

bool CityGround::drawInfo(const engine::Material*& material, engine::TextureRef& texture) const {
    // Returning false also covers a texture destroyed while the sprite still refers to it.
    if (sprites.empty() || !sprites[0] || !sprites[0]->texture || sprites[0]->texture->isDestroyed()) return false;
    material = engine::Material::DefaultSprite().get();
    texture = engine::TextureRef(sprites[0]->texture);
    return material != nullptr;
}

void CityGround::appendGeometry(std::vector<engine::Vertex>& verts, std::vector<uint32_t>& indices) const {
    const engine::Vector3 o = transform()->position();
    const uint32_t white = engine::Color::white().toColor32().packed();
    const auto& tex = sprites[0]->texture;
    // Room for a full grid, 9216 vertices and 13824 indices, avoids repeated growth while the
    // cells are added.
    verts.reserve(verts.size() + size_t(kSide) * kSide * 4);
    indices.reserve(indices.size() + size_t(kSide) * kSide * 6);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const int t = tileAt(x, y);
            if (t < 0) continue;
            const engine::Sprite& s = *sprites[size_t(t)];
            if (s.texture != tex) continue;
            const float ppu = s.pixelsPerUnit > 0 ? s.pixelsPerUnit : 100.0f;
            // The half steps aim at the cell's centre: cell (3, 4) is placed by grid point (3.5,
            // 4.5).
            const engine::Vector3 c = GameFuncs::GetU3DPos(x + 0.5f, y + 0.5f) + o;
            const float x0 = c.x - s.pivot.x / ppu, y0 = c.y - s.pivot.y / ppu;
            const float x1 = x0 + s.rect.width / ppu, y1 = y0 + s.rect.height / ppu;
            const engine::Vector4 uv = s.outerUV();
            // Indices count from the vertices already in the buffer, which may hold other
            // geometry.
            const auto base = static_cast<uint32_t>(verts.size());
            verts.push_back({{x0, y0, o.z}, white, {uv.x, uv.y}});
            verts.push_back({{x1, y0, o.z}, white, {uv.z, uv.y}});
            verts.push_back({{x1, y1, o.z}, white, {uv.z, uv.w}});
            verts.push_back({{x0, y1, o.z}, white, {uv.x, uv.w}});
            // Two triangles share the diagonal from corner 0 to corner 2.
            for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
        }
}

void CityGround::bindMembers(engine::ClassBinder<CityGround>& b) {
    b.field("tiles", &CityGround::tiles)
        .doc("One character per cell (x + 48 * y): '0' is the first tile sprite, '1' the second; others stay empty.")
        .property("tileSprites", &CityGround::spriteNames, &CityGround::setSpriteNames)
        .doc("The tile sprites by name; their order gives the characters of tiles.");
}

NH_REGISTER_CLASS(CityGround, "CityGround", engine::Behaviour);
