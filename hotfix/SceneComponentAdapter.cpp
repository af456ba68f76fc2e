/*
 * Runs script objects as scene components and gives script code the internal calls to add, find
 * and destroy them. Adding one checks the scene object, the script object and the domain's
 * adapter, then creates an Adaptor that binds itself to the script object and registers with the
 * domain. From then on the engine's frame calls pass through one forwarding method, which caches
 * each script method after its first lookup. When the domain lets go, the adaptor drops its script
 * references before it asks the engine to destroy it.
 */
#include "hotfix/SceneComponentAdapter.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"
#include "script/Marshal.h"
#include "script/ScriptRuntime.h"

namespace GameWork {

// Hands the caller a new, separately owned adaptor on each call. Components added from script do
// not come through here: addScriptComponent has the scene object construct the Adaptor directly.
std::unique_ptr<script::AdaptorObject> SceneComponentAdapter::CreateAdaptor(
    const std::shared_ptr<script::ScriptDomain>& domain, const script::ScriptObject& instance) {
    return std::make_unique<Adaptor>(domain, instance);
}

// The body works on the members because both parameters have been moved from by then. Binding and
// registration need a domain and a script object; with either missing the adaptor stays inert.
SceneComponentAdapter::Adaptor::Adaptor(std::shared_ptr<script::ScriptDomain> domain, script::ScriptObject inst)
    : instance(std::move(inst)), appdomain(std::move(domain)) {
    // The script object speaks for this component from its very first call (Awake).
    if (appdomain && instance) appdomain->BindNative(this, instance);
    hold();
}

// Binds the new object to this same component and renews the registration, just as the constructor
// does for the first one.
void SceneComponentAdapter::Adaptor::setILInstance(script::ScriptObject value) {
    instance = std::move(value);
    if (appdomain && instance) appdomain->BindNative(this, instance);
    hold();
}

// Assigning holder_ replaces an earlier registration. The callback captures this, so the holder
// must not outlive the component; being a member, it ends with it.
void SceneComponentAdapter::Adaptor::hold() {
    if (appdomain && instance) holder_ = script::ScriptHolder(appdomain, [this] { release(); });
}

// Called through the holder when the domain lets its script objects go. Everything that refers to
// the old domain is cleared first, so a frame call arriving before the component is gone returns
// at the first check in forward.
void SceneComponentAdapter::Adaptor::release() {
    instance = {};
    appdomain.reset();
    mAwakeMethod = mStartMethod = mUpdateMethod = nullptr;
    // Marked as already looked up, so the emptied handles count as final and are not searched for
    // again.
    mAwakeMethodGot = mStartMethodGot = mUpdateMethodGot = true;
    engine::Engine::current().destroy(this, 0);
}

// Shared path of the three frame calls. The method and got references are the caller's cache
// slots, so each operation keeps its own lookup result.
void SceneComponentAdapter::Adaptor::forward(const char* name, script::MethodHandle& method, bool& got) {
    if (!instance) return;
    // The flag is separate from the handle because null is a valid result: the class has no such
    // method. For a class with only Update, the first Awake call stores null and sets the flag; a
    // hundred Update calls then cost one lookup, and lookups_ stands at 2.
    if (!got) {
        method = instance.type().GetMethod(name, 0);
        got = true;
        ++lookups_;
    }
    if (!method || !appdomain) return;
    try {
        appdomain->Invoke(method, instance, {});
    } catch (const std::exception& e) {
        // A failing script component must not stop the frame loop.
        engine::Log::error(e.what());
    }
}

void SceneComponentAdapter::Adaptor::Awake() { forward("Awake", mAwakeMethod, mAwakeMethodGot); }
void SceneComponentAdapter::Adaptor::Start() { forward("Start", mStartMethod, mStartMethodGot); }
void SceneComponentAdapter::Adaptor::Update() { forward("Update", mUpdateMethod, mUpdateMethodGot); }

std::string SceneComponentAdapter::Adaptor::ToString() const { return AdaptorText(appdomain, instance); }

// Empty text without an object or a domain. The object's own ToString is used if the method found
// is a script method or if none is found; any other implementation gives way to the type name.
std::string AdaptorText(const std::shared_ptr<script::ScriptDomain>& domain, const script::ScriptObject& instance) {
    if (!instance || !domain) return {};
    script::MethodHandle m = domain->FindOverride(instance, "System.Object", "ToString", 0);
    if (!m || m->IsScriptMethod()) return instance.ToString();
    return instance.typeName();
}

namespace {

// Engine.Bridge.AddScriptComponent: GameObject.AddComponent<T>() of a script class.
void addScriptComponent(int64_t gameObjectId, script::marshal::MObject component) {
    auto* go = script::marshal::native<engine::GameObject>(gameObjectId);
    if (!go) return script::marshal::raiseNull("GameObject.AddComponent");
    script::ScriptObject instance = script::marshal::object(component);
    auto domain = script::ScriptDomain::of(instance.domainState());
    if (!domain || !instance) return script::marshal::raise("System.ArgumentNullException", "component");
    // An adapter of another kind fails the cast and is treated like a missing one.
    auto adapter = std::dynamic_pointer_cast<SceneComponentAdapter>(domain->FindAdapter(instance.type()));
    if (!adapter)
        return script::marshal::raise("System.InvalidOperationException",
                                      "no cross-domain adapter registered for " + instance.typeName());
    // The constructor binds the script object to the new component, so no further setup is needed
    // here.
    go->AddComponent<SceneComponentAdapter::Adaptor>(domain, instance);
}

// The index-th script component of a scene object, null past the last one
// (Util.Add<T> of a script class replaces the earlier ones).
SceneComponentAdapter::Adaptor* scriptComponentAt(int64_t gameObjectId, int32_t index) {
    auto* go = script::marshal::native<engine::GameObject>(gameObjectId);
    if (!go) return nullptr;
    // The index counts script adaptors only. With a sprite, adaptor A and adaptor B, index 1 skips
    // the sprite, drops to 0 at A and matches B. A negative index matches nothing.
    for (engine::Component* c : go->components())
        if (auto* adaptor = dynamic_cast<SceneComponentAdapter::Adaptor*>(c); adaptor && index-- == 0) return adaptor;
    return nullptr;
}
script::marshal::MObject scriptComponent(int64_t gameObjectId, int32_t index) {
    auto* adaptor = scriptComponentAt(gameObjectId, index);
    // Script code sees null both for an index past the end and for an adaptor that has already
    // released its object.
    if (!adaptor || !adaptor->ILInstance()) return nullptr;
    return script::marshal::object(adaptor->ILInstance());
}
void destroyScriptComponent(int64_t gameObjectId, int32_t index) {
    // An index without an adaptor is ignored rather than raised as an error.
    if (auto* adaptor = scriptComponentAt(gameObjectId, index)) engine::Engine::current().destroy(adaptor, 0);
}

// The initializer runs during static initialization, which puts the calls in place without any
// explicit setup call. The names must match the managed declarations exactly.
[[maybe_unused]] const bool registered = [] {
    script::ScriptRuntime::addInternalCall("Engine.Bridge::AddScriptComponent",
                                           reinterpret_cast<const void*>(&addScriptComponent));
    script::ScriptRuntime::addInternalCall("Engine.Bridge::ScriptComponent",
                                           reinterpret_cast<const void*>(&scriptComponent));
    script::ScriptRuntime::addInternalCall("Engine.Bridge::DestroyScriptComponent",
                                           reinterpret_cast<const void*>(&destroyScriptComponent));
    return true;
}();

}  // namespace

}  // namespace GameWork
