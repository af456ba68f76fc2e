// Internal calls behind Engine.Bridge: the reflection path by name for every
// shell member without a generated binding, liveness of wrapped shell
// objects and component lookup (shell and script components).
#include <exception>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/ClassDB.h"
#include "script/CrossDomainAdapter.h"
#include "script/Marshal.h"
#include "script/ScriptRuntime.h"
#include "script/detail/MonoState.h"

namespace script {

namespace {

using namespace marshal;

std::vector<engine::Variant> arguments(MonoArray* args) {
    std::vector<engine::Variant> out;
    if (!args) return out;
    const auto n = mono_array_length(args);
    for (uintptr_t i = 0; i < n; ++i)
        out.push_back(variant(reinterpret_cast<MObject>(mono_array_get(args, MonoObject*, i))));
    return out;
}

MObject callOn(const engine::ClassInfo* info, engine::Object* self, const std::string& name, MonoArray* args,
               const std::string& where) {
    auto values = arguments(args);
    const engine::MethodInfo* m = info ? info->findMethod(name, static_cast<int>(values.size())) : nullptr;
    if (!m) {
        raise("System.MissingMethodException", where + "." + name + " with " + std::to_string(values.size()) +
                                                    " arguments is not registered");
        return nullptr;
    }
    auto result = m->call(m->isStatic ? nullptr : self, values);
    if (!result) {
        raise("System.ArgumentException", "arguments do not fit " + where + "." + name);
        return nullptr;
    }
    return variant(*result);
}

const engine::ClassInfo* classOf(engine::Object* o) { return o ? engine::ClassDB::of(typeid(*o)) : nullptr; }

MonoBoolean isAlive(int64_t id) { return native(id) != nullptr; }

MObject call(int64_t id, MonoString* method, MonoArray* args) {
    try {
        engine::Object* self = native(id);
        if (!self) {
            raiseNull(str(reinterpret_cast<MString>(method)).c_str());
            return nullptr;
        }
        return callOn(classOf(self), self, str(reinterpret_cast<MString>(method)), args, self->name());
    } catch (const std::exception& e) {
        raise("System.Exception", e.what());
        return nullptr;
    }
}

MObject callStatic(MonoString* type, MonoString* method, MonoArray* args) {
    try {
        const std::string t = str(reinterpret_cast<MString>(type));
        return callOn(engine::ClassDB::find(t), nullptr, str(reinterpret_cast<MString>(method)), args, t);
    } catch (const std::exception& e) {
        raise("System.Exception", e.what());
        return nullptr;
    }
}

const engine::FieldInfo* fieldOf(const engine::ClassInfo* info, const std::string& name, const std::string& where) {
    const engine::FieldInfo* f = info ? info->findField(name) : nullptr;
    if (!f) raise("System.MissingMemberException", where + "." + name + " is not registered");
    return f;
}

MObject get(int64_t id, MonoString* member) {
    engine::Object* self = native(id);
    const std::string name = str(reinterpret_cast<MString>(member));
    if (!self) {
        raiseNull(name.c_str());
        return nullptr;
    }
    const engine::FieldInfo* f = fieldOf(classOf(self), name, self->name());
    return f ? variant(f->get(self)) : nullptr;
}

void set(int64_t id, MonoString* member, MonoObject* value) {
    engine::Object* self = native(id);
    const std::string name = str(reinterpret_cast<MString>(member));
    if (!self) return raiseNull(name.c_str());
    const engine::FieldInfo* f = fieldOf(classOf(self), name, self->name());
    if (!f) return;
    if (!f->set || !f->set(self, variant(reinterpret_cast<MObject>(value))))
        raise("System.ArgumentException", "cannot set " + self->name() + "." + name);
}

MObject getStatic(MonoString* type, MonoString* member) {
    const std::string t = str(reinterpret_cast<MString>(type));
    const engine::FieldInfo* f = fieldOf(engine::ClassDB::find(t), str(reinterpret_cast<MString>(member)), t);
    return f ? variant(f->get(nullptr)) : nullptr;
}

void setStatic(MonoString* type, MonoString* member, MonoObject* value) {
    const std::string t = str(reinterpret_cast<MString>(type));
    const std::string name = str(reinterpret_cast<MString>(member));
    const engine::FieldInfo* f = fieldOf(engine::ClassDB::find(t), name, t);
    if (f && (!f->set || !f->set(nullptr, variant(reinterpret_cast<MObject>(value)))))
        raise("System.ArgumentException", "cannot set " + t + "." + name);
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

[[maybe_unused]] const bool registered = [] {
    ScriptRuntime::addInternalCall("Engine.Bridge::IsAlive", reinterpret_cast<const void*>(&isAlive));
    ScriptRuntime::addInternalCall("Engine.Bridge::Call", reinterpret_cast<const void*>(&call));
    ScriptRuntime::addInternalCall("Engine.Bridge::CallStatic", reinterpret_cast<const void*>(&callStatic));
    ScriptRuntime::addInternalCall("Engine.Bridge::Get", reinterpret_cast<const void*>(&get));
    ScriptRuntime::addInternalCall("Engine.Bridge::Set", reinterpret_cast<const void*>(&set));
    ScriptRuntime::addInternalCall("Engine.Bridge::GetStatic", reinterpret_cast<const void*>(&getStatic));
    ScriptRuntime::addInternalCall("Engine.Bridge::SetStatic", reinterpret_cast<const void*>(&setStatic));
    ScriptRuntime::addInternalCall("Engine.Bridge::GetComponent", reinterpret_cast<const void*>(&getComponent));
    return true;
}();

}  // namespace

}  // namespace script
