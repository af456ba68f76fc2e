// The value that crosses the reflection boundary: scene data, delayed calls
// by name and the script domain's reflection path all speak it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <variant>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/reflect/SceneText.h"

namespace engine {

// A declaration is enough here because the variant holds only pointers to it. The templates below
// that apply is_base_of or dynamic_cast need the complete class wherever they are instantiated.
class Object;

using StringList = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;
// Shared objects (assets) keep their owner's reference while they cross.
using SharedObject = std::shared_ptr<Object>;
using ObjectList = std::vector<SharedObject>;
using Variant = std::variant<std::monostate, bool, int64_t, double, std::string, Object*, StringList, Bytes,
                             SharedObject, ObjectList>;

// A flat list of scene texts as the JSON array it came from: numbers as they
// are, anything else quoted.
inline std::string sceneArrayText(const StringList& items) {
    // For example, the items 1, 2.5 and red come out as [1,2.5,"red"], and an empty list gives [].
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string& item = items[i];
        char* end = nullptr;
        std::strtod(item.c_str(), &end);
        if (i) out += ',';
        // An item goes out bare only when strtod consumed it to the terminator: 1.5 stays a
        // number, 1.5m is quoted. Nothing is consumed from an empty item, so end already sits on
        // the terminator; without the empty() test it would leave a gap between commas instead of
        // "".
        if (!item.empty() && *end == '\0') {
            out += item;
            continue;
        }
        out += '"';
        for (char c : item) {
            // A quote or backslash inside the item would otherwise end or alter the JSON string.
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + "]";
}

template <class T>
struct IsShared : std::false_type {};
// Matches only pointers to Object or its subclasses; a shared_ptr to anything else falls back to
// the false case above.
template <class T>
requires std::is_base_of_v<Object, T>
struct IsShared<std::shared_ptr<T>> : std::true_type {
    using type = T;
};
// A list of shared objects, none when the list could not be made.
template <class T>
struct IsSharedList : std::false_type {};
template <class T>
requires std::is_base_of_v<Object, T>
struct IsSharedList<std::optional<std::vector<std::shared_ptr<T>>>> : std::true_type {
    using type = T;
};

template <class T>
struct IsHandle : std::false_type {};
template <class T>
struct IsHandle<Handle<T>> : std::true_type {
    using type = T;
};

// Converts a value to a Variant; unsupported types do not compile.
template <class T>
Variant toVariant(const T& value) {
    using D = std::decay_t<T>;
    // The order of the tests matters: bool is also an integral type, so testing it later would
    // store it as int64_t. Types with a scene text become that text before the numeric and string
    // tests are reached.
    if constexpr (std::is_same_v<D, bool>) return value;
    else if constexpr (HasSceneText<D>) return SceneText<D>::format(value);
    else if constexpr (std::is_enum_v<D>) return static_cast<int64_t>(value);
    else if constexpr (std::is_integral_v<D>) return static_cast<int64_t>(value);
    else if constexpr (std::is_floating_point_v<D>) return static_cast<double>(value);
    else if constexpr (std::is_convertible_v<D, std::string>) return std::string(value);
    else if constexpr (std::is_same_v<D, StringList> || std::is_same_v<D, Bytes>) return value;
    else if constexpr (IsHandle<D>::value) return static_cast<Object*>(value.get());
    else if constexpr (IsShared<D>::value) return SharedObject(value);
    else if constexpr (IsSharedList<D>::value) {
        // No list becomes the empty alternative, which keeps it distinct from a list with no
        // elements.
        if (!value) return Variant{};
        return ObjectList(value->begin(), value->end());
    } else if constexpr (std::is_pointer_v<D> && std::is_base_of_v<Object, std::remove_pointer_t<D>>)
        return static_cast<Object*>(value);
    else static_assert(sizeof(T) == 0, "type cannot cross the reflection boundary");
}

// The cast callback lets this non-template function test for a type known only to its caller. A
// null result is taken by fromVariant as a value that does not fit.
Object* resolveObjectAs(Object* object, const std::type_info& wanted, void* (*cast)(Object*));

// Converts a Variant to T; std::nullopt when the value does not fit.
template <class T>
std::optional<T> fromVariant(const Variant& v) {
    using D = std::decay_t<T>;
    // In the branches below, nullopt means the value has the wrong kind, while an engaged D{}
    // means it was validly empty or null.
    if constexpr (std::is_same_v<D, Variant>) {
        return v;  // a value of any kind (Util's conversions)
    } else if constexpr (HasSceneText<D>) {
        if (auto* s = std::get_if<std::string>(&v)) return SceneText<D>::parse(*s);
        // Scene data hands flat arrays of numbers over as their texts.
        if (auto* list = std::get_if<StringList>(&v)) return SceneText<D>::parse(sceneArrayText(*list));
        return std::nullopt;
    } else if constexpr (std::is_same_v<D, bool>) {
        if (auto* b = std::get_if<bool>(&v)) return *b;
        // Whole numbers count as true unless 0; doubles and texts do not fit.
        if (auto* i = std::get_if<int64_t>(&v)) return *i != 0;
        return std::nullopt;
    } else if constexpr (std::is_enum_v<D> || std::is_integral_v<D>) {
        if (auto* i = std::get_if<int64_t>(&v)) return static_cast<D>(*i);
        // The conversion drops the fraction, so 2.9 read as an int gives 2.
        if (auto* d = std::get_if<double>(&v)) return static_cast<D>(*d);
        if (auto* b = std::get_if<bool>(&v)) return static_cast<D>(*b);
        return std::nullopt;
    } else if constexpr (std::is_floating_point_v<D>) {
        if (auto* d = std::get_if<double>(&v)) return static_cast<D>(*d);
        // A whole number such as 5 may be held as int64_t, so it is accepted where a float is
        // wanted.
        if (auto* i = std::get_if<int64_t>(&v)) return static_cast<D>(*i);
        return std::nullopt;
    } else if constexpr (std::is_same_v<D, std::string>) {
        if (auto* s = std::get_if<std::string>(&v)) return *s;
        return std::nullopt;
    } else if constexpr (std::is_same_v<D, StringList> || std::is_same_v<D, Bytes>) {
        if (auto* s = std::get_if<D>(&v)) return *s;
        // An unset value reads as an empty list rather than as a mismatch.
        if (std::holds_alternative<std::monostate>(v)) return D{};
        return std::nullopt;
    } else if constexpr (IsShared<D>::value) {
        using Target = typename IsShared<D>::type;
        if (std::holds_alternative<std::monostate>(v)) return D{};
        auto* s = std::get_if<SharedObject>(&v);
        if (!s) return std::nullopt;
        // A null asset is a valid value and stays null; only a live object of the wrong class is
        // refused, by the cast below.
        if (!*s) return D{};
        auto cast = std::dynamic_pointer_cast<Target>(*s);
        if (!cast) return std::nullopt;
        return D(std::move(cast));
    } else if constexpr (IsHandle<D>::value || std::is_pointer_v<D>) {
        using Target = typename std::conditional_t<IsHandle<D>::value, IsHandle<D>,
                                                   std::type_identity<std::remove_pointer_t<D>>>::type;
        if (std::holds_alternative<std::monostate>(v)) return D{};
        Object* const* o = std::get_if<Object*>(&v);
        // Declared outside the if because o may point at it afterwards. The raw pointer is
        // borrowed from the variant's shared pointer and adds no reference.
        Object* fromShared = nullptr;
        if (auto* s = std::get_if<SharedObject>(&v)) {
            fromShared = s->get();
            o = &fromShared;
        }
        if (!o) return std::nullopt;
        if (*o == nullptr) return D{};
        // It captures nothing, so it converts to the plain function pointer resolveObjectAs takes.
        // The void* holds a Target*, and must be cast back to exactly that type, since a base may
        // sit at another address.
        auto cast = [](Object* obj) -> void* { return dynamic_cast<Target*>(obj); };
        Object* resolved = resolveObjectAs(*o, typeid(Target), cast);
        if (!resolved) return std::nullopt;
        return D(static_cast<Target*>(cast(resolved)));
    } else {
        // The condition depends on T, so it fails only when an unsupported type is actually
        // instantiated.
        static_assert(sizeof(T) == 0, "type cannot cross the reflection boundary");
    }
}

std::string describe(const Variant& v);

}  // namespace engine
