// The managed face of C++ member types, for the reflection registry: the
// managed type name a member has in gameplay code, and the "wire" form in
// which a value crosses a generated call binding. Wire types are few and
// fixed (one letter each), so the generated glue needs no shell header:
//   v void  b bool  i int32_t  l int64_t  f float  d double  s std::string
//   y Bytes  S StringList  2 Vector2  3 Vector3  4 Vector4  q Quaternion
//   c Color  o Object*  x Variant  a SharedObject (an asset)
//   A optional<ObjectList> (a list of assets, none when it cannot be made)
// Depends on Variant.h only; knows nothing of the script domain.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/reflect/Variant.h"

namespace engine {

struct ManagedType {
    // "void", "bool", "int", "long", "float", "double", "string", "byte[]",
    // "string[]", "object", "Engine.Vector3", ...; empty for a shell class,
    // which objectType names (resolved through the registry).
    std::string name;
    std::type_index objectType = typeid(void);
    // A value that crosses as its scene text (curves, ramps, ...): typed for
    // scene data, not for gameplay code.
    bool sceneText = false;
};

namespace wire {
template <class T>
struct Is : std::false_type {};
#define NH_WIRE_TYPE(T, L, N)                  \
    template <>                                \
    struct Is<T> : std::true_type {            \
        using type = T;                        \
        static constexpr char letter = L;      \
        static constexpr const char* name = N; \
    };
NH_WIRE_TYPE(bool, 'b', "bool")
NH_WIRE_TYPE(float, 'f', "float")
NH_WIRE_TYPE(double, 'd', "double")
NH_WIRE_TYPE(std::string, 's', "string")
NH_WIRE_TYPE(Bytes, 'y', "byte[]")
NH_WIRE_TYPE(StringList, 'S', "string[]")
NH_WIRE_TYPE(Vector2, '2', "Engine.Vector2")
NH_WIRE_TYPE(Vector3, '3', "Engine.Vector3")
NH_WIRE_TYPE(Vector4, '4', "Engine.Vector4")
NH_WIRE_TYPE(Quaternion, 'q', "Engine.Quaternion")
NH_WIRE_TYPE(Color, 'c', "Engine.Color")
NH_WIRE_TYPE(Variant, 'x', "object")
#undef NH_WIRE_TYPE

template <class T>
concept Integer = (std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>;
template <class T>
concept ObjectPointer = std::is_pointer_v<T> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<T>>>;
template <class T>
concept ObjectHandle = IsHandle<T>::value;

template <class T>
struct Of {};
template <class T>
requires Is<T>::value struct Of<T> {
    using type = T;
    static constexpr char letter = Is<T>::letter;
};
template <Integer T>
struct Of<T> {
    using type = std::conditional_t<(sizeof(T) <= 4), int32_t, int64_t>;
    static constexpr char letter = sizeof(T) <= 4 ? 'i' : 'l';
};
template <class T>
requires ObjectPointer<T> || ObjectHandle<T>
struct Of<T> {
    using type = Object*;
    static constexpr char letter = 'o';
};
template <class T>
requires IsShared<T>::value struct Of<T> {
    using type = SharedObject;
    static constexpr char letter = 'a';
};
template <class T>
requires IsSharedList<T>::value struct Of<T> {
    using type = std::optional<ObjectList>;
    static constexpr char letter = 'A';
};
template <>
struct Of<void> {
    using type = void;
    static constexpr char letter = 'v';
};
}  // namespace wire

template <class T>
concept HasWire = requires {
    typename wire::Of<T>::type;
};

template <class T>
using WireOf = typename wire::Of<T>::type;
// Lists of shared objects are results only.
template <class T>
concept HasWireParam = HasWire<T> && !IsSharedList<T>::value;

template <class T>
WireOf<T> toWire(const T& v) {
    if constexpr (wire::ObjectHandle<T>) return static_cast<Object*>(v.get());
    else if constexpr (IsShared<T>::value) return SharedObject(v);
    else if constexpr (IsSharedList<T>::value) {
        if (!v) return std::nullopt;
        return ObjectList(v->begin(), v->end());
    } else if constexpr (wire::ObjectPointer<T>) return const_cast<Object*>(static_cast<const Object*>(v));
    else return static_cast<WireOf<T>>(v);
}

template <class T>
T fromWire(WireOf<T> v) {
    if constexpr (IsShared<T>::value) {
        return std::dynamic_pointer_cast<typename IsShared<T>::type>(v);
    } else if constexpr (IsSharedList<T>::value) {
        return T{};  // never called: HasWireParam keeps them out of parameters
    } else if constexpr (wire::ObjectHandle<T> || wire::ObjectPointer<T>) {
        using Target = typename std::conditional_t<wire::ObjectHandle<T>, IsHandle<T>,
                                                   std::type_identity<std::remove_pointer_t<T>>>::type;
        if (!v) return T{};
        auto cast = [](Object* obj) -> void* { return dynamic_cast<Target*>(obj); };
        Object* resolved = resolveObjectAs(v, typeid(Target), cast);
        return T(resolved ? static_cast<Target*>(cast(resolved)) : nullptr);
    } else {
        return static_cast<T>(v);
    }
}

template <class T>
ManagedType managedType() {
    using D = std::decay_t<T>;
    if constexpr (std::is_void_v<D>) return {"void"};
    else if constexpr (wire::Is<D>::value) return {wire::Is<D>::name};
    else if constexpr (wire::Integer<D>) return {sizeof(D) <= 4 ? "int" : "long"};
    else if constexpr (wire::ObjectPointer<D>) return {"", typeid(std::remove_cv_t<std::remove_pointer_t<D>>)};
    else if constexpr (wire::ObjectHandle<D>) return {"", typeid(typename IsHandle<D>::type)};
    else if constexpr (IsShared<D>::value) return {"", typeid(typename IsShared<D>::type)};
    else if constexpr (IsSharedList<D>::value) return {"[]", typeid(typename IsSharedList<D>::type)};
    else if constexpr (std::is_convertible_v<D, std::string>) return {"string"};
    else return {"string", typeid(void), true};  // other scene-text values cross as their text
}

template <class R, class... A>
std::string wireSignature() {
    return std::string{wire::Of<R>::letter, wire::Of<A>::letter...};
}

// A typed call of the wire signature of R(A...), type-erased for the registry.
struct WireCall {
    std::string signature;  // result letter, then one letter per argument
    std::shared_ptr<const void> fn;
    explicit operator bool() const { return fn != nullptr; }
};

template <class R, class... A>
using WireFunction = std::function<WireOf<R>(Object*, WireOf<A>...)>;

template <class R, class... A, class F>
WireCall makeWire(F f) {
    using Fn = WireFunction<R, A...>;
    return WireCall{wireSignature<R, A...>(), std::make_shared<const Fn>(Fn(std::move(f)))};
}

}  // namespace engine
