// The city's ground: one tile sprite on every cell of the 48 x 48 grid,
// drawn as one batch (all tiles come from one sheet). Scene data gives the
// tile of each cell as one character of `tiles` (index x + 48 * y; '0' is
// the first sprite of `tileSprites`, '1' the second, ...). The ground lies
// at its object's Z; with that Z far behind the buildings it is drawn
// first. Cells with an unknown character are left empty.
#pragma once

#include <string>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/render/RendererComponent.h"

class CityGround : public engine::RendererComponent {
public:
    static constexpr int kSide = 48;
    std::string tiles;
    std::vector<engine::SpritePtr> sprites;

    // The tile index of a cell, -1 for none or outside the grid.
    int tileAt(int x, int y) const;

    engine::StringList spriteNames() const;
    void setSpriteNames(engine::StringList v);

    bool drawInfo(const engine::Material*& material, engine::TextureRef& texture) const override;
    void appendGeometry(std::vector<engine::Vertex>& verts, std::vector<uint32_t>& indices) const override;

    static void bindMembers(engine::ClassBinder<CityGround>& b);
};
