#include "ui/FollowTransform.h"

using namespace engine;

void FollowTransform::LateUpdate() {
    if (target) transform()->setPosition(target->position());
}

void FollowTransform::bindMembers(ClassBinder<FollowTransform>& b) { b.field("target", &FollowTransform::target); }

NH_REGISTER_CLASS(FollowTransform, "FollowTransform", engine::Behaviour);
