// Colliders for ray casts: a box or a sphere on a scene object, placed by the
// object's transform, on the object's layer. No rigid bodies, contacts or
// triggers: the shell only picks with rays.
#pragma once

#include <optional>

#include "engine/core/Component.h"
#include "engine/math/Ray.h"

namespace engine {

struct RaycastHit;

class Collider : public Component {
public:
    bool enabled() const { return enabled_; }
    void setEnabled(bool value) { enabled_ = value; }

    // The nearest entry of the ray into this collider within maxDistance
    // (measured along the normalised direction); a ray that starts inside
    // does not hit it.
    virtual std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance) const = 0;

    static void bindMembers(ClassBinder<Collider>& b);

private:
    bool enabled_ = true;
};

// An oriented box: centre and size in the object's local space.
class BoxCollider : public Collider {
public:
    Vector3 center{};
    Vector3 size{1, 1, 1};

    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance) const override;
    static void bindMembers(ClassBinder<BoxCollider>& b);
};

// A sphere: centre in local space, radius scaled by the largest axis of the object's scale.
class SphereCollider : public Collider {
public:
    Vector3 center{};
    float radius = 0.5f;

    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance) const override;
    static void bindMembers(ClassBinder<SphereCollider>& b);
};

struct RaycastHit {
    Vector3 point{};
    Vector3 normal{};
    float distance = 0;
    Collider* collider = nullptr;
    Transform* transform() const;
};

}  // namespace engine
