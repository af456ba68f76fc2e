// A minimal sprite graphic: a sprite and an override sprite, layout sizes
// from the sprite and a hit test that accepts every point. Its mesh is the
// plain rectangle; subclasses (CircleImage) draw their own shapes.
#pragma once

#include "engine/assets/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RaycastFilter.h"

class BaseImage : public engine::MaskableGraphic,
                  public engine::ILayoutElement,
                  public engine::ICanvasRaycastFilter {
public:
    engine::SpritePtr m_Sprite;
    engine::SpritePtr m_OverrideSprite;

    engine::SpritePtr sprite() const { return m_Sprite; }
    void setSprite(engine::SpritePtr s);
    // The override when present, else the sprite.
    engine::SpritePtr overrideSprite() const { return m_OverrideSprite ? m_OverrideSprite : m_Sprite; }
    void setOverrideSprite(engine::SpritePtr s);
    float pixelsPerUnit() const;

    void OnBeforeSerialize() {}
    void OnAfterDeserialize() {}
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float minWidth() const override { return 0; }
    float preferredWidth() const override;
    float flexibleWidth() const override { return -1; }
    float minHeight() const override { return 0; }
    float preferredHeight() const override;
    float flexibleHeight() const override { return -1; }
    int layoutPriority() const override { return 0; }
    bool IsRaycastLocationValid(engine::Vector2 screenPoint, const engine::Camera* eventCamera) override;

    static void bindMembers(engine::ClassBinder<BaseImage>& b);

protected:
    engine::TexturePtr ownTexture() const override;
};
