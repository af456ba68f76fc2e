// A breathing light on a mesh: its material colour swings between light and
// dark, holding `maxWaitTime` seconds at the light end. Only the red channel
// decides arrival at either end.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"

class DestCenterEffect : public engine::Behaviour {
public:
    float LerpSpeed = 20;
    engine::MaterialPtr mat;
    engine::Color color_light = engine::Color::white();
    engine::Color color_Dark{0.6f, 0.6f, 0.6f, 1};
    engine::Color target = engine::Color::white();
    float maxWaitTime = 0;
    float waitetime = 0;

    void Start() override;
    void Update() override;
    static void bindMembers(engine::ClassBinder<DestCenterEffect>& b);
};
