/*
 * Start makes the layer fully transparent, then Update moves the group's alpha each frame, towards
 * maxAplha or towards zero as IsShow says.
 */
#include "city/FlakesEffect.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

void FlakesEffect::Start() {
    group = GetComponent<engine::CanvasGroup>();
    IsShow = true;
    if (group) group->alpha = 0;
}

void FlakesEffect::Update() {
    if (!group) return;
    const float rate = IsShow ? StatTime : -EndTime;
    // A zero duration skips the step, which avoids dividing by zero.
    if (rate != 0) group->alpha += engine::Time::deltaTime() / rate;
    if (IsShow && group->alpha > maxAplha) group->alpha = maxAplha;
    // Snapping below 0.05 ends the fade at exactly zero and absorbs overshoot into negative
    // values.
    if (!IsShow && group->alpha < 0.05f) group->alpha = 0;
}

void FlakesEffect::bindMembers(engine::ClassBinder<FlakesEffect>& b) {
    b.field("IsShow", &FlakesEffect::IsShow)
        .doc("Whether the layer fades in (true) or out (false).")
        .field("StatTime", &FlakesEffect::StatTime)
        .doc("Seconds the fade in takes.")
        .field("EndTime", &FlakesEffect::EndTime)
        .doc("Seconds the fade out takes.")
        .field("maxAplha", &FlakesEffect::maxAplha)
        .doc("The opacity the layer fades in to.");
}

NH_REGISTER_CLASS(FlakesEffect, "FlakesEffect", engine::Behaviour);
