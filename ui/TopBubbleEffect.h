// A bubble swinging above an object: rotation about z by `curveRotate` x 10
// degrees over a 3-second cycle, started at a random phase.
#pragma once

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"

class TopBubbleEffect : public engine::Behaviour {
public:
    engine::AnimationCurve curveRotate;
    bool isPlay = false;

    void Start() override;
    void Update() override;
    static void bindMembers(engine::ClassBinder<TopBubbleEffect>& b);

private:
    float t = 0;
    float endTime = 3.0f;
};
