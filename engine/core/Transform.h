// Placement and hierarchy: local position, rotation and scale under an
// optional parent; world placement derived from the parent chain.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace engine {

class Transform : public Component {
public:
    Transform* parent() const { return parent_; }
    // worldPositionStays: keep the world placement (local values recomputed).
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    // Direct or slash-path lookup among descendants ("Content/Slider"); inactive ones too.
    Transform* Find(const std::string& path) const;
    Transform* root() const;
    int GetSiblingIndex() const;
    void SetAsLastSibling();
    // Full path from the root, "A/B/C".
    std::string path() const;

    Vector3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vector3 v) { localPosition_ = v; }
    Quaternion localRotation() const { return localRotation_; }
    void setLocalRotation(Quaternion q) { localRotation_ = q; }
    Vector3 localScale() const { return localScale_; }
    void setLocalScale(Vector3 v) { localScale_ = v; }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(Vector3 e) { localRotation_ = Quaternion::euler(e.x, e.y, e.z); }

    Vector3 position() const;
    void setPosition(Vector3 world);
    Quaternion rotation() const;
    void setRotation(Quaternion world);
    Vector3 lossyScale() const;

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;

    static void bindMembers(ClassBinder<Transform>& b);

private:
    friend class Engine;
    void detach();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();
};

}  // namespace engine

namespace engine {
template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_->children())
        if (T* t = child->gameObject()->template GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}
}  // namespace engine
