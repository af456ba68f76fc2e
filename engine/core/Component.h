// Components live on scene objects and receive the lifecycle calls of the
// frame loop: Awake (creation, inside AddComponent when the object is
// active), OnEnable, Start (before the first frame), Update, LateUpdate,
// OnPostRender, OnDisable and OnDestroy. Behaviours add an enabled flag,
// frame tasks and delayed calls of their methods by name.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Object.h"
#include "engine/reflect/ClassDB.h"
#include "engine/tasks/FrameTask.h"

namespace engine {

class GameObject;
class Transform;

class Component : public Object {
public:
    static void bindMembers(ClassBinder<Component>& b);
    Component() = default;
    ~Component() override = default;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& tag() const;
    template <class T>
    T* GetComponent() const;
    // The registered class of this object's dynamic type (nullptr if unregistered).
    const ClassInfo* classInfo() const;

    // Role bits a module gives its component classes so per-frame walks can
    // pick them out without a dynamic cast per component (see engine/ui).
    uint32_t roles() const { return roles_; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The empty frame calls mark themselves when they run, and the frame
    // loop stops making them (an override must not call them).
    virtual void Update() { emptyPhases_ |= kUpdatePhase; }
    virtual void LateUpdate() { emptyPhases_ |= kLateUpdatePhase; }
    virtual void OnPostRender() { emptyPhases_ |= kPostRenderPhase; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class Engine;
    friend class Behaviour;
    static constexpr uint8_t kUpdatePhase = 1, kLateUpdatePhase = 2, kPostRenderPhase = 4;
    GameObject* gameObject_ = nullptr;
    uint8_t emptyPhases_ = 0;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;
    bool isBehaviour_ = false;
    int slot_ = -1;  // index in the engine's per-frame list, -1 when not listed

protected:
    void markAsBehaviour() { isBehaviour_ = true; }
    void addRoles(uint32_t bits) { roles_ |= bits; }

private:
    uint32_t roles_ = 0;
};

class Behaviour : public Component {
public:
    Behaviour() { markAsBehaviour(); }

    bool enabled() const { return enabled_; }
    void setEnabled(bool value);
    bool isActiveAndEnabled() const;

    // Frame tasks owned by this behaviour.
    TaskId StartCoroutine(FrameTask task);
    TaskId StartCoroutine(std::unique_ptr<FrameEnumerator> enumerator);
    void StopCoroutine(TaskId id);
    void StopAllCoroutines();

    // Delayed call of a registered method (no parameters) by name.
    void Invoke(const std::string& methodName, float delaySeconds);
    void InvokeRepeating(const std::string& methodName, float delaySeconds, float repeatSeconds);
    bool IsInvoking(const std::string& methodName) const;
    void CancelInvoke();
    void CancelInvoke(const std::string& methodName);

    static void bindMembers(ClassBinder<Behaviour>& b);

private:
    friend class Engine;
    bool enabled_ = true;
};

}  // namespace engine

#include "engine/core/GameObject.h"

namespace engine {
template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
}  // namespace engine
