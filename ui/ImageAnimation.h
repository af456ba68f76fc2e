// A UI graphic that shows one sprite of a sequence at a time and steps
// through it at `framerate` frames per second of unscaled time, so it keeps
// playing while the game is paused. Otherwise it draws like a simple image:
// one quad with the sprite's transparent margins trimmed, optional aspect
// fit, native size, layout sizes from the sprite and an alpha hit test.
#pragma once

#include <memory>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/math/Vector3.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RaycastFilter.h"
#include "ui/SetPropertyUtilityExt.h"
#include "ui/SpriteLayoutElement.h"

class ImageAnimation : public engine::MaskableGraphic, public SpriteLayoutElement, public engine::ICanvasRaycastFilter {
public:
    using SpriteArray = std::shared_ptr<std::vector<engine::SpritePtr>>;

    // The caller's array is held, not copied.
    SpriteArray sprites;
    float mIndex = 0;
    int framerate = 0;
    bool m_isLoop = true;
    engine::SpritePtr m_Sprite;
    bool m_PreserveAspect = false;
    float m_EventAlphaThreshold = 1.0f;
    float mUpdate = 0;

    SpriteArray Sprites() const { return sprites; }
    void setSprites(SpriteArray s) { sprites = std::move(s); }
    float index() const { return mIndex; }
    void setIndex(float v) { mIndex = v; }
    int Framerate() const { return framerate; }
    void setFramerate(int v) { framerate = v; }
    bool IsLoop() const { return m_isLoop; }
    void setIsLoop(bool v) { m_isLoop = v; }
    engine::SpritePtr sprite() const { return m_Sprite; }
    void setSprite(engine::SpritePtr s);
    bool preserveAspect() const { return m_PreserveAspect; }
    void setPreserveAspect(bool v);
    float eventAlphaThreshold() const { return m_EventAlphaThreshold; }
    void setEventAlphaThreshold(float v) { m_EventAlphaThreshold = v; }

    bool hasBorder() const;
    float pixelsPerUnit() const;
    void setColor(engine::Color newColor) { Graphic::setColor(newColor); }
    void SetNativeSize();

    // Change-detecting setters (floating-point colours; value and reference
    // types as the widgets' shared ones).
    static bool SetColor(engine::Color& current, engine::Color newValue);
    template <class T>
    static bool SetStruct(T& current, const T& newValue) {
        return SetPropertyUtilityExt::SetStruct(current, newValue);
    }
    template <class T>
    static bool SetClass(std::shared_ptr<T>& current, const std::shared_ptr<T>& newValue) {
        return SetPropertyUtilityExt::SetClass(current, newValue);
    }

    bool IsRaycastLocationValid(engine::Vector2 screenPoint, const engine::Camera* eventCamera) override;

    void Update() override;

    static void bindMembers(engine::ClassBinder<ImageAnimation>& b);

protected:
    void OnEnable() override;
    void OnPopulateMesh(engine::VertexHelper& vh) override;
    engine::TexturePtr ownTexture() const override;
    engine::SpritePtr layoutSprite() const override { return m_Sprite; }
    float layoutPixelsPerUnit() const override { return pixelsPerUnit(); }

private:
    static float RepeatIndex(float val, float max);
    engine::Vector4 GetDrawingDimensions(bool shouldPreserveAspect) const;
    void GenerateSimpleSprite(engine::VertexHelper& vh, bool lPreserveAspect);
    engine::Vector4 GetAdjustedBorders(engine::Vector4 border, engine::Rect rect) const;
    engine::Vector2 MapCoordinate(engine::Vector2 local, engine::Rect rect) const;

    friend class ImageAnimationAccess;  // tests reach the private helpers
};
