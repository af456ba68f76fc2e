// A half-line for picking: origin and unit direction. Cameras make rays from
// screen points; physics casts them against colliders.
#pragma once

#include <cmath>

#include "engine/math/Vector3.h"

namespace engine {

struct Ray {
    Ray() = default;
    // The direction is normalised; a zero direction stays zero and hits nothing.
    Ray(Vector3 origin, Vector3 direction) : origin_(origin) {
        const float len = direction.magnitude();
        direction_ = len > 0 ? direction * (1.0f / len) : Vector3{};
    }

    Vector3 origin() const { return origin_; }
    Vector3 direction() const { return direction_; }
    Vector3 GetPoint(float distance) const { return origin_ + direction_ * distance; }

private:
    Vector3 origin_{};
    Vector3 direction_{0, 0, 1};
};

}  // namespace engine
