/*
 * Update advances one transform's local x by speed times frame time, so the pace does not depend
 * on the frame rate.
 */
#include "city/FlakesMoveEffect.h"

#include "engine/core/Time.h"

void FlakesMoveEffect::Update() {
    if (!MoveItem1) return;
    const float x = MoveItem1->localPosition().x + speed * engine::Time::deltaTime();
    // Wrapping drops the overshoot, and y and z become zero.
    MoveItem1->setLocalPosition({x >= 4097.1f ? -4097.1f : x, 0, 0});
}

void FlakesMoveEffect::bindMembers(engine::ClassBinder<FlakesMoveEffect>& b) {
    b.field("MoveItem1", &FlakesMoveEffect::MoveItem1)
        .doc("The snow-flake band that scrolls.")
        .field("speed", &FlakesMoveEffect::speed)
        .doc("Scroll speed in units per second.");
}

NH_REGISTER_CLASS(FlakesMoveEffect, "FlakesMoveEffect", engine::Behaviour);
