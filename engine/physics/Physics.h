// Ray casts against the colliders of the active scene objects, filtered by
// layer mask. Main thread only; no simulation.
#pragma once

#include <cmath>

#include "engine/physics/Collider.h"

namespace engine {

class Physics {
public:
    static constexpr int AllLayers = ~0;
    static constexpr int IgnoreRaycastLayer = 1 << 2;
    // Every layer but "Ignore Raycast" (layer 2).
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;

    // The nearest hit within maxDistance on a layer in layerMask; false (and
    // hit untouched) when nothing is hit.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = INFINITY,
                        int layerMask = DefaultRaycastLayers);
    static bool Raycast(const Ray& ray, float maxDistance = INFINITY, int layerMask = DefaultRaycastLayers);
};

}  // namespace engine
