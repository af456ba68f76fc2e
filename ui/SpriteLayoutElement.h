// The layout-element values and serialization callbacks shared by the
// single-sprite graphics (BaseImage, ImageAnimation): minimum 0, preferred
// the drawn sprite's rectangle in canvas units, flexible -1, priority 0.
// The graphic says which sprite it draws and its pixels per unit.
#pragma once

#include "engine/assets/Sprite.h"
#include "engine/ui/LayoutElement.h"

class SpriteLayoutElement : public engine::ILayoutElement {
public:
    void OnBeforeSerialize() {}
    void OnAfterDeserialize() {}
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float minWidth() const override { return 0; }
    float preferredWidth() const override {
        const engine::SpritePtr s = layoutSprite();
        return s ? s->rect.width / layoutPixelsPerUnit() : 0;
    }
    float flexibleWidth() const override { return -1; }
    float minHeight() const override { return 0; }
    float preferredHeight() const override {
        const engine::SpritePtr s = layoutSprite();
        return s ? s->rect.height / layoutPixelsPerUnit() : 0;
    }
    float flexibleHeight() const override { return -1; }
    int layoutPriority() const override { return 0; }

protected:
    virtual engine::SpritePtr layoutSprite() const = 0;
    virtual float layoutPixelsPerUnit() const = 0;
};
