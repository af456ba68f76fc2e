// A component that narrows where its object takes pointer hits (a shape, an
// alpha threshold). Pointer events ask every filter on the hit graphic's
// object and its parents up to the canvas.
#pragma once

#include "engine/math/Vector3.h"

namespace engine {

class Camera;

class ICanvasRaycastFilter {
public:
    virtual ~ICanvasRaycastFilter() = default;
    virtual bool IsRaycastLocationValid(Vector2 screenPoint, const Camera* eventCamera) = 0;
};

}  // namespace engine
