/*
 * Start records the colours the text and image have at that moment, and Update then eases each
 * towards its target or back to that record, flipping toTarget once more than two seconds have
 * added up. Either handle may be empty and is then skipped.
 */
#include "ui/ColorChangerEffect.h"

#include "engine/core/Time.h"
#include "ui/WidgetFields.h"

using namespace engine;

void ColorChangerEffect::Start() {
    if (targetText) oldTextColor = targetText->color();
    if (targetImage) oldImageColor = targetImage->color();
}

void ColorChangerEffect::Update() {
    const float dt = Time::deltaTime();
    // Lerp starts from the current colour, so each frame closes a dt share of the remaining gap:
    // in two seconds of small steps about 86%, not the whole.
    if (targetText)
        targetText->setColor(Color::Lerp(targetText->color(), toTarget ? targetTextColor : oldTextColor, dt));
    if (targetImage)
        targetImage->setColor(Color::Lerp(targetImage->color(), toTarget ? targetImageColor : oldImageColor, dt));
    time += dt;
    if (time > 2.0f) {
        time = 0;
        toTarget = !toTarget;
    }
}

void ColorChangerEffect::bindMembers(ClassBinder<ColorChangerEffect>& b) {
    b.field("targetText", &ColorChangerEffect::targetText).doc("The text that pulses.");
    b.field("targetImage", &ColorChangerEffect::targetImage).doc("The image that pulses.");
    widgets::bindColor(b, "targetTextColor", &ColorChangerEffect::targetTextColor);
    b.doc("The colour the text pulses towards.");
    widgets::bindColor(b, "targetImageColor", &ColorChangerEffect::targetImageColor);
    b.doc("The colour the image pulses towards.");
}

NH_REGISTER_CLASS(ColorChangerEffect, "ColorChangerEffect", engine::Behaviour);
