/*
 * Turns pointer events into a scale tween and a repeating event. Pressing starts the tween and the
 * repeat timer, and Update fires the event while the pressed flag stays set. Releasing, leaving or
 * entering clears that flag, but only a release starts the tween back to 1.
 */
#include "ui/BtnScaleEffect.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/UIFields.h"

using namespace engine;

void BtnScaleEffect::OnPointerDown(PointerEventData&) {
    isPointDown = true;
    // Starting the timer here delays the first repeat by a full interval after the press.
    lastInvokeTime = Time::time();
    tweener = Tween::ScaleTo(transform(), scaleSize, time).SetEase(Ease::Linear).SetUnscaledTime(true);
}

void BtnScaleEffect::OnPointerUp(PointerEventData&) {
    isPointDown = false;
    tweener = Tween::ScaleTo(transform(), {1, 1, 1}, time).SetEase(Ease::Linear).SetUnscaledTime(true);
}

void BtnScaleEffect::OnPointerEnter(PointerEventData&) {
    isPointDown = false;
    isPointEnter = true;
}

void BtnScaleEffect::OnPointerExit(PointerEventData&) {
    isPointDown = false;
    isPointEnter = false;
}

void BtnScaleEffect::Update() {
    if (!isPointDown) return;
    const float now = Time::time();
    // At most one event per frame, timed from the last one: with interval 0.1 and frames of 0.04,
    // it fires 0.12 after the press and again 0.12 later.
    if (interval < now - lastInvokeTime) {
        m_OnLongpress.Invoke();
        lastInvokeTime = now;
    }
}

void BtnScaleEffect::bindMembers(ClassBinder<BtnScaleEffect>& b) {
    b.field("time", &BtnScaleEffect::time).doc("Seconds of the scale tween.");
    b.field("scaleSize", &BtnScaleEffect::scaleSize).doc("The scale while pressed.");
    b.field("isPointDown", &BtnScaleEffect::isPointDown).doc("Whether the button is pressed.");
    b.field("isPointEnter", &BtnScaleEffect::isPointEnter).doc("Whether the pointer is over the button.");
    engine::ui::bindEvent(b, "m_OnLongpress", &BtnScaleEffect::m_OnLongpress);
    b.field("interval", &BtnScaleEffect::interval).doc("Seconds between long-press repeats.");
}

NH_REGISTER_CLASS(BtnScaleEffect, "BtnScaleEffect", engine::Behaviour);
