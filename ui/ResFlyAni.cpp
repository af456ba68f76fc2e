#include "ui/ResFlyAni.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "ui/LocalPosition.h"

using namespace engine;

void ResFlyAni::Show(int _id, Vector3 _curPos, Vector3 endPos) {
    if (_id == 7) widgets::setPosition(transform(), _curPos);
    const Vector3 d = endPos - _curPos;
    const float len = d.magnitude();
    // Normalised in 3D, then flattened: the speed drops when the points differ in depth.
    _dis = len > 1e-5f ? d * (1.0f / len) : Vector3{};
    _dis.z = 0;
    _endPos = endPos;
    _isShow = true;
}

void ResFlyAni::Update() {
    if (!_isShow) return;
    Transform* t = transform();
    // The step is turned by the object's own rotation, so _dis acts as a local direction.
    // Coinciding points give a zero step.
    widgets::setPosition(t, t->position() + t->rotation() * (_dis * (Time::deltaTime() * 20)));
    if ((t->position() - _endPos).magnitude() <= 1.0f) {
        _isShow = false;
        Destroy(gameObject());
    }
}

void ResFlyAni::bindMembers(ClassBinder<ResFlyAni>& b) {
    b.method("Show", &ResFlyAni::Show)
        .doc("Flies icon _id to _endPos; id 7 starts from _curPos.")
        .args("_id", "_curPos", "_endPos");
}

NH_REGISTER_CLASS(ResFlyAni, "ResFlyAni", engine::Behaviour);
