/*
 * Restarts a clock on each enable and drives the object's local scale from a curve until that
 * clock passes the end time.
 */
#include "ui/ActiveScaleEffect.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

using namespace engine;

void ActiveScaleEffect::OnEnable() {
    isPlay = true;
    t = 0;
}

void ActiveScaleEffect::Update() {
    if (!isPlay) return;
    t += Time::deltaTime();
    const float s = cureScale.Evaluate(t);
    transform()->setLocalScale({s, s, s});
    // The test comes after the curve's value is set, so the last frame ends at exactly 1.
    if (t > endTime) {
        transform()->setLocalScale({1, 1, 1});
        isPlay = false;
    }
}

void ActiveScaleEffect::bindMembers(ClassBinder<ActiveScaleEffect>& b) {
    b.field("cureScale", &ActiveScaleEffect::cureScale).sceneData();  // a curve or ramp from scene data (its JSON text)
    b.field("endTime", &ActiveScaleEffect::endTime).doc("Seconds the pop-in lasts.");
}

NH_REGISTER_CLASS(ActiveScaleEffect, "ActiveScaleEffect", engine::Behaviour);
