/*
 * Converts values between the shell's Value and Mono's objects in both directions. For a call,
 * toArgument shapes each Value to the managed parameter type: numbers are written to the caller's
 * storage, while references go through box. On the way back, fromResult reads the returned object
 * by its actual class, and rethrow turns a managed exception into a C++ one. Everything that
 * creates a managed object uses the domain in the given DomainState, except wrappers of shell
 * objects, which come from the current ScriptDomain after a check that it is the same one.
 */
#include "script/detail/MonoState.h"

#include <cstring>

#include "engine/codec/Utf8.h"
#include "script/ScriptDomain.h"
#include "script/ScriptError.h"

namespace script::runtime {

// Converted here rather than by the runtime, which stops at a NUL and gives
// nothing at all for a string holding half a surrogate pair.
std::string text(MonoString* s) {
    // A null managed string becomes empty text, so callers cannot tell the two apart.
    if (!s) return {};
    static_assert(sizeof(mono_unichar2) == sizeof(char16_t));
    return engine::utf16ToUtf8(
        {reinterpret_cast<const char16_t*>(mono_string_chars(s)), static_cast<size_t>(mono_string_length(s))});
}

MonoString* newString(MonoDomain* domain, std::string_view utf8) {
    // Well-formed text needs just this one call; the repaired copy is made only after the runtime
    // has refused the bytes.
    if (MonoString* s = mono_string_new_len(domain, utf8.data(), utf8.size())) return s;
    const std::string readable = engine::utf8ReplaceIllFormed(utf8);
    return mono_string_new_len(domain, readable.data(), readable.size());
}

// The search starts at the class itself and moves to its parents, so the most derived declaration
// wins. Overloads with the same parameter count are not told apart.
MonoMethod* findMethod(MonoClass* klass, const std::string& name, int paramCount) {
    for (MonoClass* k = klass; k; k = mono_class_get_parent(k))
        if (MonoMethod* m = mono_class_get_method_from_name(k, name.c_str(), paramCount)) return m;
    return nullptr;
}

void rethrow(MonoObject* exception) {
    MonoClass* k = mono_object_get_class(exception);
    std::string type = std::string(mono_class_get_namespace(k)) + "." + mono_class_get_name(k);
    MonoObject* inner = nullptr;
    // This runs the exception's managed ToString, which can itself throw. Passing inner catches
    // that second exception, and the type name then serves as the message.
    MonoString* s = mono_object_to_string(exception, &inner);
    throw ScriptException(type, inner ? type : text(s));
}

namespace {

MonoArray* byteArray(DomainState& st, const Bytes& bytes) {
    MonoArray* a = mono_array_new(st.domain, mono_get_byte_class(), bytes.size());
    // An empty vector may have a null data pointer, so the copy is skipped for it. The 1 is the
    // element size in bytes.
    if (!bytes.empty()) std::memcpy(mono_array_addr_with_size(a, 1, 0), bytes.data(), bytes.size());
    return a;
}

MonoObject* nativeWrapper(DomainState& st, engine::Object* object) {
    auto domain = ScriptDomain::of(runtime::current());
    // WrapNative works for the current domain, and an object of one domain must not be passed into
    // another. If the call is being prepared for a different domain, the result is null.
    if (!domain || domain->state().get() != &st) return nullptr;
    ScriptObject w = domain->WrapNative(object);
    return static_cast<MonoObject*>(w.raw());
}

// Copies the value into the caller's storage and returns its address, which is the form Mono
// expects for a value-type argument. The storage must outlive the call; the widest type stored
// here takes 8 of its 16 bytes.
template <class T>
void* store(void* storage, T value) {
    std::memcpy(storage, &value, sizeof(T));
    return storage;
}

}  // namespace

MonoObject* box(DomainState& st, const Value& v) {
    return std::visit(
        [&](auto&& x) -> MonoObject* {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) return nullptr;
            else if constexpr (std::is_same_v<T, bool>) {
                // Boxing copies raw bytes by the size of the managed class, so the C++ bool is
                // first put into Mono's own boolean type.
                MonoBoolean b = x;
                return mono_value_box(st.domain, mono_get_boolean_class(), &b);
            } else if constexpr (std::is_same_v<T, int32_t>)
                return mono_value_box(st.domain, mono_get_int32_class(), const_cast<int32_t*>(&x));
            else if constexpr (std::is_same_v<T, int64_t>)
                return mono_value_box(st.domain, mono_get_int64_class(), const_cast<int64_t*>(&x));
            else if constexpr (std::is_same_v<T, float>)
                return mono_value_box(st.domain, mono_get_single_class(), const_cast<float*>(&x));
            else if constexpr (std::is_same_v<T, double>)
                return mono_value_box(st.domain, mono_get_double_class(), const_cast<double*>(&x));
            else if constexpr (std::is_same_v<T, std::string>)
                return reinterpret_cast<MonoObject*>(newString(st.domain, x));
            else if constexpr (std::is_same_v<T, Bytes>) return reinterpret_cast<MonoObject*>(byteArray(st, x));
            else if constexpr (std::is_same_v<T, ScriptObject>) return static_cast<MonoObject*>(x.raw());
            else if constexpr (std::is_same_v<T, NativeRef>) return nativeWrapper(st, x.object);
        },
        v);
}

// The returned pointer has one of three forms: the address of storage for numbers and enums, the
// address inside a boxed object for structs, or the object itself for reference types.
void* toArgument(DomainState& st, const Value& v, MonoType* t, void* storage) {
    const int kind = mono_type_get_type(t);
    MonoClass* k = mono_class_from_mono_type(t);
    // Mono reports an enum as a plain value type, which the switch would treat as a struct that
    // must come boxed. Taking it first lets an ordinary number be passed.
    if (kind == MONO_TYPE_VALUETYPE && mono_class_is_enum(k)) {
        return store<int32_t>(storage, static_cast<int32_t>(toInt(v)));
    }
    switch (kind) {
        case MONO_TYPE_BOOLEAN:
            return store<MonoBoolean>(storage, toBool(v));
        case MONO_TYPE_I1:
            return store<int8_t>(storage, static_cast<int8_t>(toInt(v)));
        case MONO_TYPE_U1:
            // Narrowing keeps the low bits and does not check the range: 300 passed for a byte
            // parameter arrives as 300 - 256 = 44.
            return store<uint8_t>(storage, static_cast<uint8_t>(toInt(v)));
        case MONO_TYPE_I2:
            return store<int16_t>(storage, static_cast<int16_t>(toInt(v)));
        case MONO_TYPE_U2:
        case MONO_TYPE_CHAR:
            return store<uint16_t>(storage, static_cast<uint16_t>(toInt(v)));
        case MONO_TYPE_I4:
            return store<int32_t>(storage, static_cast<int32_t>(toInt(v)));
        case MONO_TYPE_U4:
            return store<uint32_t>(storage, static_cast<uint32_t>(toInt(v)));
        case MONO_TYPE_I8:
            return store<int64_t>(storage, toInt(v));
        case MONO_TYPE_U8:
            return store<uint64_t>(storage, static_cast<uint64_t>(toInt(v)));
        case MONO_TYPE_R4:
            return store<float>(storage, static_cast<float>(toDouble(v)));
        case MONO_TYPE_R8:
            return store<double>(storage, toDouble(v));
        case MONO_TYPE_VALUETYPE:
        case MONO_TYPE_GENERICINST:
            // A generic instance can be either kind: KeyValuePair is a struct and is unboxed here,
            // while List is a class and falls through to the reference case.
            if (mono_class_is_valuetype(k)) {
                // A struct argument must come boxed, as a ScriptObject.
                MonoObject* boxed = box(st, v);
                if (!boxed)
                    throw ScriptError("script call: a value of " + std::string(mono_class_get_name(k)) + " is needed");
                return mono_object_unbox(boxed);
            }
            [[fallthrough]];
        default: {
            // Without this test, box would make a managed string whatever the parameter's type,
            // and it would be passed where, say, an array is expected.
            if (std::holds_alternative<std::string>(v) && kind != MONO_TYPE_STRING && kind != MONO_TYPE_OBJECT)
                throw ScriptError("script call: text passed for " + std::string(mono_class_get_name(k)));
            return box(st, v);
        }
    }
}

Value fromResult(const std::shared_ptr<DomainState>& st, MonoObject* result, MonoType* declared) {
    if (!result) return {};
    MonoClass* k = mono_object_get_class(result);
    // The kind comes from the object itself, not from the declared type, so a method declared to
    // return object but returning a boxed int still gives an int32.
    int kind = mono_type_get_type(mono_class_get_type(k));
    if (mono_class_is_enum(k)) kind = MONO_TYPE_I4;
    // Only value types can be unboxed; p stays null for strings and arrays, whose cases read
    // result instead.
    void* p = mono_class_is_valuetype(k) ? mono_object_unbox(result) : nullptr;
    switch (kind) {
        case MONO_TYPE_BOOLEAN:
            return static_cast<bool>(*static_cast<MonoBoolean*>(p));
        case MONO_TYPE_I1:
            return static_cast<int32_t>(*static_cast<int8_t*>(p));
        case MONO_TYPE_U1:
            return static_cast<int32_t>(*static_cast<uint8_t*>(p));
        case MONO_TYPE_I2:
            return static_cast<int32_t>(*static_cast<int16_t*>(p));
        case MONO_TYPE_U2:
        case MONO_TYPE_CHAR:
            return static_cast<int32_t>(*static_cast<uint16_t*>(p));
        case MONO_TYPE_I4:
            return *static_cast<int32_t*>(p);
        case MONO_TYPE_U4:
            // Value has no unsigned kinds, so a uint is widened: 4000000000 does not fit in an
            // int32 but keeps its value in an int64.
            return static_cast<int64_t>(*static_cast<uint32_t*>(p));
        case MONO_TYPE_I8:
            return *static_cast<int64_t*>(p);
        case MONO_TYPE_U8:
            return static_cast<int64_t>(*static_cast<uint64_t*>(p));
        case MONO_TYPE_R4:
            return *static_cast<float*>(p);
        case MONO_TYPE_R8:
            return *static_cast<double*>(p);
        case MONO_TYPE_STRING:
            // A string returned through a parameter or result declared as another type, such as
            // object, stays a ScriptObject and keeps its identity. Without a declared type it is
            // read as text.
            if (!declared || mono_type_get_type(declared) == MONO_TYPE_STRING)
                return text(reinterpret_cast<MonoString*>(result));
            break;
        case MONO_TYPE_SZARRAY:
            // Only byte arrays are copied out; the copy does not depend on the managed array
            // afterwards. Other arrays are returned as objects.
            if (mono_class_get_element_class(k) == mono_get_byte_class()) {
                auto* a = reinterpret_cast<MonoArray*>(result);
                const auto n = mono_array_length(a);
                auto* data = reinterpret_cast<uint8_t*>(mono_array_addr_with_size(a, 1, 0));
                return Bytes(data, data + n);
            }
            break;
        default:
            break;
    }
    // Structs also end here, still boxed, which is the form toArgument needs to pass them on to
    // another call.
    return ScriptObject::fromRaw(st, result);
}

}  // namespace script::runtime
