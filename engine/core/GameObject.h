// Scene objects: a name, a tag, activation, a Transform and components.
// Objects are owned by the engine; hold them across frames through Handle<T>.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Component;
class Transform;
struct ClassInfo;
template <class T>
class ClassBinder;

class GameObject : public Object {
public:
    // Creates an active object at the root of the active scene.
    static GameObject* Create(const std::string& name = "New Game Object");

    Transform* transform() const { return transform_; }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        attach(std::move(component));
        return raw;
    }
    // Adds a component of a registered class; nullptr if it cannot be created.
    Component* AddComponent(const ClassInfo* info);
    // The same by registered class name ("Engine.SpriteRenderer"), for gameplay
    // code on the reflection path; an unknown name is logged and gives none.
    Component* AddComponentByName(const std::string& className);

    static void bindMembers(ClassBinder<GameObject>& b);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !isGone(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !isGone(c.get())) out.push_back(t);
        return out;
    }
    // Defined in Transform.h, which a caller walking the children includes.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    std::vector<Component*> components() const;
    // Visits the live components without building a list (per-frame walks,
    // main thread only).
    template <class F>
    void forEachComponent(F&& f) const {
        for (auto& c : components_)
            if (!isGoneForWalk(c.get())) f(c.get());
    }

    // Survives scene loads (applies to the object's root).
    bool survivesSceneLoad() const;
    int sceneHandle() const { return scene_; }

    // Lookups over the loaded scenes. Find takes a name or a slash path
    // ("Root/Child"); like the engine it stands in for, only active objects match.
    static GameObject* Find(const std::string& nameOrPath);
    static GameObject* FindWithTag(const std::string& tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

private:
    friend class Engine;
    friend class Transform;
    GameObject();
    void attach(std::unique_ptr<Component> component);
    // Templates only because Component is incomplete here (every caller has
    // it complete). The walks' check reads the object's own main-thread flag:
    // the shared liveness token is a cache miss per component.
    template <class C>
    static bool isGone(const C* c) {
        return c->isDestroyed();
    }
    template <class C>
    static bool isGoneForWalk(const C* c) {
        return c->destroyedOnMainThread();
    }
    // Recomputes the cached hierarchy activation of this object and its descendants.
    void refreshHierarchyActivation();

    std::vector<std::unique_ptr<Component>> components_;
    Transform* transform_ = nullptr;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    bool survivesSceneLoad_ = false;
    int scene_ = 0;
    size_t index_ = 0;  // position in the engine's object list
};

// Destruction: Destroy takes effect at the end of the frame (after an
// optional delay); DestroyImmediate at once. Both are safe to call twice.
void Destroy(Object* object, float delaySeconds = 0);
void DestroyImmediate(Object* object);
// Marks the object's root to survive scene loads.
void DontDestroyOnLoad(Object* object);

}  // namespace engine
