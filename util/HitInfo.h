// The ray-cast result that the utilities hand to the gameplay code.
#pragma once

#include "engine/physics/Collider.h"

class HitInfo {
public:
    bool flag = false;
    engine::RaycastHit hit;
};
