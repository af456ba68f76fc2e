/*
 * Copies the target's position onto this object on each LateUpdate; with an empty target the
 * object stays where it is.
 */
#include "ui/FollowTransform.h"

#include "ui/LocalPosition.h"

using namespace engine;

void FollowTransform::LateUpdate() {
    if (target) widgets::setPosition(transform(), target->position());
}

void FollowTransform::bindMembers(ClassBinder<FollowTransform>& b) {
    b.field("target", &FollowTransform::target).doc("The transform followed.");
}

NH_REGISTER_CLASS(FollowTransform, "FollowTransform", engine::Behaviour);
