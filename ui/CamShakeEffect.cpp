/*
 * Offsets an object from a remembered position by two curves over a short time, leaving z as it
 * was.
 */
#include "ui/CamShakeEffect.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "ui/LocalPosition.h"

using namespace engine;

void CamShakeEffect::Play() {
    // Each frame's offset is added to this position, not to the previous frame's, so offsets do
    // not pile up.
    pos = transform()->position();
    isPlay = true;
    t = 0;
}

void CamShakeEffect::Update() {
    if (bSet) {
        // Cleared here so one request gives one shake; the first offset is applied in this same
        // frame.
        bSet = false;
        Play();
    }
    if (!isPlay) return;
    t += Time::deltaTime();
    widgets::setPosition(transform(), {pos.x + curveX.Evaluate(t), pos.y + curveY.Evaluate(t), pos.z});
    if (t > endTime) {
        t = 0;
        isPlay = false;
    }
}

void CamShakeEffect::bindMembers(ClassBinder<CamShakeEffect>& b) {
    b.field("bSet", &CamShakeEffect::bSet).doc("Set to start a shake; cleared when it starts.");
    b.field("curveX", &CamShakeEffect::curveX).sceneData();  // a curve or ramp from scene data (its JSON text)
    b.field("curveY", &CamShakeEffect::curveY).sceneData();  // a curve or ramp from scene data (its JSON text)
    b.field("isPlay", &CamShakeEffect::isPlay).doc("Whether a shake is running.");
    b.method("Play", &CamShakeEffect::Play).doc("Starts a half-second shake.");
}

NH_REGISTER_CLASS(CamShakeEffect, "CamShakeEffect", engine::Behaviour);
