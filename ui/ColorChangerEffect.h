// A slow colour pulse on a text and/or an image: towards the target colours
// for two seconds, back to the starting colours for two, and so on.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Color.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"

class ColorChangerEffect : public engine::Behaviour {
public:
    engine::Handle<engine::Text> targetText;
    engine::Handle<engine::UIImage> targetImage;
    engine::Color targetTextColor = engine::Color::white();
    engine::Color targetImageColor = engine::Color::white();

    void Start() override;
    void Update() override;
    static void bindMembers(engine::ClassBinder<ColorChangerEffect>& b);

private:
    engine::Color oldTextColor, oldImageColor;
    float time = 0;
    bool toTarget = true;
};
