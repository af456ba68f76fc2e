/*
 * Answers what a component needs from its object, and hands a behaviour's coroutines and delayed
 * calls to the running engine with the behaviour as their owner. That engine must exist, since
 * Engine::current() aborts without one. Enabling shares enableCalled_ with the engine's activation
 * code, so both sides know whether OnEnable is still owed its OnDisable. The last part describes
 * these classes to ClassDB, so their members can be reached by name.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"

namespace engine {

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

const std::string& Component::tag() const { return gameObject_->tag(); }

// typeid of a dereferenced polymorphic object gives its derived type, so a call through a
// Component pointer finds the script's own class.
const ClassInfo* Component::classInfo() const { return ClassDB::of(typeid(*this)); }

void Behaviour::setEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // The new value is already stored, so returning here loses nothing: for a component not yet
    // awake or on an inactive object, the engine reads enabled() on activation and calls OnEnable
    // then.
    if (!gameObject() || !gameObject()->activeInHierarchy() || !awoken_ || isDestroyed()) return;
    if (value && !enableCalled_) {
        // Set before the call, so an activation change made inside OnEnable sees it as delivered
        // and does not repeat it.
        enableCalled_ = true;
        OnEnable();
    } else if (!value && enableCalled_) {
        enableCalled_ = false;
        OnDisable();
    }
}

bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && !isDestroyed() && gameObject() && gameObject()->activeInHierarchy();
}

TaskId Behaviour::StartCoroutine(FrameTask task) { return Engine::current().tasks().start(this, std::move(task)); }

TaskId Behaviour::StartCoroutine(std::unique_ptr<FrameEnumerator> enumerator) {
    return Engine::current().tasks().start(this, std::move(enumerator));
}

void Behaviour::StopCoroutine(TaskId id) { Engine::current().tasks().stop(id); }

void Behaviour::StopAllCoroutines() { Engine::current().tasks().stopAll(this); }

void Behaviour::Invoke(const std::string& methodName, float delaySeconds) {
    // A repeat of 0 makes the engine drop the entry after one call.
    Engine::current().invoke(this, methodName, delaySeconds, 0);
}

void Behaviour::InvokeRepeating(const std::string& methodName, float delaySeconds, float repeatSeconds) {
    Engine::current().invoke(this, methodName, delaySeconds, repeatSeconds);
}

bool Behaviour::IsInvoking(const std::string& methodName) const {
    return Engine::current().isInvoking(this, methodName);
}

// The empty name matches every method in Engine::cancelInvoke, so this cancels all delayed calls
// of this behaviour.
void Behaviour::CancelInvoke() { Engine::current().cancelInvoke(this, ""); }

void Behaviour::CancelInvoke(const std::string& methodName) { Engine::current().cancelInvoke(this, methodName); }

void Component::bindMembers(ClassBinder<Component>& b) {
    b.property("gameObject", &Component::gameObject, nullptr).doc("The object this component is on.").bind();
    b.property("transform", &Component::transform, nullptr)
        .doc("The transform of the object this component is on.")
        .bind();
    b.property("tag", &Component::tag, nullptr).doc("The tag of the object this component is on.").bind();
}

void Behaviour::bindMembers(ClassBinder<Behaviour>& b) {
    b.property("enabled", &Behaviour::enabled, &Behaviour::setEnabled)
        .doc("Whether the behaviour runs; a disabled one gets no frame calls.")
        .bind();
    b.property("isActiveAndEnabled", &Behaviour::isActiveAndEnabled, nullptr)
        .doc("Whether the behaviour is enabled and its object active in the hierarchy.")
        .bind();
    b.method("StopAllCoroutines", &Behaviour::StopAllCoroutines)
        .doc("Stops every coroutine this behaviour started.")
        .bind();
    b.method("CancelInvoke", static_cast<void (Behaviour::*)()>(&Behaviour::CancelInvoke))
        .doc("Cancels every delayed call this behaviour scheduled.");
    // StartCoroutine and StopCoroutine of script components: hotfix/managed/Behaviour.cs.
}

namespace {
// The base of every shell object gameplay code sees.
struct ObjectMembers {
    static void bindMembers(ClassBinder<Object>& b) {
        b.property("name", &Object::name, &Object::setName).doc("The object's name.").bind();
        b.method("GetInstanceID", &Object::instanceId)
            .doc("A number that is unique to this object for the run.")
            .bind();
    }
};
}  // namespace

NH_REGISTER_CLASS_WITH(Object, "Engine.Object", void, ObjectMembers);
NH_REGISTER_CLASS(Component, "Engine.Component", Object);
NH_REGISTER_CLASS(Behaviour, "Engine.Behaviour", Component);

}  // namespace engine
