#include "ui/UIMoveEffect.h"

#include <cmath>

#include "engine/core/Time.h"
#include "ui/WidgetFields.h"

using namespace engine;

namespace {
float distance(Vector2 a, Vector2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
// A zero-length direction gives no movement.
Vector2 towards(Vector2 from, Vector2 to) {
    const float d = distance(from, to);
    return d > 1e-5f ? (to - from) * (1.0f / d) : Vector2{};
}
}  // namespace

void UIMoveEffect::Start() {
    rectTs = rectTransformOf(gameObject());
    if (bLoop) target = endPos;
}

void UIMoveEffect::Update() {
    if (!rectTs) return;
    Vector2 p = rectTs->anchoredPosition();
    const float step = speed * Time::deltaTime();
    // Looping raises both flags each frame, so switching bLoop off leaves bPlay set and the next
    // Update starts one run from begPos.
    if (bLoop) {
        bPlay = isPlaying = true;
        p = p + towards(p, target) * step;
        if (distance(p, endPos) < step) target = begPos;
        if (distance(p, begPos) < step) target = endPos;
    } else {
        if (bPlay) {
            isPlaying = true;
            bPlay = false;
            p = begPos;
        }
        if (isPlaying) {
            p = p + towards(p, endPos) * step;
            // With a step of 1 and 0.4 left, the position snaps to endPos, so the run ends exactly
            // there.
            if (distance(p, endPos) < step) {
                p = endPos;
                isPlaying = false;
            }
        }
    }
    rectTs->setAnchoredPosition(p);
}

void UIMoveEffect::bindMembers(ClassBinder<UIMoveEffect>& b) {
    b.field("bPlay", &UIMoveEffect::bPlay).doc("Whether the rectangle moves.");
    widgets::bindVector2(b, "begPos", &UIMoveEffect::begPos);
    b.doc("The anchored position the move starts from.");
    widgets::bindVector2(b, "endPos", &UIMoveEffect::endPos);
    b.doc("The anchored position the move ends at.");
    b.field("speed", &UIMoveEffect::speed).doc("Units per second.");
    b.field("bLoop", &UIMoveEffect::bLoop).doc("Whether it moves back and forth.");
    b.method("Play", &UIMoveEffect::Play).doc("Moves once from begPos to endPos.");
}

NH_REGISTER_CLASS(UIMoveEffect, "UIMoveEffect", engine::Behaviour);
