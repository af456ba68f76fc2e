/*
 * Moves the opacity of the CanvasGroup on its object towards maxAplha while IsShow is set,
 * otherwise towards 0; Start begins at 0 with IsShow on.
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
    // Seconds per full unit of opacity: with StatTime 5 and maxAplha 0.5 the fade in takes 2.5 s.
    const float rate = IsShow ? StatTime : -EndTime;
    if (rate != 0) group->alpha += engine::Time::deltaTime() / rate;
    if (IsShow && group->alpha > maxAplha) group->alpha = maxAplha;
    if (!IsShow && group->alpha < 0.05f) group->alpha = 0;
}

void FlakesEffect::bindMembers(engine::ClassBinder<FlakesEffect>& b) {
    b.field("IsShow", &FlakesEffect::IsShow)
        .field("StatTime", &FlakesEffect::StatTime)
        .field("EndTime", &FlakesEffect::EndTime)
        .field("maxAplha", &FlakesEffect::maxAplha);
}

NH_REGISTER_CLASS(FlakesEffect, "FlakesEffect", engine::Behaviour);
