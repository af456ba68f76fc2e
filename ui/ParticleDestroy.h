// Destroys its object after `life` seconds; a life at or below 0 never does.
#pragma once

#include "engine/core/Component.h"

class ParticleDestroy : public engine::Behaviour {
public:
    float life = 2.0f;
    void Update() override;
    static void bindMembers(engine::ClassBinder<ParticleDestroy>& b);
};
