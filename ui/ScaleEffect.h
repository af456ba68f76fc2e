// A scale pulse along `cureScale`, repeated every `endTime` seconds or
// played once (the last scale then stays).
#pragma once

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"

class ScaleEffect : public engine::Behaviour {
public:
    engine::AnimationCurve cureScale;
    float endTime = 0.2f;
    bool loop = true;
    bool isPlay = false;

    void Start() override { isPlay = true; }
    void Update() override;
    static void bindMembers(engine::ClassBinder<ScaleEffect>& b);

private:
    float t = 0;
};
