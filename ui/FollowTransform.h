// Keeps its object on another object's world position, after all per-frame updates.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"

class FollowTransform : public engine::Behaviour {
public:
    void LateUpdate() override;
    static void bindMembers(engine::ClassBinder<FollowTransform>& b);

private:
    engine::Handle<engine::Transform> target;
};
