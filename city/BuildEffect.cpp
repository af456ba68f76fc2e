/*
 * Runs a small state machine that carries an object between two local points. Start places it at
 * begPos with endPos as the target, and Update then either counts down a pause or moves toward the
 * target. Arrival leads to the pause, and the end of the pause picks the next direction from where
 * the object stands.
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
    // The looks follow the state as it was when the frame began; a change made further down shows
    // on the next Update.
    show(state1, state == 1);
    show(state2, state == 2);
    show(state3, state == 3);
    const float dt = engine::Time::deltaTime();
    auto* t = transform();
    if (state == 3) {
        time += dt;
        // The comparison is strict: with buildTime 1 and frames of 0.25 s, the fourth frame
        // reaches 1.0 and still waits, and the fifth ends the pause.
        if (time > buildTime) {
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
    // At zero distance the direction stays zero, which avoids dividing by zero when the object
    // already stands on its target.
    const Vector3 dir = len > 0 ? to * (1.0f / len) : Vector3{};
    const Vector3 p = t->localPosition() + dir * (moveSpeed * dt);
    t->setLocalPosition(p);
    if ((target - p).magnitude() < 0.1f) {
        state = 3;
        // Snapping removes the remainder of up to 0.1, so that the comparison with endPos after
        // the pause can tell which end this is.
        t->setLocalPosition(target);
    }
}

std::string BuildEffect::begPosText() const { return CityFields::vectorText(begPos); }
void BuildEffect::setBegPosText(std::string v) { CityFields::vectorFromText(v, begPos, "BuildEffect.begPos"); }
std::string BuildEffect::endPosText() const { return CityFields::vectorText(endPos); }
void BuildEffect::setEndPosText(std::string v) { CityFields::vectorFromText(v, endPos, "BuildEffect.endPos"); }

void BuildEffect::bindMembers(engine::ClassBinder<BuildEffect>& b) {
    b.field("state", &BuildEffect::state)
        .field("buildTime", &BuildEffect::buildTime)
        .field("moveSpeed", &BuildEffect::moveSpeed)
        .field("begState", &BuildEffect::begState)
        .property("begPos", &BuildEffect::begPosText, &BuildEffect::setBegPosText)
        .property("endPos", &BuildEffect::endPosText, &BuildEffect::setEndPosText)
        .field("state1", &BuildEffect::state1)
        .field("state2", &BuildEffect::state2)
        .field("state3", &BuildEffect::state3);
}

NH_REGISTER_CLASS(BuildEffect, "BuildEffect", engine::Behaviour);
