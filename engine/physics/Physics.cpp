/*
 * Finds the nearest hit by asking each enabled collider on a selected layer in turn and keeping
 * the smallest distance.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Engine.h"
#include "engine/tasks/MainThread.h"

namespace engine {

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    MainThread::check("casting a ray");
    // Written as negations so that a NaN length or distance is refused too.
    if (!(ray.direction.magnitude() > 0) || !(maxDistance >= 0)) return false;
    std::optional<RaycastHit> best;
    // Equal distances keep the first collider found.
    for (Collider* c : Engine::current().findObjectsOfType<Collider>()) {
        // Masking with 31 keeps the shift within a 32-bit int; layer 2 tests the bit with value 4.
        if (!c->enabled() || !(layerMask & (1 << (c->gameObject()->layer() & 31)))) continue;
        auto h = c->Raycast(ray, maxDistance);
        if (h && (!best || h->distance < best->distance)) best = h;
    }
    if (!best) return false;
    hit = *best;
    return true;
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask) {
    RaycastHit ignored;
    return Raycast(ray, ignored, maxDistance, layerMask);
}

}  // namespace engine
