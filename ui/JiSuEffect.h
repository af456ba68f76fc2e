// Spins one part continuously: `speed` degrees about its own z axis every
// frame (per frame, not per second).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"

class JiSuEffect : public engine::Behaviour {
public:
    engine::Handle<engine::Transform> tsZhizheng;
    float speed = -5.0f;

    void Update() override;
    static void bindMembers(engine::ClassBinder<JiSuEffect>& b);
};
