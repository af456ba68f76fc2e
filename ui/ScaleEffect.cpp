#include "ui/ScaleEffect.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

using namespace engine;

void ScaleEffect::Update() {
    if (!isPlay) return;
    t += Time::deltaTime();
    const float s = cureScale.Evaluate(t);
    transform()->setLocalScale({s, s, s});
    if (t > endTime) {
        if (loop) t = 0;
        else isPlay = false;
    }
}

void ScaleEffect::bindMembers(ClassBinder<ScaleEffect>& b) {
    b.field("cureScale", &ScaleEffect::cureScale).sceneData();  // a curve or ramp from scene data (its JSON text)
    b.field("endTime", &ScaleEffect::endTime);
    b.field("loop", &ScaleEffect::loop);
    b.field("isPlay", &ScaleEffect::isPlay);
}

NH_REGISTER_CLASS(ScaleEffect, "ScaleEffect", engine::Behaviour);
