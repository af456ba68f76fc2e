/*
 * Runs a three-phase loop on the object's local position. Start places it at begPos and hides the
 * three looks. Each Update shows the look of the current phase, then either adds to the pause
 * timer or steps towards target. Arrival starts the pause, and the end of the pause picks the next
 * target from where the object stands, so state, target and time together carry the loop from
 * frame to frame.
 */
#include "city/BuildEffect.h"

#include "city/CityFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

using engine::Vector3;

namespace {
void show(const engine::Handle<engine::GameObject>& go, bool visible) {
    if (go) go->SetActive(visible);
}
}  // namespace

void BuildEffect::Start() {
    state = begState;
    show(state1, false);
    show(state2, false);
    show(state3, false);
    transform()->setLocalPosition(begPos);
    target = endPos;
}

void BuildEffect::Update() {
    // The looks follow state as it was when the frame began, so a phase entered further down shows
    // its look one frame later.
    show(state1, state == 1);
    show(state2, state == 2);
    show(state3, state == 3);
    const float dt = engine::Time::deltaTime();
    auto* t = transform();
    if (state == 3) {
        time += dt;
        // The pause ends on the first frame past buildTime: with buildTime 1 and frames of 0.25 s,
        // the fourth frame reaches 1.0 and still waits, the fifth ends it.
        if (time > buildTime) {
            // This comparison relies on arrival having set the position to target itself, not
            // merely near it.
            if (t->localPosition() == endPos) {
                state = 1;
                target = begPos;
            } else {
                state = 2;
                target = endPos;
            }
            time = 0;
        }
        return;
    }
    const Vector3 to = target - t->localPosition();
    const float len = to.magnitude();
    // Already standing on the target gives length 0; the zero direction avoids a division by zero
    // and lets the arrival test below succeed.
    const Vector3 dir = len > 0 ? to * (1.0f / len) : Vector3{};
    const Vector3 p = t->localPosition() + dir * (moveSpeed * dt);
    t->setLocalPosition(p);
    // Anything closer than 0.1 units counts as arrived, since a step of moveSpeed * dt rarely
    // lands exactly on the point.
    if ((target - p).magnitude() < 0.1f) {
        state = 3;
        t->setLocalPosition(target);
    }
}

std::string BuildEffect::begPosText() const { return CityFields::vectorText(begPos); }
void BuildEffect::setBegPosText(std::string v) { CityFields::vectorFromText(v, begPos, "BuildEffect.begPos"); }
std::string BuildEffect::endPosText() const { return CityFields::vectorText(endPos); }
void BuildEffect::setEndPosText(std::string v) { CityFields::vectorFromText(v, endPos, "BuildEffect.endPos"); }

void BuildEffect::bindMembers(engine::ClassBinder<BuildEffect>& b) {
    b.field("state", &BuildEffect::state)
        .doc("Phase: 1 = moving back to begPos, 2 = moving to endPos, 3 = pausing.")
        .field("buildTime", &BuildEffect::buildTime)
        .doc("Pause length in seconds.")
        .field("moveSpeed", &BuildEffect::moveSpeed)
        .doc("Speed in local units per second.")
        .field("begState", &BuildEffect::begState)
        .doc("Phase at start.")
        // Scene data gives the points as "x,y[,z]" texts; gameplay code as vectors.
        .property("begPos", &BuildEffect::begPosText, &BuildEffect::setBegPosText)
        .typedAs<engine::Vector3>([](BuildEffect* o) { return o->begPos; },
                                  [](BuildEffect* o, engine::Vector3 v) { o->begPos = v; })
        .doc("The start point, in local coordinates.")
        .bind()
        .property("endPos", &BuildEffect::endPosText, &BuildEffect::setEndPosText)
        .typedAs<engine::Vector3>([](BuildEffect* o) { return o->endPos; },
                                  [](BuildEffect* o, engine::Vector3 v) { o->endPos = v; })
        .doc("The end point, in local coordinates.")
        .bind()
        .field("state1", &BuildEffect::state1)
        .doc("The look shown in phase 1.")
        .field("state2", &BuildEffect::state2)
        .doc("The look shown in phase 2.")
        .field("state3", &BuildEffect::state3)
        .doc("The look shown in phase 3.");
}

NH_REGISTER_CLASS(BuildEffect, "BuildEffect", engine::Behaviour);
