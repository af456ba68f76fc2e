/*
 * Draws a sprite as one coloured quad, fitted to the rectangle and optionally cut to a horizontal
 * fraction. The setters ignore unchanged values and otherwise mark the graphic dirty;
 * OnPopulateMesh later rebuilds the quad from the stored state, taking its rectangle from
 * drawingRect. Sizes in layout units come from the sprite's pixels divided by pixelsPerUnit.
 */
#include "engine/ui/UIImage.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void UIImage::setSprite(SpritePtr s) {
    if (s == sprite_) return;
    sprite_ = std::move(s);
    // A new sprite can change the texture and the preferred size as well as the vertices, so more
    // is marked dirty than in the setters below.
    SetAllDirty();
}
void UIImage::setType(Type t) {
    if (t == type_) return;
    type_ = t;
    SetVerticesDirty();
}
void UIImage::setFillAmount(float f) {
    // NaN would pass through clamp and, being unequal to itself, would get past the comparison
    // below on each call.
    f = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f);
    if (f == fillAmount_) return;
    fillAmount_ = f;
    SetVerticesDirty();
}
void UIImage::setFillOrigin(OriginHorizontal o) {
    if (o == fillOrigin_) return;
    fillOrigin_ = o;
    SetVerticesDirty();
}
void UIImage::setPreserveAspect(bool p) {
    if (p == preserveAspect_) return;
    preserveAspect_ = p;
    SetVerticesDirty();
}

// A sprite of 200 pixels per unit on a canvas with a reference of 100 gives 2, so 64 sprite pixels
// take 32 layout units. Without a canvas, or with a reference of 0 or less, 100 is the divisor.
float UIImage::pixelsPerUnit() const {
    const float spritePpu = sprite_ ? sprite_->pixelsPerUnit : 100.0f;
    const Canvas* c = canvas();
    const float reference = c ? c->referencePixelsPerUnit : 100.0f;
    return reference > 0 ? spritePpu / reference : spritePpu / 100.0f;
}

void UIImage::SetNativeSize() {
    if (!sprite_) return;
    RectTransform* rt = rectTransform();
    // With both anchors at one point the size delta is the size itself; with anchors apart it
    // would be added to the span between them.
    rt->setAnchorMax(rt->anchorMin());
    const float ppu = pixelsPerUnit();
    rt->setSizeDelta({sprite_->rect.width / ppu, sprite_->rect.height / ppu});
    SetAllDirty();
}

float UIImage::preferredWidth() const { return sprite_ ? sprite_->rect.width / pixelsPerUnit() : 0; }
float UIImage::preferredHeight() const { return sprite_ ? sprite_->rect.height / pixelsPerUnit() : 0; }

TexturePtr UIImage::ownTexture() const { return sprite_ ? sprite_->texture : nullptr; }

Rect UIImage::drawingRect() const {
    Rect r = GetPixelAdjustedRect();
    if (!sprite_) return r;
    const Vector2 size = sprite_->rect.size();
    const Vector4 pad = sprite_->padding;
    if (preserveAspect_ && size.x > 0 && size.y > 0 && r.width > 0 && r.height > 0) {
        const Vector2 pivot = rectTransform()->pivot();
        const float ratio = size.x / size.y;
        // The side that is too long shrinks and the pivot shares out the freed space: a 200x100
        // sprite (ratio 2) in a 100x100 rectangle gets height 50, and with pivot.y 0.5 moves up by
        // 25.
        if (ratio > r.width / r.height) {
            const float old = r.height;
            r.height = r.width / ratio;
            r.y += (old - r.height) * pivot.y;
        } else {
            const float old = r.width;
            r.width = r.height * ratio;
            r.x += (old - r.width) * pivot.x;
        }
    }
    // Transparent padding of a trimmed sprite is not drawn.
    const float w = std::round(size.x), h = std::round(size.y);
    if (w <= 0 || h <= 0) return r;
    // Padding is in sprite pixels and scales with the rectangle: for w = 100, pad.x = 10, pad.z =
    // 30 and a rectangle 200 wide at x = 0, the quad starts at 20 and is 120 wide.
    return {r.x + r.width * pad.x / w, r.y + r.height * pad.y / h, r.width * (w - pad.x - pad.z) / w,
            r.height * (h - pad.y - pad.w) / h};
}

void UIImage::OnPopulateMesh(VertexHelper& vh) {
    vh.Clear();
    Rect r = drawingRect();
    Vector4 uv = sprite_ ? sprite_->outerUV() : Vector4{0, 0, 1, 1};
    if (type_ == Type::Filled) {
        // The helper is already cleared, so an amount of 0 leaves an empty mesh.
        if (fillAmount_ <= 0) return;
        const float f = fillAmount_;
        if (fillOrigin_ == OriginHorizontal::Left) {
            r.width *= f;
            uv.z = uv.x + (uv.z - uv.x) * f;
        } else {
            // The left edge must move before the width shrinks. Width 200 at 0.25 shifts x by 150
            // and leaves 50; a u range of 0 to 1 becomes 0.75 to 1, so the picture is cut and not
            // squeezed.
            r.x += r.width * (1 - f);
            r.width *= f;
            uv.x = uv.z - (uv.z - uv.x) * f;
        }
    }
    const Color32 c = color_.toColor32();
    vh.AddVert({r.xMin(), r.yMin(), 0}, c, {uv.x, uv.y});
    vh.AddVert({r.xMin(), r.yMax(), 0}, c, {uv.x, uv.w});
    vh.AddVert({r.xMax(), r.yMax(), 0}, c, {uv.z, uv.w});
    vh.AddVert({r.xMax(), r.yMin(), 0}, c, {uv.z, uv.y});
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
}

void UIImage::bindMembers(ClassBinder<UIImage>& b) {
    b.property("type", &UIImage::type, &UIImage::setType)
        .doc("How the sprite is drawn (simple, sliced, tiled, filled).")
        .bind();
    b.property("fillAmount", &UIImage::fillAmount, &UIImage::setFillAmount)
        .doc("How much of a filled image is drawn, 0 to 1.")
        .bind();
    b.property("fillOrigin", &UIImage::fillOrigin, &UIImage::setFillOrigin)
        .doc("Where a filled image starts filling.")
        .bind();
    b.property("preserveAspect", &UIImage::preserveAspect, &UIImage::setPreserveAspect)
        .doc("Whether the sprite keeps its aspect ratio.")
        .bind();
    b.method("SetNativeSize", &UIImage::SetNativeSize).doc("Sizes the rectangle to the sprite's pixels.").bind();
}

NH_REGISTER_CLASS(UIImage, "Engine.UI.Image", MaskableGraphic);

}  // namespace engine
