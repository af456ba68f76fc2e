// The UI image widget (UIImage: the pixel buffer of the codecs is Image): a sprite (or the white texture) in a colour, drawn simple or
// filled horizontally by a fill amount, optionally keeping the sprite's
// aspect ratio; native size sets the rectangle to the sprite's size.
#pragma once

#include "engine/assets/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElement.h"

namespace engine {

class UIImage : public MaskableGraphic, public ILayoutElement {
public:
    enum class Type { Simple = 0, Filled = 3 };
    enum class FillMethod { Horizontal = 0 };
    enum class OriginHorizontal { Left = 0, Right = 1 };

    SpritePtr sprite() const { return sprite_; }
    void setSprite(SpritePtr s);
    Type type() const { return type_; }
    void setType(Type t);
    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float f);
    FillMethod fillMethod = FillMethod::Horizontal;
    OriginHorizontal fillOrigin() const { return fillOrigin_; }
    void setFillOrigin(OriginHorizontal o);
    bool preserveAspect() const { return preserveAspect_; }
    void setPreserveAspect(bool p);
    void SetNativeSize();

    // Sprite pixels per unit over the canvas's reference pixels per unit.
    float pixelsPerUnit() const;
    float preferredWidth() const override;
    float preferredHeight() const override;

    static void bindMembers(ClassBinder<UIImage>& b);

protected:
    void OnPopulateMesh(VertexHelper& vh) override;
    TexturePtr ownTexture() const override;

private:
    Rect drawingRect() const;
    SpritePtr sprite_;
    Type type_ = Type::Simple;
    float fillAmount_ = 1;
    OriginHorizontal fillOrigin_ = OriginHorizontal::Left;
    bool preserveAspect_ = false;
};

}  // namespace engine
