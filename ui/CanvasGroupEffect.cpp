/*
 * Moves an object upward while lowering its group's alpha, then deactivates it; the next enable
 * resets position, alpha and clock before playing again.
 */
#include "ui/CanvasGroupEffect.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "ui/LocalPosition.h"

using namespace engine;

void CanvasGroupEffect::OnEnable() {
    // Without a group the effect is not started and nothing is reset.
    if (!group) return;
    play = true;
    widgets::setLocalPosition(transform(), {0, 0, 0});
    group->alpha = 1;
    time = 0;
}

void CanvasGroupEffect::Update() {
    if (!play) return;
    const float dt = Time::deltaTime();
    time += dt;
    // A rise of moveSpeed plus the frame time each frame, as the tip has always moved.
    widgets::setLocalPosition(transform(), transform()->localPosition() + Vector3{0, moveSpeed + dt, 0});
    // The slope takes alpha from 1 to 0 in endTime: at 3 seconds, a 0.03 second frame removes
    // 0.01.
    if (group) group->alpha += (-1.0f / endTime) * dt;
    if (time > endTime) {
        play = false;
        gameObject()->SetActive(false);
        widgets::setLocalPosition(transform(), {0, 0, 0});
    }
}

void CanvasGroupEffect::bindMembers(ClassBinder<CanvasGroupEffect>& b) {
    b.field("group", &CanvasGroupEffect::group).doc("The canvas group that fades.");
    b.field("endTime", &CanvasGroupEffect::endTime).doc("Seconds the tip rises and fades.");
    b.field("moveSpeed", &CanvasGroupEffect::moveSpeed).doc("Rise speed in units per second.");
}

NH_REGISTER_CLASS(CanvasGroupEffect, "CanvasGroupEffect", engine::Behaviour);
