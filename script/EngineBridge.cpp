// Internal calls behind Engine.Bridge: the reflection path by name for every
// shell member without a generated binding (each name resolved once per call
// site, see Site), liveness of wrapped shell
// objects and component lookup (shell and script components).
#include <atomic>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <tuple>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/ClassDB.h"
#include "script/CrossDomainAdapter.h"
#include "script/Marshal.h"
#include "script/ScriptDomain.h"
#include "script/ScriptRuntime.h"
#include "script/detail/MonoState.h"

namespace script {

namespace {

using namespace marshal;

std::vector<engine::Variant> arguments(MonoArray* args) {
    std::vector<engine::Variant> out;
    if (!args) return out;
    const auto n = mono_array_length(args);
    out.reserve(n);
    for (uintptr_t i = 0; i < n; ++i)
        out.push_back(variant(reinterpret_cast<MObject>(mono_array_get(args, MonoObject*, i))));
    return out;
}

// Results of the by-name path: numbers and flags go back unboxed, in bits
// with their kind, and the managed caller boxes them (Bridge.Result); the
// rest goes through the general conversion.
enum ResultKind : int32_t { Other = 0, Integer = 1, Real = 2, Flag = 3 };

MObject result(const engine::Variant& v, int64_t* bits, int32_t* kind) {
    *bits = 0;
    *kind = Other;
    if (auto* i = std::get_if<int64_t>(&v)) {
        *bits = *i;
        *kind = Integer;
        return nullptr;
    }
    if (auto* d = std::get_if<double>(&v)) {
        std::memcpy(bits, d, sizeof *d);
        *kind = Real;
        return nullptr;
    }
    if (auto* b = std::get_if<bool>(&v)) {
        *bits = *b ? 1 : 0;
        *kind = Flag;
        return nullptr;
    }
    return variant(v);
}

// A call site of the by-name path: a member name (and, for static members,
// the type) resolved once against the registry. Instance sites remember the
// resolution for the last shell class seen, since one site nearly always
// meets one class. Sites and resolutions live for the process: there are as
// many as there are distinct member names used by name.
struct Resolution {
    const engine::ClassInfo* cls = nullptr;
    const engine::FieldInfo* field = nullptr;
    // Every registered overload with the site's argument count, most
    // derived class first; a call takes the first whose parameters fit.
    std::vector<const engine::MethodInfo*> methods;
};

struct Site {
    std::string type;  // empty for instance members
    std::string member;
    int argCount = -1;  // -1: a field or property
    std::atomic<const Resolution*> last{nullptr};
};

std::mutex sitesMutex;

const Resolution* resolve(const engine::ClassInfo* cls, const Site& site) {
    static std::map<std::tuple<const engine::ClassInfo*, std::string, int>, std::unique_ptr<Resolution>> done;
    std::lock_guard lock(sitesMutex);
    auto& slot = done[{cls, site.member, site.argCount}];
    if (!slot) {
        slot = std::make_unique<Resolution>();
        slot->cls = cls;
        if (cls && site.argCount < 0) slot->field = cls->findField(site.member);
        for (const engine::ClassInfo* c = cls; c && site.argCount >= 0; c = c->base()) {
            auto [begin, end] = c->methods.equal_range(site.member);
            for (auto it = begin; it != end; ++it)
                if (it->second.argCount == site.argCount) slot->methods.push_back(&it->second);
        }
    }
    return slot.get();
}

const Resolution* resolutionFor(Site& site, const engine::ClassInfo* cls) {
    const Resolution* r = site.last.load(std::memory_order_acquire);
    if (r && r->cls == cls) return r;
    r = resolve(cls, site);
    site.last.store(r, std::memory_order_release);
    return r;
}

Site* siteOf(int64_t handle) { return reinterpret_cast<Site*>(static_cast<intptr_t>(handle)); }

int64_t resolveSite(MonoString* type, MonoString* member, int32_t argCount) {
    static std::map<std::tuple<std::string, std::string, int>, std::unique_ptr<Site>> sites;
    std::string t = type ? str(reinterpret_cast<MString>(type)) : std::string();
    std::string m = str(reinterpret_cast<MString>(member));
    std::lock_guard lock(sitesMutex);
    auto& slot = sites[{t, m, argCount}];
    if (!slot) {
        slot = std::make_unique<Site>();
        slot->type = std::move(t);
        slot->member = std::move(m);
        slot->argCount = argCount;
    }
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(slot.get()));
}

// The registered class of a shell object, remembered for the last dynamic
// type asked about (a registry lookup takes its lock).
const engine::ClassInfo* classOf(engine::Object* o) {
    if (!o) return nullptr;
    thread_local const std::type_info* lastType = nullptr;
    thread_local const engine::ClassInfo* lastInfo = nullptr;
    const std::type_info& t = typeid(*o);
    if (lastType && *lastType == t) return lastInfo;
    lastInfo = engine::ClassDB::of(t);
    lastType = &t;
    return lastInfo;
}

const engine::ClassInfo* staticClass(Site& site) {
    const Resolution* r = site.last.load(std::memory_order_acquire);
    return r ? r->cls : engine::ClassDB::find(site.type);
}

std::string where(const Site& site, engine::Object* self) {
    return site.type.empty() && self ? self->name() : site.type;
}

MObject callAt(const Resolution* r, const Site& site, engine::Object* self, MonoArray* args, int64_t* bits,
               int32_t* kind) {
    *bits = 0;
    *kind = Other;
    auto values = arguments(args);
    if (r->methods.empty()) {
        raise("System.MissingMethodException", where(site, self) + "." + site.member + " with " +
                                                   std::to_string(values.size()) + " arguments is not registered");
        return nullptr;
    }
    for (const engine::MethodInfo* m : r->methods)
        if (auto out = m->call(m->isStatic ? nullptr : self, values)) return result(*out, bits, kind);
    raise("System.ArgumentException", "arguments do not fit " + where(site, self) + "." + site.member);
    return nullptr;
}

MonoBoolean isAlive(int64_t id) { return native(id) != nullptr; }

MObject call(int64_t id, int64_t handle, MonoArray* args, int64_t* bits, int32_t* kind) {
    Site& site = *siteOf(handle);
    *bits = 0;
    *kind = Other;
    try {
        engine::Object* self = native(id);
        if (!self) {
            raiseNull(site.member.c_str());
            return nullptr;
        }
        return callAt(resolutionFor(site, classOf(self)), site, self, args, bits, kind);
    } catch (const std::exception& e) {
        raise("System.Exception", e.what());
        return nullptr;
    }
}

MObject callStatic(int64_t handle, MonoArray* args, int64_t* bits, int32_t* kind) {
    Site& site = *siteOf(handle);
    *bits = 0;
    *kind = Other;
    try {
        return callAt(resolutionFor(site, staticClass(site)), site, nullptr, args, bits, kind);
    } catch (const std::exception& e) {
        raise("System.Exception", e.what());
        return nullptr;
    }
}

const engine::FieldInfo* fieldOf(const Resolution* r, const Site& site, engine::Object* self) {
    if (!r->field) raise("System.MissingMemberException", where(site, self) + "." + site.member + " is not registered");
    return r->field;
}

MObject get(int64_t id, int64_t handle, int64_t* bits, int32_t* kind) {
    Site& site = *siteOf(handle);
    *bits = 0;
    *kind = Other;
    engine::Object* self = native(id);
    if (!self) {
        raiseNull(site.member.c_str());
        return nullptr;
    }
    const engine::FieldInfo* f = fieldOf(resolutionFor(site, classOf(self)), site, self);
    return f ? result(f->get(self), bits, kind) : nullptr;
}

void set(int64_t id, int64_t handle, MonoObject* value) {
    Site& site = *siteOf(handle);
    engine::Object* self = native(id);
    if (!self) return raiseNull(site.member.c_str());
    const engine::FieldInfo* f = fieldOf(resolutionFor(site, classOf(self)), site, self);
    if (!f) return;
    if (!f->set || !f->set(self, variant(reinterpret_cast<MObject>(value))))
        raise("System.ArgumentException", "cannot set " + self->name() + "." + site.member);
}

MObject getStatic(int64_t handle, int64_t* bits, int32_t* kind) {
    Site& site = *siteOf(handle);
    *bits = 0;
    *kind = Other;
    const engine::FieldInfo* f = fieldOf(resolutionFor(site, staticClass(site)), site, nullptr);
    return f ? result(f->get(nullptr), bits, kind) : nullptr;
}

void setStatic(int64_t handle, MonoObject* value) {
    Site& site = *siteOf(handle);
    const engine::FieldInfo* f = fieldOf(resolutionFor(site, staticClass(site)), site, nullptr);
    if (f && (!f->set || !f->set(nullptr, variant(reinterpret_cast<MObject>(value)))))
        raise("System.ArgumentException", "cannot set " + site.type + "." + site.member);
}

MObject getComponent(int64_t goId, MonoString* typeName, MonoReflectionType* type) {
    auto* go = native<engine::GameObject>(goId);
    if (!go) return nullptr;
    MonoClass* wanted = type ? mono_class_from_mono_type(mono_reflection_type_get_type(type)) : nullptr;
    const engine::ClassInfo* info = engine::ClassDB::find(str(reinterpret_cast<MString>(typeName)));
    for (engine::Component* c : go->components()) {
        if (auto* a = dynamic_cast<AdaptorObject*>(c)) {
            auto* inst = static_cast<MonoObject*>(a->ILInstance().raw());
            if (inst && wanted && mono_object_isinst(inst, wanted)) return reinterpret_cast<MObject>(inst);
        } else if (info && c->classInfo() && c->classInfo()->isA(info)) {
            return wrap(c);
        }
    }
    return nullptr;
}

// `new X()` in script code for a class declared constructible(): a
// component gets a scene object of its own named after the class; any other
// shell object belongs to the domain.
void construct(MonoObject* self, MonoString* typeName) {
    try {
        const std::string name = str(reinterpret_cast<MString>(typeName));
        const engine::ClassInfo* info = engine::ClassDB::find(name);
        auto st = runtime::current();
        auto domain = ScriptDomain::of(st);
        if (!info || !domain || (!info->construct && !info->create)) {
            raise("System.MissingMethodException", name + " cannot be constructed by script code");
            return;
        }
        engine::Object* made = nullptr;
        if (info->create) {
            made = engine::GameObject::Create(name)->AddComponent(info);
        } else {
            st->constructed.push_back(info->construct());
            made = st->constructed.back().get();
        }
        domain->BindNative(made, ScriptObject::fromRaw(st, reinterpret_cast<MObject>(self)));
    } catch (const std::exception& e) {
        raise("System.Exception", e.what());
    }
}

[[maybe_unused]] const bool registered = [] {
    ScriptRuntime::addInternalCall("Engine.Bridge::Construct", reinterpret_cast<const void*>(&construct));
    ScriptRuntime::addInternalCall("Engine.Bridge::IsAlive", reinterpret_cast<const void*>(&isAlive));
    ScriptRuntime::addInternalCall("Engine.Bridge::ResolveSite", reinterpret_cast<const void*>(&resolveSite));
    ScriptRuntime::addInternalCall("Engine.Bridge::CallAt", reinterpret_cast<const void*>(&call));
    ScriptRuntime::addInternalCall("Engine.Bridge::CallStaticAt", reinterpret_cast<const void*>(&callStatic));
    ScriptRuntime::addInternalCall("Engine.Bridge::GetAt", reinterpret_cast<const void*>(&get));
    ScriptRuntime::addInternalCall("Engine.Bridge::SetAt", reinterpret_cast<const void*>(&set));
    ScriptRuntime::addInternalCall("Engine.Bridge::GetStaticAt", reinterpret_cast<const void*>(&getStatic));
    ScriptRuntime::addInternalCall("Engine.Bridge::SetStaticAt", reinterpret_cast<const void*>(&setStatic));
    ScriptRuntime::addInternalCall("Engine.Bridge::GetComponent", reinterpret_cast<const void*>(&getComponent));
    return true;
}();

}  // namespace

}  // namespace script
