/*
 * Keeps what a graphic is drawn with and builds its mesh on demand. Changes mark the graphic
 * dirty; Rebuild later clears the marks, lets OnPopulateMesh fill a helper, passes that through
 * the mesh modifiers and moves the result into the stored mesh. Raycast works apart from this, on
 * the rectangle and the raycast filters.
 */
#include "engine/ui/Graphic.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/MeshModifier.h"
#include "engine/ui/RaycastFilter.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIFields.h"
#include "engine/ui/UIMaterial.h"

namespace engine {

void Graphic::setColor(Color c) {
    // The colour is written into the vertices, so a change costs a mesh rebuild; setting the same
    // colour again costs nothing.
    if (c == color_) return;
    color_ = c;
    SetVerticesDirty();
}

const std::shared_ptr<Material>& Graphic::material() const { return material_ ? material_ : ui::defaultMaterial(); }
void Graphic::setMaterial(std::shared_ptr<Material> m) {
    material_ = std::move(m);
    SetMaterialDirty();
}

TexturePtr Graphic::mainTexture() const {
    if (textureOverride_) return textureOverride_;
    TexturePtr own = ownTexture();
    return own ? own : Texture::whiteTexture();
}
void Graphic::setTextureOverride(TexturePtr t) {
    textureOverride_ = std::move(t);
    SetMaterialDirty();
}
TexturePtr Graphic::ownTexture() const { return nullptr; }

void Graphic::SetAllDirty() {
    SetLayoutDirty();
    SetVerticesDirty();
    SetMaterialDirty();
}
void Graphic::SetVerticesDirty() { verticesDirty_ = true; }
void Graphic::SetMaterialDirty() { materialDirty_ = true; }
void Graphic::SetLayoutDirty() { layoutDirty_ = true; }

// Not a plain lookup: rectTransformOf adds a RectTransform to an object that has none.
RectTransform* Graphic::rectTransform() const { return rectTransformOf(gameObject()); }

// A disabled canvas is passed over and the search goes on to the parents.
Canvas* Graphic::canvas() const {
    for (Transform* t = transform(); t; t = t->parent())
        if (auto* c = ui::componentWithRole<Canvas>(t->gameObject(), ui::kCanvasRole); c && c->isActiveAndEnabled())
            return c;
    return nullptr;
}

// World units count as screen pixels here. Corners are rounded rather than the size, so rectangles
// sharing an edge still share it: at scale 1, edges at 10.4 and 50.6 become 10 and 51, and the
// width goes from 40.2 to 41.
Rect Graphic::GetPixelAdjustedRect() const {
    const Rect r = rectTransform()->rect();
    const Canvas* c = canvas();
    if (!c || !c->pixelPerfect) return r;
    // Snap the corners to the screen pixel grid, then back to local units.
    const Transform* t = transform();
    const Vector3 a = t->TransformPoint({r.xMin(), r.yMin(), 0});
    const Vector3 b = t->TransformPoint({r.xMax(), r.yMax(), 0});
    const Vector3 la = t->InverseTransformPoint({std::round(a.x), std::round(a.y), 0});
    const Vector3 lb = t->InverseTransformPoint({std::round(b.x), std::round(b.y), 0});
    return {la.x, la.y, lb.x - la.x, lb.y - la.y};
}

bool Graphic::Rebuild() {
    // Comes before the test of the marks, since a subclass may set them in this call.
    checkChanges();
    if (!verticesDirty_ && !materialDirty_ && !layoutDirty_) return false;
    const bool geometry = verticesDirty_ || layoutDirty_;
    // Cleared before the fill, so a mark set by OnPopulateMesh or a modifier survives for the next
    // Rebuild.
    verticesDirty_ = materialDirty_ = layoutDirty_ = false;
    // A change of material alone keeps the mesh and its version, and returns false.
    if (!geometry) return false;
    // All graphics share this helper, so a fill or modifier must not call Rebuild on another
    // graphic: that would overwrite the mesh in progress.
    static VertexHelper vh;  // main thread only; reused to keep rebuilds allocation-free
    vh.Clear();
    OnPopulateMesh(vh);
    // Each modifier gets the mesh as the one before left it, so component order affects the
    // result.
    gameObject()->forEachComponent([&](Component* c) {
        if (!(c->roles() & ui::kMeshModifierRole)) return;
        auto* m = static_cast<BaseMeshModifier*>(c);
        if (m->isActiveAndEnabled()) m->ModifyMesh(vh);
    });
    vh.moveInto(mesh_);
    ++rebuildCount_;
    // One counter serves all graphics, which keeps versions unique; the first mesh gets 1, so 0
    // means none built yet.
    static uint64_t meshesBuilt = 0;  // main thread only, as above
    meshVersion_ = ++meshesBuilt;
    return true;
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
    const Rect r = GetPixelAdjustedRect();
    const Color32 c = color_.toColor32();
    vh.Clear();
    // Corners run from the lower left by way of the upper left; the two triangles share the
    // diagonal from vertex 0 to vertex 2.
    vh.AddVert({r.xMin(), r.yMin(), 0}, c, {0, 0});
    vh.AddVert({r.xMin(), r.yMax(), 0}, c, {0, 1});
    vh.AddVert({r.xMax(), r.yMax(), 0}, c, {1, 1});
    vh.AddVert({r.xMax(), r.yMin(), 0}, c, {1, 0});
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
}

bool Graphic::Raycast(Vector2 screenPoint, const Camera* eventCamera) const {
    if (!RectTransform::RectangleContainsScreenPoint(rectTransform(), screenPoint, eventCamera)) return false;
    for (Transform* t = transform(); t; t = t->parent()) {
        for (Component* c : t->gameObject()->components()) {
            auto* filter = dynamic_cast<ICanvasRaycastFilter*>(c);
            if (!filter) continue;
            // Disabled filters have no say; a filter that is not a Behaviour cannot be disabled
            // and is always asked.
            if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->isActiveAndEnabled()) continue;
            if (!filter->IsRaycastLocationValid(screenPoint, eventCamera)) return false;
        }
        // Tested after the object's own filters, so those on the canvas object still count and
        // those above it do not.
        if (t->gameObject()->GetComponent<Canvas>()) break;
    }
    return true;
}

void Graphic::OnEnable() { SetAllDirty(); }
void Graphic::OnDisable() { SetAllDirty(); }

void Graphic::bindMembers(ClassBinder<Graphic>& b) {
    ui::bindColor(b, "color", &Graphic::color, &Graphic::setColor).doc("The graphic's tint.").bind();
    b.field("raycastTarget", &Graphic::raycastTarget).doc("Whether the graphic catches the pointer.").bind();
    b.method("SetAllDirty", &Graphic::SetAllDirty)
        .doc("Rebuilds the graphic's layout, mesh and material before the next draw.")
        .bind();
    b.method("SetVerticesDirty", &Graphic::SetVerticesDirty)
        .doc("Rebuilds the graphic's mesh before the next draw.")
        .bind();
}

void MaskableGraphic::bindMembers(ClassBinder<MaskableGraphic>& b) {
    b.field("maskable", &MaskableGraphic::maskable).doc("Whether masks above the graphic clip it.");
}

NH_REGISTER_CLASS(Graphic, "Engine.UI.Graphic", Behaviour);
NH_REGISTER_CLASS(MaskableGraphic, "Engine.UI.MaskableGraphic", Graphic);

}  // namespace engine
