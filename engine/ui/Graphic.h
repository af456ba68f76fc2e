// The base of everything a canvas draws: a colour, a material (the default
// UI shader when none is set), a main texture (white unless a subclass or an
// override supplies one) and a mesh filled through a VertexHelper. The mesh
// is rebuilt only when marked dirty; mesh modifiers on the same object run
// after the fill. Graphics take pointer hits inside their rectangle where
// every raycast filter on the way to the canvas agrees.
#pragma once

#include <memory>

#include "engine/assets/Texture.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/ui/UIRoles.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

class Camera;
class Canvas;
class Material;
class RectTransform;

// Names: upper camel case members are the operations as gameplay code knows
// them (SetAllDirty, Rebuild, Raycast, OnPopulateMesh); the lower camel case
// accessors are the engine's own, bound under managed property names
// (color/setColor as "color").
class Graphic : public Behaviour {
public:
    Graphic() { addRoles(ui::kGraphicRole); }
    Color color() const { return color_; }
    void setColor(Color c);
    bool raycastTarget = true;
    // Kept, laid out and hit-tested but not drawn: its owner knows it would
    // change no pixel (an overlay faded out completely).
    bool cull = false;
    // A state tint (pressed, disabled, ...) multiplied in when drawn; no mesh rebuild.
    Color tint() const { return tint_; }
    void setTint(Color c) { tint_ = c; }

    // The material drawn with; the UI default when none was set.
    const std::shared_ptr<Material>& material() const;
    void setMaterial(std::shared_ptr<Material> m);
    // The texture drawn with: the override when set, else the graphic's own.
    TexturePtr mainTexture() const;
    void setTextureOverride(TexturePtr t);
    TexturePtr textureOverride() const { return textureOverride_; }

    void SetAllDirty();
    void SetVerticesDirty();
    void SetMaterialDirty();
    void SetLayoutDirty();
    bool verticesDirty() const { return verticesDirty_; }

    RectTransform* rectTransform() const;
    // Nearest enabled canvas among the object and its parents; none when off canvas.
    Canvas* canvas() const;
    // The rectangle snapped to whole screen pixels when the canvas is pixel perfect.
    Rect GetPixelAdjustedRect() const;

    // Rebuilds the mesh when it is dirty; true when it rebuilt.
    bool Rebuild();
    const UIMesh& mesh() const { return mesh_; }
    uint64_t rebuildCount() const { return rebuildCount_; }
    // Names the mesh now held; no other mesh of any graphic has had it.
    uint64_t meshVersion() const { return meshVersion_; }

    // Pointer hit at a screen point: inside the rectangle and accepted by
    // every raycast filter on the object and its parents up to the canvas.
    virtual bool Raycast(Vector2 screenPoint, const Camera* eventCamera) const;

    static void bindMembers(ClassBinder<Graphic>& b);

protected:
    void OnEnable() override;
    void OnDisable() override;
    // The default mesh: one quad over the rectangle in the graphic's colour.
    virtual void OnPopulateMesh(VertexHelper& vh);
    virtual TexturePtr ownTexture() const;
    // Called before every rebuild check: a subclass that watches plain fields marks itself dirty here.
    virtual void checkChanges() {}

    Color color_ = Color::white();
    Color tint_ = Color::white();

private:
    std::shared_ptr<Material> material_;
    TexturePtr textureOverride_;
    UIMesh mesh_;
    bool verticesDirty_ = true;
    bool materialDirty_ = true;
    bool layoutDirty_ = true;
    uint64_t rebuildCount_ = 0;
    uint64_t meshVersion_ = 0;
};

// A graphic that masks (RectMask2D) above it may clip.
class MaskableGraphic : public Graphic {
public:
    MaskableGraphic() { addRoles(ui::kMaskableRole); }
    bool maskable = true;
    static void bindMembers(ClassBinder<MaskableGraphic>& b);
};

}  // namespace engine
