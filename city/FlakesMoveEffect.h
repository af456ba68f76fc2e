// Scrolls a snow-flake band to the right and wraps it at 4097.1.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"

class FlakesMoveEffect : public engine::Behaviour {
public:
    engine::Handle<engine::Transform> MoveItem1;
    float speed = 2000.0f;

    static void bindMembers(engine::ClassBinder<FlakesMoveEffect>& b);

protected:
    void Update() override;
};
