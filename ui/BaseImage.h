// A minimal sprite graphic: a sprite and an override sprite, layout sizes
// from the sprite and a hit test that accepts every point. Its mesh is the
// plain rectangle; subclasses (CircleImage) draw their own shapes.
#pragma once

#include "engine/assets/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RaycastFilter.h"
#include "ui/SpriteLayoutElement.h"

class BaseImage : public engine::MaskableGraphic, public SpriteLayoutElement, public engine::ICanvasRaycastFilter {
public:
    engine::SpritePtr m_Sprite;
    engine::SpritePtr m_OverrideSprite;

    engine::SpritePtr sprite() const { return m_Sprite; }
    void setSprite(engine::SpritePtr s);
    // The override when present, else the sprite.
    engine::SpritePtr overrideSprite() const { return m_OverrideSprite ? m_OverrideSprite : m_Sprite; }
    void setOverrideSprite(engine::SpritePtr s);
    float pixelsPerUnit() const;

    bool IsRaycastLocationValid(engine::Vector2 screenPoint, const engine::Camera* eventCamera) override;

    static void bindMembers(engine::ClassBinder<BaseImage>& b);

protected:
    engine::TexturePtr ownTexture() const override;
    engine::SpritePtr layoutSprite() const override { return overrideSprite(); }
    float layoutPixelsPerUnit() const override { return pixelsPerUnit(); }
};
