// A world-position shake of a camera object for half a second, started by
// Play() or by setting `bSet`.
#pragma once

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

class CamShakeEffect : public engine::Behaviour {
public:
    bool bSet = false;
    engine::AnimationCurve curveX, curveY;
    bool isPlay = false;

    void Play();
    void Update() override;
    static void bindMembers(engine::ClassBinder<CamShakeEffect>& b);

private:
    float t = 0;
    float endTime = 0.5f;
    engine::Vector3 pos;
};
