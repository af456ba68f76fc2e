// The reflection registry. Each class declares its public fields, properties
// and methods by name once, in a static bindMembers(ClassBinder<T>&) next to
// its definition, and registers with NH_REGISTER_CLASS in its source file.
// Scene data, delayed calls by name and the script domain all read it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <typeindex>
#include <vector>

#include "engine/reflect/Variant.h"

namespace engine {

class Component;

struct FieldInfo {
    std::string name;
    std::string typeName;
    std::function<Variant(Object*)> get;
    std::function<bool(Object*, const Variant&)> set;  // false: value does not fit
};

struct MethodInfo {
    std::string name;
    int argCount = 0;
    bool isStatic = false;
    // Returns std::nullopt when the arguments do not fit the parameters.
    std::function<std::optional<Variant>(Object*, std::span<const Variant>)> call;
};

struct ClassInfo {
    std::string name;  // namespace-qualified, e.g. "GameWork.GameManager"
    std::type_index type = typeid(void);
    std::type_index baseType = typeid(void);
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract classes
    std::map<std::string, FieldInfo> fields;
    std::multimap<std::string, MethodInfo> methods;

    const ClassInfo* base() const;
    bool isA(const ClassInfo* other) const;
    // Walks the base chain; argCount < 0 matches any count.
    const FieldInfo* findField(const std::string& name) const;
    const MethodInfo* findMethod(const std::string& name, int argCount = -1) const;
};

class ClassDB {
public:
    static const ClassInfo* find(const std::string& name);
    static const ClassInfo* of(const std::type_index& type);
    template <class T>
    static const std::string& nameOf() {
        static const std::string unknown = typeid(T).name();
        const ClassInfo* info = of(typeid(T));
        return info ? info->name : unknown;
    }
    static std::vector<const ClassInfo*> all();
    static ClassInfo& add(const std::string& name, std::type_index type, std::type_index base);
};

template <class T>
class ClassBinder {
public:
    explicit ClassBinder(ClassInfo& info) : info_(info) {}

    template <class F>
    ClassBinder& field(const std::string& name, F T::*member) {
        info_.fields[name] = FieldInfo{
            name, typeid(F).name(),
            [member](Object* o) { return toVariant(static_cast<T*>(o)->*member); },
            [member](Object* o, const Variant& v) {
                auto value = fromVariant<F>(v);
                if (!value) return false;
                static_cast<T*>(o)->*member = std::move(*value);
                return true;
            }};
        return *this;
    }

    template <class F>
    ClassBinder& staticField(const std::string& name, F* variable) {
        info_.fields[name] = FieldInfo{
            name, typeid(F).name(), [variable](Object*) { return toVariant(*variable); },
            [variable](Object*, const Variant& v) {
                auto value = fromVariant<F>(v);
                if (!value) return false;
                *variable = std::move(*value);
                return true;
            }};
        return *this;
    }

    template <class G, class S>
    ClassBinder& property(const std::string& name, G getter, S setter) {
        FieldInfo f{name, "property", [getter](Object* o) { return toVariant(std::invoke(getter, static_cast<T*>(o))); }, {}};
        if constexpr (!std::is_same_v<S, std::nullptr_t>) {
            f.set = [setter](Object* o, const Variant& v) {
                using Arg = typename SetterArg<S>::type;
                auto value = fromVariant<Arg>(v);
                if (!value) return false;
                std::invoke(setter, static_cast<T*>(o), std::move(*value));
                return true;
            };
        }
        info_.fields[name] = std::move(f);
        return *this;
    }

    // A field whose value needs its own conversion (vectors, colours, ...).
    ClassBinder& custom(const std::string& name, std::function<Variant(T*)> get,
                        std::function<bool(T*, const Variant&)> set) {
        info_.fields[name] = FieldInfo{
            name, "custom", [get](Object* o) { return get(static_cast<T*>(o)); },
            [set](Object* o, const Variant& v) { return set(static_cast<T*>(o), v); }};
        return *this;
    }

    template <class R, class... A>
    ClassBinder& method(const std::string& name, R (T::*fn)(A...)) {
        return add(name, false, [fn](Object* o, A... a) -> R { return (static_cast<T*>(o)->*fn)(a...); },
                   static_cast<R (*)(A...)>(nullptr));
    }
    template <class R, class... A>
    ClassBinder& method(const std::string& name, R (T::*fn)(A...) const) {
        return add(name, false, [fn](Object* o, A... a) -> R { return (static_cast<const T*>(o)->*fn)(a...); },
                   static_cast<R (*)(A...)>(nullptr));
    }
    template <class R, class... A>
    ClassBinder& staticMethod(const std::string& name, R (*fn)(A...)) {
        return add(name, true, [fn](Object*, A... a) -> R { return fn(a...); }, fn);
    }

    // A static method that reads its dynamically typed arguments itself (a
    // value of any kind, or overloads told apart by the kinds of the values).
    ClassBinder& staticVariantMethod(const std::string& name, int argCount,
                                     std::function<Variant(std::span<const Variant>)> fn) {
        MethodInfo m;
        m.name = name;
        m.argCount = argCount;
        m.isStatic = true;
        m.call = [argCount, fn = std::move(fn)](Object*, std::span<const Variant> args) -> std::optional<Variant> {
            if (args.size() != static_cast<size_t>(argCount)) return std::nullopt;
            return fn(args);
        };
        info_.methods.emplace(name, std::move(m));
        return *this;
    }

private:
    template <class S>
    struct SetterArg;
    template <class C, class A>
    struct SetterArg<void (C::*)(A)> {
        using type = std::decay_t<A>;
    };

    template <class Call, class R, class... A>
    ClassBinder& add(const std::string& name, bool isStatic, Call call, R (*)(A...)) {
        MethodInfo m;
        m.name = name;
        m.argCount = sizeof...(A);
        m.isStatic = isStatic;
        m.call = [call](Object* o, std::span<const Variant> args) -> std::optional<Variant> {
            if (args.size() != sizeof...(A)) return std::nullopt;
            return invokeWith<R, std::decay_t<A>...>(call, o, args, std::index_sequence_for<A...>{});
        };
        info_.methods.emplace(name, std::move(m));
        return *this;
    }

    template <class R, class... A, class Call, size_t... I>
    static std::optional<Variant> invokeWith(Call& call, Object* o, [[maybe_unused]] std::span<const Variant> args,
                                             std::index_sequence<I...>) {
        std::tuple<std::optional<A>...> converted{fromVariant<A>(args[I])...};
        if (!(std::get<I>(converted).has_value() && ...)) return std::nullopt;
        if constexpr (std::is_void_v<R>) {
            call(o, std::move(*std::get<I>(converted))...);
            return Variant{};
        } else {
            return toVariant(call(o, std::move(*std::get<I>(converted))...));
        }
    }

    ClassInfo& info_;
};

namespace detail {
template <class T>
concept HasBindMembers = requires(ClassBinder<T>& b) { T::bindMembers(b); };

template <class T, class Base>
bool registerClass(const char* name) {
    ClassInfo& info = ClassDB::add(name, typeid(T), typeid(Base));
    if constexpr (std::is_base_of_v<Component, T> && std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        info.create = [] { return std::unique_ptr<Component>(new T()); };
    if constexpr (HasBindMembers<T>) {
        ClassBinder<T> binder(info);
        T::bindMembers(binder);
    }
    return true;
}
}  // namespace detail

}  // namespace engine

#define NH_CONCAT_INNER(a, b) a##b
#define NH_CONCAT(a, b) NH_CONCAT_INNER(a, b)
// Registers Type (deriving from Base) under its namespace-qualified name.
#define NH_REGISTER_CLASS(Type, Name, Base) \
    [[maybe_unused]] static const bool NH_CONCAT(nhRegistered_, __LINE__) = ::engine::detail::registerClass<Type, Base>(Name)
