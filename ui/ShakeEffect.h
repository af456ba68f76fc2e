// A local-position shake along `curveX` / `curveY` for `life` seconds, once
// after Play() or repeated with `loop` (each shake rests where the last ended).
#pragma once

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

class ShakeEffect : public engine::Behaviour {
public:
    bool loop = false;
    engine::AnimationCurve curveX, curveY;
    float life = 0.5f;
    bool isPlay = false;

    void Play();
    void Start() override;
    void Update() override;
    static void bindMembers(engine::ClassBinder<ShakeEffect>& b);

private:
    float t = 0;
    engine::Vector3 pos;
};
