#include "script/Marshal.h"

#include <cstring>

#include "engine/reflect/ClassDB.h"
#include "script/ScriptDomain.h"
#include "script/detail/MonoState.h"

namespace script::marshal {

namespace {
std::shared_ptr<DomainState> currentState() { return runtime::current(); }
}  // namespace

std::string str(MString s) { return runtime::text(reinterpret_cast<MonoString*>(s)); }

MString str(const std::string& s) { return reinterpret_cast<MString>(runtime::newString(mono_domain_get(), s)); }

// The content is copied, so the result stays valid after the collector moves or frees the array. A
// null array reads as empty.
Bytes bytes(MArray a) {
    auto* arr = reinterpret_cast<MonoArray*>(a);
    if (!arr) return {};
    auto* data = reinterpret_cast<uint8_t*>(mono_array_addr_with_size(arr, 1, 0));
    return Bytes(data, data + mono_array_length(arr));
}

size_t length(MArray a) { return a ? mono_array_length(reinterpret_cast<MonoArray*>(a)) : 0; }

void* elements(MArray a, size_t elementSize) {
    return a ? mono_array_addr_with_size(reinterpret_cast<MonoArray*>(a), static_cast<int>(elementSize), 0) : nullptr;
}

engine::StringList strings(MArray a) {
    auto* arr = reinterpret_cast<MonoArray*>(a);
    engine::StringList out;
    if (!arr) return out;
    const auto n = mono_array_length(arr);
    out.reserve(n);
    for (uintptr_t i = 0; i < n; ++i) out.push_back(runtime::text(mono_array_get(arr, MonoString*, i)));
    return out;
}

MArray strings(const engine::StringList& list) {
    MonoArray* a = mono_array_new(mono_domain_get(), mono_get_string_class(), list.size());
    for (size_t i = 0; i < list.size(); ++i) mono_array_setref(a, i, runtime::newString(mono_domain_get(), list[i]));
    return reinterpret_cast<MArray>(a);
}

// Kind 'm' searches the overloads of a method, 'g' takes a field's getter and any other kind its
// setter. An unknown class or member gives null.
const void* boundWire(const char* managedClass, char kind, const char* member, const char* sig) {
    const engine::ClassInfo* info = engine::ClassDB::find(managedClass);
    if (!info) return nullptr;
    const engine::WireCall* w = nullptr;
    if (kind == 'm') {
        auto [begin, end] = info->methods.equal_range(member);
        for (auto it = begin; it != end && !w; ++it)
            if (it->second.wire.signature == sig) w = &it->second.wire;
    } else if (auto it = info->fields.find(member); it != info->fields.end()) {
        w = kind == 'g' ? &it->second.wireGet : &it->second.wireSet;
    }
    // The field branch picks its entry without looking at the signature, so a mismatch is caught
    // here and gives null.
    return w && w->signature == sig ? w->fn.get() : nullptr;
}

MArray bytes(const Bytes& b) {
    MonoArray* a = mono_array_new(mono_domain_get(), mono_get_byte_class(), b.size());
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!b.empty()) std::memcpy(mono_array_addr_with_size(a, 1, 0), b.data(), b.size());
    return reinterpret_cast<MArray>(a);
}

// Null covers id 0, an id without a wrapper entry and an entry whose object is gone; the bridge's
// liveness check is exactly this test.
engine::Object* native(int64_t id) {
    auto st = currentState();
    if (!st || id == 0) return nullptr;
    auto it = st->wrappers.find(id);
    return it == st->wrappers.end() ? nullptr : it->second.object.get();
}

MObject wrap(engine::Object* object) {
    auto domain = ScriptDomain::of(currentState());
    if (!domain || !object) return nullptr;
    return reinterpret_cast<MObject>(domain->WrapNative(object).raw());
}

// The reference is stored in the wrapper entry, so the entry shares ownership of the object.
// Wrapping comes first: a null object yields a null wrapper, and instanceId is then not called on
// it.
MObject wrapShared(const engine::SharedObject& object) {
    auto st = currentState();
    MObject w = wrap(object.get());
    if (w && st) st->wrappers[object->instanceId()].shared = object;
    return w;
}

// Also null for a live object whose entry was never given a shared reference, so null here does
// not mean the object is gone.
engine::SharedObject shared(int64_t id) {
    auto st = currentState();
    if (!st || id == 0) return nullptr;
    auto it = st->wrappers.find(id);
    if (it == st->wrappers.end() || !it->second.object.get()) return nullptr;
    return it->second.shared;
}

// A missing list becomes a null array, an empty list an array of length zero.
MArray objects(const std::optional<engine::ObjectList>& list, const char* elementClass) {
    auto st = currentState();
    if (!list || !st) return nullptr;
    MonoClass* k = st->findClass(elementClass);
    if (!k) k = st->findClass("Engine.Object");
    MonoArray* a = mono_array_new(mono_domain_get(), k, list->size());
    for (size_t i = 0; i < list->size(); ++i)
        mono_array_setref(a, i, reinterpret_cast<MonoObject*>(wrapShared((*list)[i])));
    return reinterpret_cast<MArray>(a);
}

ScriptObject object(MObject o) { return ScriptObject::fromRaw(currentState(), o); }
MObject object(const ScriptObject& o) { return reinterpret_cast<MObject>(o.raw()); }

MObject value(const Value& v) {
    auto st = currentState();
    return st ? reinterpret_cast<MObject>(runtime::box(*st, v)) : nullptr;
}

Value value(MObject o) { return runtime::fromResult(currentState(), reinterpret_cast<MonoObject*>(o), nullptr); }

// Numbers are widened to one integer and one real type: a managed int 7 arrives as int32_t and
// leaves as int64_t 7. The bridge's result function tests for just these two and bool.
engine::Variant variant(MObject o) {
    Value v = value(o);
    return std::visit(
        [](auto&& x) -> engine::Variant {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) return {};
            else if constexpr (std::is_same_v<T, bool>) return x;
            else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>) return static_cast<int64_t>(x);
            else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) return static_cast<double>(x);
            else if constexpr (std::is_same_v<T, std::string>) return x;
            else if constexpr (std::is_same_v<T, Bytes>) return x;
            else if constexpr (std::is_same_v<T, NativeRef>) return x.object;
            else {
                // A managed wrapper stands for its shell object; other objects do not cross.
                if (engine::Object* n = ScriptDomain::UnwrapNative(x)) {
                    // The shared reference is preferred because it keeps the object alive while
                    // the variant exists; the raw pointer does not.
                    if (auto s = shared(n->instanceId())) return s;
                    return n;
                }
                if (x.typeName() == "System.String") return x.ToString();
                return {};
            }
        },
        v);
}

MObject variant(const engine::Variant& v) {
    return std::visit(
        [](auto&& x) -> MObject {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) return nullptr;
            else if constexpr (std::is_same_v<T, engine::Object*>) return wrap(x);
            else if constexpr (std::is_same_v<T, engine::StringList>) return reinterpret_cast<MObject>(strings(x));
            else if constexpr (std::is_same_v<T, engine::SharedObject>) return wrapShared(x);
            else if constexpr (std::is_same_v<T, engine::ObjectList>)
                return reinterpret_cast<MObject>(objects(x, "Engine.Object"));
            else return value(Value(x));
        },
        v);
}

// Splits at the last dot: "System.ArgumentException" gives namespace "System" and name
// "ArgumentException". The type is looked up in the core library only. The exception is thrown
// once the internal call returns to managed code, so callers must return by themselves; passing
// false keeps an exception that is already pending.
void raise(const char* managedType, const std::string& message) {
    std::string type = managedType;
    std::string ns = "System", name = type;
    if (auto dot = type.rfind('.'); dot != std::string::npos) {
        ns = type.substr(0, dot);
        name = type.substr(dot + 1);
    }
    MonoException* ex = mono_exception_from_name_msg(runtime::corlib(), ns.c_str(), name.c_str(), message.c_str());
    mono_runtime_set_pending_exception(ex, false);
}

void raiseNull(const char* member) {
    raise("System.NullReferenceException", std::string("the shell object behind ") + member + " is gone");
}

}  // namespace script::marshal
