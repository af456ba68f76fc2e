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
    b.field("endTime", &ScaleEffect::endTime).doc("Seconds of one pulse.");
    b.field("loop", &ScaleEffect::loop).doc("Whether the pulse repeats.");
    b.field("isPlay", &ScaleEffect::isPlay).doc("Whether the pulse is running.");
}

NH_REGISTER_CLASS(ScaleEffect, "ScaleEffect", engine::Behaviour);
