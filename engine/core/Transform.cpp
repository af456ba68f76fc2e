/*
 * Keeps the transform tree and converts between local and world space. Only local values are
 * stored; world position, rotation and scale are worked out by recursion up the parent chain on
 * each call, so moving a parent moves its descendants without an update pass. A link is held on
 * both sides, in parent_ and in the parent's children_, and the two must change together.
 * SetParent does this and also reports a change of activation to the engine.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/platform/Log.h"

namespace engine {

namespace {
// A zero divisor gives 0 instead of infinity or NaN: (6, 4, 5) by (2, 0, 1) is (3, 0, 5). A
// coordinate on an axis scaled to 0 cannot be recovered.
Vector3 divide(Vector3 a, Vector3 b) {
    auto d = [](float x, float y) { return y == 0 ? 0.0f : x / y; };
    return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}
}  // namespace

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // The walk starts at newParent itself, so parenting a transform to itself is refused too. A
    // cycle would make the recursion in position(), path() and the like endless.
    for (Transform* t = newParent; t; t = t->parent_)
        if (t == this) {
            Log::error("cannot parent '" + gameObject()->name() + "' under its own descendant");
            return;
        }
    // World values and the activation state depend on the old parent chain, so they must be read
    // before detach() cuts it.
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();
    const bool wasActive = gameObject()->activeInHierarchy();
    detach();
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    // Without worldPositionStays the local values stay untouched and the object takes its place
    // relative to the new parent.
    if (worldPositionStays) {
        setPosition(worldPos);
        setRotation(worldRot);
        // The setters above already work against the new parent. Scale is divided the same way:
        // world scale 6 under a parent of world scale 2 becomes local 3.
        localScale_ = parent_ ? divide(worldScale, parent_->lossyScale()) : worldScale;
    }
    // Activation is refreshed only once the new link stands, then compared with the earlier state,
    // so the engine hears of real changes only and not for destroyed objects.
    gameObject()->refreshHierarchyActivation();
    const bool nowActive = gameObject()->activeInHierarchy();
    if (wasActive != nowActive && !gameObject()->isDestroyed())
        Engine::current().activationChanged(gameObject(), nowActive);
}

// Cuts both sides of the link but leaves the local values, which from then on count as world
// values.
void Transform::detach() {
    if (!parent_) return;
    std::erase(parent_->children_, this);
    parent_ = nullptr;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[index];
}

Transform* Transform::Find(const std::string& path) const {
    const auto slash = path.find('/');
    // Without a slash, substr(0, npos) takes the whole path as the child name.
    const std::string first = path.substr(0, slash);
    for (Transform* child : children_) {
        if (child->gameObject()->isDestroyed() || child->gameObject()->name() != first) continue;
        if (slash == std::string::npos) return child;
        // A failed search below one child goes on to the next of the same name, so
        // "Content/Slider" is found even if only the second "Content" has a "Slider".
        if (Transform* found = child->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

int Transform::GetSiblingIndex() const {
    // A root gives 0, the same as a first child.
    if (!parent_) return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetAsLastSibling() {
    if (!parent_) return;
    std::erase(parent_->children_, this);
    parent_->children_.push_back(this);
}

// Starts with the root's own name, while Find starts with a child's: for "A/B/C", calling Find on
// A takes "B/C".
std::string Transform::path() const {
    return parent_ ? parent_->path() + "/" + gameObject()->name() : gameObject()->name();
}

// Goes through the parent's TransformPoint, so this transform's own rotation and scale do not
// affect its position.
Vector3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void Transform::setPosition(Vector3 world) { localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world; }

Quaternion Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

void Transform::setRotation(Quaternion world) {
    // Undoes the product in rotation(): the parent's rotation times this result gives back world.
    localRotation_ = parent_ ? parent_->rotation().inverse() * world : world;
}

Vector3 Transform::lossyScale() const { return parent_ ? scale(parent_->lossyScale(), localScale_) : localScale_; }

Vector3 Transform::TransformPoint(Vector3 local) const {
    // The order is scale, rotate, then move. With position (10, 0, 0), scale 2 and no rotation,
    // (1, 0, 0) becomes (12, 0, 0).
    const Vector3 inParent = localPosition_ + localRotation_ * scale(localScale_, local);
    return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    // Runs TransformPoint backwards, outermost parent first, then undoes move, rotation and scale
    // here: (12, 0, 0) less 10 is 2, divided by 2 is 1.
    const Vector3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
    return divide(localRotation_.inverse() * (inParent - localPosition_), localScale_);
}

void Transform::bindMembers(ClassBinder<Transform>& b) {
    b.method("GetSiblingIndex", &Transform::GetSiblingIndex)
        .doc("The position of this transform among its parent's children.")
        .bind();
    b.method("SetAsLastSibling", &Transform::SetAsLastSibling)
        .doc("Moves this transform to the end of its parent's children (drawn last in UI).")
        .bind();
    b.method("SetParent", &Transform::SetParent)
        .doc("Moves the transform under parent (null: the root), keeping its world position when worldPositionStays.")
        .args("parent", "worldPositionStays")
        .bind();
    b.method("GetChild", &Transform::GetChild).doc("The child at index, or null.").args("index").bind();
    b.method("Find", &Transform::Find)
        .doc("The descendant at the path of child names (\"a/b\"), or null.")
        .args("path")
        .bind();
    b.method("TransformPoint", &Transform::TransformPoint)
        .doc("A point in this transform's space in world space.")
        .args("local")
        .bind();
    b.method("InverseTransformPoint", &Transform::InverseTransformPoint)
        .doc("A world point in this transform's space.")
        .args("world")
        .bind();
    // Bound without a setter, so gameplay code changes the parent through SetParent, where the
    // cycle check is.
    b.property("parent", &Transform::parent, nullptr).doc("The parent transform, or null at the root.").bind();
    b.property("childCount", &Transform::childCount, nullptr).doc("The number of children.").bind();
    b.property("path", &Transform::path, nullptr)
        .doc("The names from the root to this object, joined by \"/\".")
        .bind();
    b.property("localPosition", &Transform::localPosition, &Transform::setLocalPosition)
        .doc("Position relative to the parent.")
        .bind();
    b.property("localScale", &Transform::localScale, &Transform::setLocalScale)
        .doc("Scale relative to the parent.")
        .bind();
    b.property("localEulerAngles", &Transform::localEulerAngles, &Transform::setLocalEulerAngles)
        .doc("Rotation relative to the parent, in degrees about x, y, z.")
        .bind();
    b.property("position", &Transform::position, &Transform::setPosition).doc("Position in world space.").bind();
    b.property("rotation", &Transform::rotation, &Transform::setRotation).doc("Rotation in world space.").bind();
    b.property("localRotation", &Transform::localRotation, &Transform::setLocalRotation)
        .doc("Rotation relative to the parent.")
        .bind();
    b.property("lossyScale", &Transform::lossyScale, nullptr)
        .doc("Scale in world space (approximate under rotated parents).")
        .bind();
}

NH_REGISTER_CLASS(Transform, "Engine.Transform", Component);

}  // namespace engine
