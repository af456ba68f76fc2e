/*
 * Start takes the material from the MeshRenderer on the same object and aims at the dark colour;
 * without a material Update does nothing. Update picks the end to head for, counts the hold down
 * and moves the colour only once waitetime has run out.
 */
#include "ui/DestCenterEffect.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "ui/WidgetFields.h"

using namespace engine;

void DestCenterEffect::Start() {
    if (auto* r = GetComponent<MeshRenderer>()) mat = r->material();
    target = color_Dark;
}

void DestCenterEffect::Update() {
    if (!mat) return;
    const float dt = Time::deltaTime();
    if (mat->color().r > color_light.r - 0.01f) {
        // The hold is loaded only on arrival, while target is still light; the next line turns
        // target to dark, so frames spent waiting at the light end do not reload it.
        if (target == color_light) waitetime = maxWaitTime;
        target = color_Dark;
    }
    waitetime -= dt;
    if (mat->color().r < color_Dark.r + 0.01f) target = color_light;
    if (waitetime <= 0) mat->setColor(Color::Lerp(mat->color(), target, LerpSpeed * dt));
}

void DestCenterEffect::bindMembers(ClassBinder<DestCenterEffect>& b) {
    b.field("LerpSpeed", &DestCenterEffect::LerpSpeed).doc("How fast the colour swings.");
    widgets::bindColor(b, "color_light", &DestCenterEffect::color_light);
    b.doc("The colour at the light end.");
    widgets::bindColor(b, "color_Dark", &DestCenterEffect::color_Dark);
    b.doc("The colour at the dark end.");
    widgets::bindColor(b, "target", &DestCenterEffect::target);
    b.doc("The end the colour swings towards now.");
    b.field("maxWaitTime", &DestCenterEffect::maxWaitTime).doc("Seconds the light end is held.");
    b.field("waitetime", &DestCenterEffect::waitetime).doc("Seconds held so far.");
}

NH_REGISTER_CLASS(DestCenterEffect, "DestCenterEffect", engine::Behaviour);
