// Conversions for internal calls (the generated call bindings and the few
// hand-written ones in the shell). Managed values arrive as opaque runtime
// pointers; nothing here exposes the runtime's headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/reflect/Variant.h"
#include "script/ScriptObject.h"
#include "script/ScriptValue.h"

struct _MonoString;
struct _MonoObject;
struct _MonoArray;

namespace script::marshal {

using MString = _MonoString*;
using MObject = _MonoObject*;
using MArray = _MonoArray*;

std::string str(MString s);
engine::StringList strings(MArray a);
MArray strings(const engine::StringList& list);
MString str(const std::string& s);
Bytes bytes(MArray a);
MArray bytes(const Bytes& b);
// A managed array's elements in place (empty for null), for the length of
// the internal call that was handed the array.
size_t length(MArray a);
void* elements(MArray a, size_t elementSize);
template <class T>
std::span<T> elements(MArray a) {
    return {static_cast<T*>(elements(a, sizeof(T))), length(a)};
}

// The shell object behind a managed wrapper's id (nullptr when gone).
engine::Object* native(int64_t id);
template <class T>
T* native(int64_t id) {
    return dynamic_cast<T*>(native(id));
}
// The managed wrapper of a shell object (null for nullptr or destroyed).
MObject wrap(engine::Object* object);
// The same for a shared object (an asset): the wrapper keeps it alive.
MObject wrapShared(const engine::SharedObject& object);
engine::SharedObject shared(int64_t id);
// A managed array of wrappers with the given element class (null for none).
MArray objects(const std::optional<engine::ObjectList>& list, const char* elementClass);
ScriptObject object(MObject o);
MObject object(const ScriptObject& o);
MObject value(const Value& v);
Value value(MObject o);
engine::Variant variant(MObject o);
MObject variant(const engine::Variant& v);

// Sets a pending managed exception; it is thrown when the internal call
// returns. C++ exceptions must not cross into managed frames.
void raise(const char* managedType, const std::string& message);
void raiseNull(const char* member);

// The registry's typed wire call of a bound member of a managed class:
// kind 'm' a method, 'g'/'s' a field or property getter/setter; sig its wire
// signature. nullptr when the declaration does not have it.
const void* boundWire(const char* managedClass, char kind, const char* member, const char* sig);

}  // namespace script::marshal

namespace script {
template <class Fn>
const Fn* boundMember(const char* managedClass, char kind, const char* member, const char* sig) {
    return static_cast<const Fn*>(marshal::boundWire(managedClass, kind, member, sig));
}
}  // namespace script
