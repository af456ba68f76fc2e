// Draws a sprite as a quad in the object's plane: the sprite's texture rect
// placed by its pivot and pixels per unit, tinted by colour, through the
// shared material (the default sprite material unless set) or the
// renderer's own copy.
#pragma once

#include <string>

#include "engine/assets/Sprite.h"
#include "engine/render/RendererComponent.h"

namespace engine {

class SpriteRenderer : public RendererComponent {
public:
    SpritePtr sprite;
    Color color = Color::white();
    bool flipX = false;
    bool flipY = false;

    const MaterialPtr& sharedMaterial() const { return shared_; }
    void setSharedMaterial(MaterialPtr m) {
        shared_ = std::move(m);
        own_.reset();
    }
    // This renderer's own material, copied from the shared one on first use.
    MaterialPtr material() { return instanceOf(shared_, own_); }

    bool drawInfo(const Material*& material, TextureRef& texture) const override;
    void appendGeometry(std::vector<Vertex>& verts, std::vector<uint32_t>& indices) const override;

    // color as "#rrggbb[aa]", for scene data.
    std::string colorHex() const;
    void setColorHex(std::string hex);

    // The sprite by pointer, for the reflection path; a sprite no one owns is refused.
    Sprite* spriteObject() const { return sprite.get(); }
    void setSpriteObject(Sprite* value);

    static void bindMembers(ClassBinder<SpriteRenderer>& b);

private:
    MaterialPtr shared_;
    MaterialPtr own_;
};

}  // namespace engine
