// A pop-in each time the object is enabled: the scale follows `cureScale`
// for `endTime` seconds, then snaps back to 1.
#pragma once

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"

class ActiveScaleEffect : public engine::Behaviour {
public:
    engine::AnimationCurve cureScale;
    float endTime = 0.2f;

    void OnEnable() override;
    void Update() override;
    static void bindMembers(engine::ClassBinder<ActiveScaleEffect>& b);

private:
    bool isPlay = false;
    float t = 0;
};
