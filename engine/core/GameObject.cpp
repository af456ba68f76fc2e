/*
 * Builds scene objects out of components, keeps their activation in step with the hierarchy and
 * looks them up by name, path or tag. Creation, destruction and the object list belong to the
 * current engine, so these calls need one to exist. Components added by type, class info or class
 * name all end in attach(), which hands them to the engine. Lookups walk the engine's list in
 * order and skip objects being destroyed or inactive in the hierarchy.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/platform/Log.h"
#include "engine/reflect/ClassDB.h"
#include "engine/tasks/MainThread.h"

namespace engine {

GameObject::GameObject() = default;

GameObject* GameObject::Create(const std::string& name) { return Engine::current().createObject(name); }

// Works from the top down: the parent's cached flag must already be right, since only the direct
// parent is read. An object with activeSelf_ true under an inactive parent gets false, and so does
// its whole subtree.
void GameObject::refreshHierarchyActivation() {
    Transform* parent = transform_ ? transform_->parent() : nullptr;
    activeInHierarchy_ = activeSelf_ && (!parent || parent->gameObject()->activeInHierarchy_);
    if (transform_)
        for (Transform* child : transform_->children()) child->gameObject()->refreshHierarchyActivation();
}

void GameObject::SetActive(bool value) {
    MainThread::check("GameObject::SetActive");
    // Setting the same value again, or calling this on a destroyed object, does nothing.
    if (activeSelf_ == value || isDestroyed()) return;
    const bool before = activeInHierarchy_;
    activeSelf_ = value;
    refreshHierarchyActivation();
    const bool after = activeInHierarchy_;
    // The engine is told only when the effective state flips, and after the whole subtree's flags
    // are updated. Under an inactive parent only activeSelf_ changes, so no notice goes out.
    if (before != after) Engine::current().activationChanged(this, after);
}

// Takes ownership of the component. Its owner, name and place in the list are set before the
// engine registers and awakes it, so that code can already reach the object and its other
// components.
void GameObject::attach(std::unique_ptr<Component> component) {
    MainThread::check("GameObject::AddComponent");
    Component* c = component.get();
    c->gameObject_ = this;
    // The name is copied here; renaming the object later does not change it.
    c->setName(name());
    // The first Transform attached becomes the object's transform; later ones do not replace it.
    if (!transform_) transform_ = dynamic_cast<Transform*>(c);
    components_.push_back(std::move(component));
    Engine& engine = Engine::current();
    engine.registerComponent(c);
    engine.awakeAndEnable(c);
}

Component* GameObject::AddComponent(const ClassInfo* info) {
    // AddComponentByName relies on this null result both for unknown names and for classes that
    // cannot be created.
    if (!info || !info->create) return nullptr;
    std::unique_ptr<Component> component = info->create();
    Component* raw = component.get();
    attach(std::move(component));
    return raw;
}

Component* GameObject::AddComponentByName(const std::string& className) {
    const ClassInfo* info = ClassDB::find(className);
    Component* added = AddComponent(info);
    if (!added) Log::error("AddComponent: no component class '" + className + "' to add to " + name());
    return added;
}

void GameObject::bindMembers(ClassBinder<GameObject>& b) {
    b.method("AddComponent", &GameObject::AddComponentByName)
        .doc("Adds a component of the class named className; null (logged) if there is none.")
        .args("className");
}

NH_REGISTER_CLASS(GameObject, "Engine.GameObject", Object);

// Destroyed components can still be in the list, so they are filtered out here.
std::vector<Component*> GameObject::components() const {
    std::vector<Component*> out;
    out.reserve(components_.size());
    for (auto& c : components_)
        if (!c->isDestroyed()) out.push_back(c.get());
    return out;
}

// Only the root's flag counts, so a whole hierarchy stays or goes together. The object must
// already have its transform.
bool GameObject::survivesSceneLoad() const {
    const Transform* root = transform_->root();
    return root->gameObject()->survivesSceneLoad_;
}

GameObject* GameObject::Find(const std::string& nameOrPath) {
    Engine& engine = Engine::current();
    if (nameOrPath.find('/') == std::string::npos) {
        for (auto& go : engine.objects())
            if (!go->destroying_ && go->name() == nameOrPath && go->activeInHierarchy()) return go.get();
        return nullptr;
    }
    // "/Root/Child/Leaf" becomes absolute, with first "Root" and rest "Child/Leaf". Without the
    // leading slash, the first name may match an object at any depth.
    std::string path = nameOrPath;
    const bool absolute = path.front() == '/';
    if (absolute) path.erase(0, 1);
    const auto slash = path.find('/');
    const std::string first = path.substr(0, slash);
    const std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
    for (auto& go : engine.objects()) {
        // A candidate whose remaining path does not resolve, or leads to an inactive object, does
        // not end the search: another object of the same name may still match.
        if (go->destroying_ || go->name() != first) continue;
        if (absolute && go->transform()->parent()) continue;
        Transform* t = rest.empty() ? go->transform() : go->transform()->Find(rest);
        if (t && t->gameObject()->activeInHierarchy()) return t->gameObject();
    }
    return nullptr;
}

GameObject* GameObject::FindWithTag(const std::string& tag) {
    for (auto& go : Engine::current().objects())
        if (!go->destroying_ && go->tag_ == tag && go->activeInHierarchy()) return go.get();
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
    std::vector<GameObject*> out;
    for (auto& go : Engine::current().objects())
        if (!go->destroying_ && go->tag_ == tag && go->activeInHierarchy()) out.push_back(go.get());
    return out;
}

void Destroy(Object* object, float delaySeconds) { Engine::current().destroy(object, delaySeconds); }
void DestroyImmediate(Object* object) { Engine::current().destroyImmediate(object); }
void DontDestroyOnLoad(Object* object) { Engine::current().dontDestroyOnLoad(object); }

namespace {
struct GameObjectMembers {
    static void bindMembers(ClassBinder<GameObject>& b) {
        b.staticMethod(
             "Create", +[](const std::string& name) { return GameObject::Create(name); })
            .doc("Makes an empty active object named name at the scene root.")
            .args("name")
            .bind();
        b.staticMethod("Find", &GameObject::Find)
            .doc("The active object named nameOrPath (or at that path), or null.")
            .args("nameOrPath")
            .bind();
        b.staticMethod("FindWithTag", &GameObject::FindWithTag)
            .doc("An active object tagged tag, or null.")
            .args("tag")
            .bind();
        // A null in the setter's place leaves the property with a getter only; of these, just tag
        // passes a setter, and activation changes go through SetActive.
        b.property("transform", &GameObject::transform, nullptr).doc("The object's transform.").bind();
        b.property("activeSelf", &GameObject::activeSelf, nullptr)
            .doc("Whether the object itself is active (its parents aside).")
            .bind();
        b.property("activeInHierarchy", &GameObject::activeInHierarchy, nullptr)
            .doc("Whether the object and all its parents are active.")
            .bind();
        b.property("tag", &GameObject::tag, &GameObject::setTag).doc("The object's tag.").bind();
        b.method("SetActive", &GameObject::SetActive).doc("Activates or deactivates the object.").args("value").bind();
    }
};
}  // namespace

NH_REGISTER_CLASS_WITH(GameObject, "Engine.GameObject", Object, GameObjectMembers);

}  // namespace engine
