/*
 * Holds two sprites and picks the one to show: the override if set, otherwise the plain one. Both
 * setters mark the whole graphic dirty only when SetClass reports true. The texture follows the
 * sprite picked, while the pixel density is taken from the plain sprite alone. Bound writes go
 * through the same setters, so they too can trigger a rebuild.
 */
#include "ui/BaseImage.h"

#include "engine/ui/Canvas.h"
#include "ui/SceneSprites.h"
#include "ui/SetPropertyUtilityExt.h"

using namespace engine;

void BaseImage::setSprite(SpritePtr s) {
    if (SetPropertyUtilityExt::SetClass(m_Sprite, s)) SetAllDirty();
}

void BaseImage::setOverrideSprite(SpritePtr s) {
    if (SetPropertyUtilityExt::SetClass(m_OverrideSprite, s)) SetAllDirty();
}

float BaseImage::pixelsPerUnit() const {
    // A ratio: a sprite of 200 on a canvas of 100 gives 2. A missing sprite or canvas counts as
    // 100, so with neither the result is 1.
    const float spritePpu = m_Sprite ? m_Sprite->pixelsPerUnit : 100.0f;
    const Canvas* c = canvas();
    return spritePpu / (c ? c->referencePixelsPerUnit : 100.0f);
}

bool BaseImage::IsRaycastLocationValid(Vector2, const Camera*) { return true; }

TexturePtr BaseImage::ownTexture() const {
    const SpritePtr s = overrideSprite();
    // A missing sprite, or one without a texture, draws with the white texture.
    return s && s->texture ? s->texture : Texture::whiteTexture();
}

void BaseImage::bindMembers(ClassBinder<BaseImage>& b) {
    auto spriteField = [&b](const char* name, auto setter, auto getter) {
        b.custom(
            name,
            [getter](BaseImage* o) {
                SpritePtr s = getter(o);
                return Variant(s ? s->name() : std::string());
            },
            [setter](BaseImage* o, const Variant& v) {
                auto* s = std::get_if<std::string>(&v);
                // Anything but a string is refused and leaves the sprite unchanged.
                if (!s) return false;
                setter(o, widgets::spriteFromName(*s));
                return true;
            });
        // Scene data names the sprite; gameplay code hands the sprite itself.
        b.template typedAs<SpritePtr>(getter, setter).bind();
    };
    spriteField(
        "sprite", [](BaseImage* o, SpritePtr s) { o->setSprite(std::move(s)); },
        [](BaseImage* o) { return o->m_Sprite; });
    b.doc("The sprite shown; setting it rebuilds the widget.");
    spriteField(
        "overrideSprite", [](BaseImage* o, SpritePtr s) { o->setOverrideSprite(std::move(s)); },
        [](BaseImage* o) { return o->overrideSprite(); });
    b.doc("The sprite shown in place of sprite; reads sprite when none is set.");
    // The fields under their own names, as ImageAnimation's are.
    spriteField(
        "m_Sprite", [](BaseImage* o, SpritePtr s) { o->setSprite(std::move(s)); },
        [](BaseImage* o) { return o->m_Sprite; });
    b.doc("The sprite field itself (see sprite).");
    // Reads the raw field, unlike overrideSprite, whose fallback would hide that no override is
    // set.
    spriteField(
        "m_OverrideSprite", [](BaseImage* o, SpritePtr s) { o->setOverrideSprite(std::move(s)); },
        [](BaseImage* o) { return o->m_OverrideSprite; });
    b.doc("The override sprite field itself, none when not set.");
    b.property("pixelsPerUnit", &BaseImage::pixelsPerUnit, nullptr)
        .doc("The sprite's pixels per unit over the canvas's reference.");
}

NH_REGISTER_CLASS(BaseImage, "BaseImage", engine::MaskableGraphic);
