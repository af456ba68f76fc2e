#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/platform/Log.h"

namespace engine {

namespace {
Vector3 divide(Vector3 a, Vector3 b) {
    auto d = [](float x, float y) { return y == 0 ? 0.0f : x / y; };
    return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}
}  // namespace

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    for (Transform* t = newParent; t; t = t->parent_)
        if (t == this) {
            Log::error("cannot parent '" + gameObject()->name() + "' under its own descendant");
            return;
        }
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();
    const bool wasActive = gameObject()->activeInHierarchy();
    detach();
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        setPosition(worldPos);
        setRotation(worldRot);
        localScale_ = parent_ ? divide(worldScale, parent_->lossyScale()) : worldScale;
    }
    gameObject()->refreshHierarchyActivation();
    const bool nowActive = gameObject()->activeInHierarchy();
    if (wasActive != nowActive && !gameObject()->isDestroyed()) Engine::current().activationChanged(gameObject(), nowActive);
}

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
    const std::string first = path.substr(0, slash);
    for (Transform* child : children_) {
        if (child->gameObject()->isDestroyed() || child->gameObject()->name() != first) continue;
        if (slash == std::string::npos) return child;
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
    if (!parent_) return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetAsLastSibling() {
    if (!parent_) return;
    std::erase(parent_->children_, this);
    parent_->children_.push_back(this);
}

std::string Transform::path() const {
    return parent_ ? parent_->path() + "/" + gameObject()->name() : gameObject()->name();
}

Vector3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void Transform::setPosition(Vector3 world) { localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world; }

Quaternion Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

void Transform::setRotation(Quaternion world) { localRotation_ = parent_ ? parent_->rotation().inverse() * world : world; }

Vector3 Transform::lossyScale() const { return parent_ ? scale(parent_->lossyScale(), localScale_) : localScale_; }

Vector3 Transform::TransformPoint(Vector3 local) const {
    const Vector3 inParent = localPosition_ + localRotation_ * scale(localScale_, local);
    return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    const Vector3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
    return divide(localRotation_.inverse() * (inParent - localPosition_), localScale_);
}

void Transform::bindMembers(ClassBinder<Transform>& b) {
    b.method("GetSiblingIndex", &Transform::GetSiblingIndex).bind();
    b.method("SetAsLastSibling", &Transform::SetAsLastSibling).bind();
    b.method("SetParent", &Transform::SetParent).args("parent", "worldPositionStays").bind();
    b.method("GetChild", &Transform::GetChild).args("index").bind();
    b.method("Find", &Transform::Find).args("path").bind();
    b.method("TransformPoint", &Transform::TransformPoint).args("local").bind();
    b.method("InverseTransformPoint", &Transform::InverseTransformPoint).args("world").bind();
    b.property("parent", &Transform::parent, nullptr).bind();
    b.property("childCount", &Transform::childCount, nullptr).bind();
    b.property("path", &Transform::path, nullptr).bind();
    b.property("localPosition", &Transform::localPosition, &Transform::setLocalPosition).bind();
    b.property("localScale", &Transform::localScale, &Transform::setLocalScale).bind();
    b.property("localEulerAngles", &Transform::localEulerAngles, &Transform::setLocalEulerAngles).bind();
    b.property("position", &Transform::position, &Transform::setPosition).bind();
    b.property("rotation", &Transform::rotation, &Transform::setRotation).bind();
    b.property("localRotation", &Transform::localRotation, &Transform::setLocalRotation).bind();
    b.property("lossyScale", &Transform::lossyScale, nullptr).bind();
}

NH_REGISTER_CLASS(Transform, "Engine.Transform", Component);

}  // namespace engine
