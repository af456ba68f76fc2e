/*
 * Update is the clock: when a step is due it moves mIndex, copies that entry of sprites into
 * m_Sprite and marks the graphic dirty. Drawing, sizing, layout and the hit test read m_Sprite and
 * not the sequence; drawing goes from OnPopulateMesh through GenerateSimpleSprite to
 * GetDrawingDimensions. So setSprite can show a sprite from outside the sequence, but the next
 * step replaces it.
 */
#include "ui/ImageAnimation.h"

#include <cmath>

#include "engine/assets/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "ui/SceneSprites.h"

using namespace engine;

void ImageAnimation::setSprite(SpritePtr s) {
    m_Sprite = std::move(s);
    SetAllDirty();
}

void ImageAnimation::setPreserveAspect(bool v) {
    if (SetStruct(m_PreserveAspect, v)) SetVerticesDirty();
}

bool ImageAnimation::hasBorder() const {
    if (!m_Sprite) return false;
    const Vector4 b = m_Sprite->border;
    return b.x * b.x + b.y * b.y + b.z * b.z + b.w * b.w > 0;
}

// Sprite density over canvas density, with 100 used for a missing sprite or canvas. A sprite of
// 200 on a canvas of 100 gives 2, so SetNativeSize makes 64 pixels 32 units wide.
float ImageAnimation::pixelsPerUnit() const {
    const float spritePpu = m_Sprite ? m_Sprite->pixelsPerUnit : 100.0f;
    const Canvas* c = canvas();
    const float reference = c ? c->referencePixelsPerUnit : 100.0f;
    return spritePpu / reference;
}

void ImageAnimation::SetNativeSize() {
    if (!m_Sprite) return;
    RectTransform* rt = rectTransform();
    // The anchors are brought together first because sizeDelta is the size itself only when they
    // coincide; with stretched anchors it would be added to the anchored span.
    rt->setAnchorMax(rt->anchorMin());
    const float ppu = pixelsPerUnit();
    rt->setSizeDelta({m_Sprite->rect.width / ppu, m_Sprite->rect.height / ppu});
    SetAllDirty();
}

bool ImageAnimation::SetColor(Color& current, Color newValue) {
    if (current.r == newValue.r && current.g == newValue.g && current.b == newValue.b && current.a == newValue.a)
        return false;
    current = newValue;
    return true;
}

TexturePtr ImageAnimation::ownTexture() const { return m_Sprite ? m_Sprite->texture : nullptr; }

// Enabling restarts the sequence position, but m_Sprite and mUpdate are kept: the sprite shown
// before stays until the next due step, which moves on from index 0.
void ImageAnimation::OnEnable() {
    MaskableGraphic::OnEnable();
    mIndex = 0;
}

// Wraps by whole turns: with max 4, -1 becomes 3 and 4 becomes 0. A max below 1 returns at once,
// since with 0 the loops would not end.
float ImageAnimation::RepeatIndex(float val, float max) {
    if (max < 1) return 0;
    while (val < 0) val += max;
    while (val >= max) val -= max;
    return val;
}

void ImageAnimation::Update() {
    // Zero means stopped, and leaving here also keeps the division by framerate below from seeing
    // it.
    if (framerate == 0) return;
    const float now = Time::unscaledTime();
    if (!(now > mUpdate)) return;
    // Nothing to show: no step, so the index and due time stay as they are.
    if (!sprites || sprites->empty()) return;
    const float d = framerate >= 1 ? 1.0f : -1.0f;
    const int n = static_cast<int>(sprites->size());
    mIndex = RepeatIndex(mIndex + d, static_cast<float>(n));
    // The next step is timed from now, not from the missed due time, so a slow frame delays the
    // sequence instead of skipping sprites. A framerate of -8 steps back by one, at least 0.125
    // seconds apart.
    mUpdate = now + std::fabs(1.0f / static_cast<float>(framerate));
    // setIndex accepts fractions, so 2.5 shows sprite 2.
    m_Sprite = (*sprites)[static_cast<size_t>(std::floor(mIndex))];
    SetAllDirty();
    // Playing forwards through 4 sprites, the step from 2 to 3 selects the last one and
    // deactivates the object in the same call; the next enable starts at index 0 again.
    if (!m_isLoop && mIndex == static_cast<float>(n - 1)) gameObject()->SetActive(false);
}

// Gives the quad as left, bottom, right, top, with the transparent padding cut off. A sprite 100
// wide with padding 10 left and 20 right has f.x 0.1 and f.z 0.8, so in a rect from 0 to 200 it
// spans 20 to 160. It needs a sprite, as W and H are divisors; OnPopulateMesh checks for one
// first.
Vector4 ImageAnimation::GetDrawingDimensions(bool shouldPreserveAspect) const {
    const Vector4 padding = m_Sprite ? m_Sprite->padding : Vector4{};
    const Vector2 size = m_Sprite ? m_Sprite->rect.size() : Vector2{};
    Rect r = GetPixelAdjustedRect();
    const float W = std::round(size.x), H = std::round(size.y);
    const Vector4 f{padding.x / W, padding.y / H, (W - padding.z) / W, (H - padding.w) / H};
    if (shouldPreserveAspect && size.x * size.x + size.y * size.y > 0) {
        const float spriteRatio = size.x / size.y;
        const float rectRatio = r.width / r.height;
        const Vector2 pivot = rectTransform()->pivot();
        // The side that is too long is shortened, and the spare room is shared out by the pivot: a
        // 2:1 sprite in a 100 by 100 rect becomes 50 high, and a pivot y of 0.5 lifts it by 25.
        if (spriteRatio > rectRatio) {
            const float oldHeight = r.height;
            r.height = r.width * (1.0f / spriteRatio);
            r.y += (oldHeight - r.height) * pivot.y;
        } else {
            const float oldWidth = r.width;
            r.width = r.height * spriteRatio;
            r.x += (oldWidth - r.width) * pivot.x;
        }
    }
    return {r.x + r.width * f.x, r.y + r.height * f.y, r.x + r.width * f.z, r.y + r.height * f.w};
}

void ImageAnimation::GenerateSimpleSprite(VertexHelper& vh, bool lPreserveAspect) {
    const Vector4 v = GetDrawingDimensions(lPreserveAspect);
    const Vector4 uv = m_Sprite->outerUV();
    const Color32 c = color_.toColor32();
    vh.Clear();
    vh.AddVert({v.x, v.y, 0}, c, {uv.x, uv.y});
    vh.AddVert({v.x, v.w, 0}, c, {uv.x, uv.w});
    vh.AddVert({v.z, v.w, 0}, c, {uv.z, uv.w});
    vh.AddVert({v.z, v.y, 0}, c, {uv.z, uv.y});
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
}

void ImageAnimation::OnPopulateMesh(VertexHelper& vh) {
    if (!m_Sprite) {
        MaskableGraphic::OnPopulateMesh(vh);
        return;
    }
    GenerateSimpleSprite(vh, m_PreserveAspect);
}

// Shrinks two opposite borders in proportion when together they exceed the rect: 30 and 50 on a
// width of 40 are halved to 15 and 25. Index a pairs x with z, then y with w.
Vector4 ImageAnimation::GetAdjustedBorders(Vector4 border, Rect rect) const {
    float b[4] = {border.x, border.y, border.z, border.w};
    const float size[2] = {rect.width, rect.height};
    for (int a = 0; a <= 1; ++a) {
        const float combined = b[a] + b[a + 2];
        if (combined != 0 && combined > size[a]) {
            const float k = size[a] / combined;
            b[a] *= k;
            b[a + 2] *= k;
        }
    }
    return {b[0], b[1], b[2], b[3]};
}

Vector2 ImageAnimation::MapCoordinate(Vector2 local, Rect rect) const {
    const Rect spriteRect = m_Sprite->rect;
    return {local.x * spriteRect.width / rect.width, local.y * spriteRect.height / rect.height};
}

bool ImageAnimation::IsRaycastLocationValid(Vector2 screenPoint, const Camera* eventCamera) {
    // A threshold of 1, the default, or a missing sprite accepts the point without looking at the
    // texture.
    if (m_EventAlphaThreshold >= 1.0f || !m_Sprite) return true;
    Vector2 p;
    RectTransform::ScreenPointToLocalPointInRectangle(rectTransform(), screenPoint, eventCamera, p);
    const Rect r = GetPixelAdjustedRect();
    const Vector2 pivot = rectTransform()->pivot();
    // p arrives relative to the pivot; this moves its origin to the lower left corner of the rect.
    p.x += pivot.x * r.width;
    p.y += pivot.y * r.height;
    // On a rect 200 wide, x 50 becomes 16 for a sprite 64 wide. If its textureRect is also 64 wide
    // and starts at 128, u is 0.25 and x below is 144.
    p = MapCoordinate(p, r);
    const Rect t = m_Sprite->textureRect;
    const float u = p.x / t.width, w = p.y / t.height;
    const float x = t.xMin() + (t.xMax() - t.xMin()) * std::clamp(u, 0.0f, 1.0f);
    const float y = t.yMin() + (t.yMax() - t.yMin()) * std::clamp(w, 0.0f, 1.0f);
    try {
        const Texture* tex = m_Sprite->texture.get();
        if (!tex) throw AssetError("The sprite has no texture.");
        return tex->GetPixelBilinear(x / tex->width(), y / tex->height()).a >= m_EventAlphaThreshold;
    } catch (const AssetError& e) {
        // A texture that cannot be read counts as a hit, so the graphic keeps receiving events.
        Log::error("Using clickAlphaThreshold lower than 1 on Image whose sprite texture cannot be read. " +
                   std::string(e.what()) + " Also make sure to disable sprite packing for this sprite.");
        return true;
    }
}

void ImageAnimation::bindMembers(ClassBinder<ImageAnimation>& b) {
    b.custom(
        "sprites",
        [](ImageAnimation* o) {
            return Variant(widgets::spriteNames(o->sprites ? *o->sprites : std::vector<SpritePtr>{}));
        },
        [](ImageAnimation* o, const Variant& v) {
            // A fresh array is filled, so a refused value keeps the old sequence, and others
            // holding the old array see no change.
            auto list = std::make_shared<std::vector<SpritePtr>>();
            if (!widgets::spritesFromVariant(v, *list)) return false;
            o->sprites = std::move(list);
            return true;
        });
    b.sceneData();  // gameplay code: Sprites (ui/managed/ImageAnimation.cs)
    b.custom(
         "m_Sprite", [](ImageAnimation* o) { return Variant(o->m_Sprite ? o->m_Sprite->name() : std::string()); },
         [](ImageAnimation* o, const Variant& v) {
             auto* s = std::get_if<std::string>(&v);
             if (!s) return false;
             o->setSprite(widgets::spriteFromName(*s));
             return true;
         })
        .doc("The sprite shown now.");
    b.typedAs<SpritePtr>(&ImageAnimation::sprite, &ImageAnimation::setSprite).bind();
    b.field("mIndex", &ImageAnimation::mIndex).doc("The current position in the sequence.");
    b.field("framerate", &ImageAnimation::framerate).doc("Frames per second; the sign gives the direction, 0 stops.");
    b.field("m_isLoop", &ImageAnimation::m_isLoop).doc("Whether the sequence repeats.");
    b.field("m_PreserveAspect", &ImageAnimation::m_PreserveAspect).doc("Fit the quad to the sprite's aspect ratio.");
    b.field("m_EventAlphaThreshold", &ImageAnimation::m_EventAlphaThreshold)
        .doc("Minimum alpha under the pointer for a pointer event.");
    b.field("mUpdate", &ImageAnimation::mUpdate).doc("Unscaled time after which the next step is due.");
    b.property("index", &ImageAnimation::index, &ImageAnimation::setIndex)
        .doc("The position in the sequence; the shown sprite changes at the next step.");
    b.property("Framerate", &ImageAnimation::Framerate, &ImageAnimation::setFramerate)
        .doc("Frames per second; the sign gives the direction, 0 stops.");
    b.property("IsLoop", &ImageAnimation::IsLoop, &ImageAnimation::setIsLoop)
        .doc("Whether the sequence repeats; without, the object is deactivated on the last frame.");
    b.property("preserveAspect", &ImageAnimation::preserveAspect, &ImageAnimation::setPreserveAspect)
        .doc("Fit the quad to the sprite's aspect ratio.");
    b.property("eventAlphaThreshold", &ImageAnimation::eventAlphaThreshold, &ImageAnimation::setEventAlphaThreshold)
        .doc("Minimum alpha of the current frame under the pointer for a pointer event.");
    b.property("hasBorder", &ImageAnimation::hasBorder, nullptr).doc("Whether the current sprite has a border.");
    b.property("pixelsPerUnit", &ImageAnimation::pixelsPerUnit, nullptr)
        .doc("The sprite's pixels per unit over the canvas's reference.");
    b.property("sprite", &ImageAnimation::sprite, &ImageAnimation::setSprite)
        .doc("The sprite shown now; setting it rebuilds the widget.")
        .bind();
    b.declared("get_Sprites", false, ManagedType{"[]", typeid(engine::Sprite)}, {}).doc("The sprites of the sequence.");
    b.declared("set_Sprites", false, {"void"}, {ManagedType{"[]", typeid(engine::Sprite)}})
        .doc("The sprites of the sequence.")
        .args("value");
    // The pieces of the Sprites property (ui/managed/ImageAnimation.cs).
    b.method(
         "__GetSprites",
         +[](ImageAnimation* o) -> std::optional<std::vector<SpritePtr>> {
             if (!o->sprites) return std::nullopt;
             return *o->sprites;
         })
        .bind();
    // Begins a transfer: none gives the null array, which __GetSprites reports as nullopt,
    // otherwise an empty one. __AddSprite then appends one sprite at a time and ignores them while
    // the array is null, so this call has to come first.
    b.method(
         "__NewSprites", +[](ImageAnimation* o,
                             bool none) { o->sprites = none ? nullptr : std::make_shared<std::vector<SpritePtr>>(); })
        .args("none")
        .bind();
    b.method(
         "__AddSprite",
         +[](ImageAnimation* o, SpritePtr sprite) {
             if (o->sprites) o->sprites->push_back(std::move(sprite));
         })
        .args("sprite")
        .bind();
    b.method("setColor", &ImageAnimation::setColor).args("newColor").doc("Sets the graphic's colour.").bind();
    b.method("SetNativeSize", &ImageAnimation::SetNativeSize).doc("Sizes the rectangle to the current sprite.");
}

NH_REGISTER_CLASS(ImageAnimation, "ImageAnimation", engine::MaskableGraphic);
