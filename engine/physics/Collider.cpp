/*
 * Casts rays against boxes and spheres and registers the collider classes with their bound
 * members. Both Raycast methods first pass the ray through unit(), so hit distances are world
 * lengths however long the given direction is. The box takes the ray into its own space and clips
 * it against three slabs, while the sphere solves a quadratic in world space. A miss, a degenerate
 * shape and a start inside the shape all give nullopt. Neither method looks at enabled() or the
 * layer, so filtering on those is left to the caller.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"

namespace engine {

NH_REGISTER_CLASS(Collider, "Engine.Collider", Component);
NH_REGISTER_CLASS(BoxCollider, "Engine.BoxCollider", Collider);
NH_REGISTER_CLASS(SphereCollider, "Engine.SphereCollider", Collider);

namespace {
float dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 normalized(Vector3 v) {
    const float len = v.magnitude();
    return len > 0 ? v * (1.0f / len) : Vector3{};
}
float axis(Vector3 v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }
// Distances are measured along a unit direction; a ray without one hits nothing.
std::optional<Ray> unit(const Ray& ray) {
    const float len = ray.direction.magnitude();
    // Written as !(len > 0) so that a NaN length is refused along with zero.
    if (!(len > 0) || !std::isfinite(len)) return std::nullopt;
    return Ray{ray.origin, ray.direction * (1.0f / len)};
}
}  // namespace

void Collider::bindMembers(ClassBinder<Collider>& b) {
    b.property("enabled", &Collider::enabled, &Collider::setEnabled)
        .doc("Whether the collider takes part in hit tests.");
}

void BoxCollider::bindMembers(ClassBinder<BoxCollider>& b) {
    b.field("center", &BoxCollider::center)
        .doc("The box's centre in the object's space.")
        .field("size", &BoxCollider::size)
        .doc("The box's size in the object's space.");
}

void SphereCollider::bindMembers(ClassBinder<SphereCollider>& b) {
    b.field("center", &SphereCollider::center)
        .doc("The sphere's centre in the object's space.")
        .field("radius", &SphereCollider::radius)
        .doc("The sphere's radius in the object's space.");
}

Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }

std::optional<RaycastHit> BoxCollider::Raycast(const Ray& anyRay, float maxDistance) const {
    const auto unitRay = unit(anyRay);
    if (!unitRay) return std::nullopt;
    const Ray& ray = *unitRay;
    const Transform* t = transform();
    const Quaternion rotation = t->rotation();
    const Quaternion inverse = rotation.inverse();
    const Vector3 ls = t->lossyScale();
    if (ls.x == 0 || ls.y == 0 || ls.z == 0) return std::nullopt;  // a flat box has no inside
    auto toLocal = [&](Vector3 v) {
        // Undoes the rotation before the scale, the reverse of the order in which a transform
        // applies them.
        const Vector3 r = inverse * v;
        return Vector3{r.x / ls.x, r.y / ls.y, r.z / ls.z};
    };
    // Slab test in the box's local space; the ray parameter stays the world distance.
    const Vector3 origin = toLocal(ray.origin - t->position());
    // Not normalised again, which keeps t a world distance: with scale 2 along x, a unit x
    // direction becomes 0.5 here, so crossing a local width of 1 takes t = 2.
    const Vector3 dir = toLocal(ray.direction);
    const Vector3 half = size * 0.5f;
    // The ray is inside all slabs seen so far for t between tNear and tFar; each axis can only
    // narrow that range, and an empty range is a miss.
    float tNear = -INFINITY, tFar = INFINITY;
    int nearAxis = -1;
    float nearSign = 0;
    for (int i = 0; i < 3; ++i) {
        const float o = axis(origin, i) - axis(center, i), d = axis(dir, i), h = std::abs(axis(half, i));
        // A ray parallel to the slab would divide by zero below. It either stays between the two
        // faces for its whole length or never gets there.
        if (d == 0) {
            if (o < -h || o > h) return std::nullopt;
            continue;
        }
        // With h = 0.5, o = -5 and d = 1 this gives 4.5 and 5.5, entering by the low face. From o
        // = 5 with d = -1 it gives 5.5 and 4.5, so the swap makes 4.5 the entry and the normal
        // points up the axis.
        float t0 = (-h - o) / d, t1 = (h - o) / d;
        float sign = -1;  // entering through the low face: normal points down the axis
        if (t0 > t1) {
            std::swap(t0, t1);
            sign = 1;
        }
        if (t0 > tNear) {
            tNear = t0;
            nearAxis = i;
            nearSign = sign;
        }
        tFar = std::min(tFar, t1);
        if (tNear > tFar) return std::nullopt;
    }
    // A negative tNear means the ray starts inside the box or has it behind. A start exactly on
    // the entry face has tNear = 0 and counts as a hit.
    if (nearAxis < 0 || tNear < 0 || tNear > maxDistance) return std::nullopt;
    Vector3 localNormal{};
    (nearAxis == 0 ? localNormal.x : nearAxis == 1 ? localNormal.y : localNormal.z) = nearSign;
    // Normals go through the inverse transpose: divide by the scale, then rotate.
    const Vector3 n = rotation * Vector3{localNormal.x / ls.x, localNormal.y / ls.y, localNormal.z / ls.z};
    return RaycastHit{ray.GetPoint(tNear), normalized(n), tNear, const_cast<BoxCollider*>(this)};
}

std::optional<RaycastHit> SphereCollider::Raycast(const Ray& anyRay, float maxDistance) const {
    const auto unitRay = unit(anyRay);
    if (!unitRay) return std::nullopt;
    const Ray& ray = *unitRay;
    const Transform* t = transform();
    const Vector3 s = t->lossyScale();
    const float r = radius * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
    if (r <= 0) return std::nullopt;
    const Vector3 c = t->TransformPoint(center);
    const Vector3 oc = ray.origin - c;
    // The direction has length 1, so the quadratic is t*t + 2*b*t + cc = 0. For a sphere of radius
    // 1 centred 5 ahead, b = -5, cc = 24 and disc = 1, so the nearer root is 5 - 1 = 4.
    const float b = dot(oc, ray.direction);
    const float cc = dot(oc, oc) - r * r;
    if (cc <= 0) return std::nullopt;  // starts inside
    const float disc = b * b - cc;
    if (disc < 0) return std::nullopt;
    const float tHit = -b - std::sqrt(disc);
    // The start is outside the sphere here, so both roots have the same sign and a negative one
    // means the sphere lies behind the ray.
    if (tHit < 0 || tHit > maxDistance) return std::nullopt;
    const Vector3 p = ray.GetPoint(tHit);
    return RaycastHit{p, normalized(p - c), tHit, const_cast<SphereCollider*>(this)};
}

}  // namespace engine
