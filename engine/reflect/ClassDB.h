// The reflection registry. Each class declares its public fields, properties
// and methods by name once, in a static bindMembers(ClassBinder<T>&) next to
// its definition, and registers with NH_REGISTER_CLASS in its source file.
// Scene data, delayed calls by name and the script domain all read it.
//
// The same declaration is the one source of the managed API: every member
// carries its managed signature (ManagedType), and a member marked bind()
// also carries a typed "wire" call that the generated internal-call glue of
// the script domain calls directly (script/tools/bindgen.py reads the
// registry through the dump tool, script/tools/BindingsDump.cpp).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <typeindex>
#include <vector>

#include "engine/reflect/ManagedType.h"
#include "engine/reflect/Variant.h"

namespace engine {

class Component;

// How the managed side reaches a member.
enum class Exposure : uint8_t {
    Reflected,   // a generated managed member that calls by name through the registry
    Bound,       // a generated managed member over a direct internal call (bind())
    HandWritten  // the managed member is written by hand (<folder>/managed/*.cs)
};

struct FieldInfo {
    std::string name;
    std::string typeName;
    std::function<Variant(Object*)> get;
    std::function<bool(Object*, const Variant&)> set;  // false: value does not fit
    bool isStatic = false;
    ManagedType type;
    Exposure exposure = Exposure::Reflected;
    WireCall wireGet, wireSet;  // empty when the type has no wire form
    std::string summary;        // one line for gameplay developers (doc())
    bool sceneData = false;     // set by scene data, no typed gameplay member (sceneData())
};

// A field with its by-name accessors (the rest is filled in by the binder).
inline FieldInfo makeField(std::string name, std::string typeName, std::function<Variant(Object*)> get,
                           std::function<bool(Object*, const Variant&)> set) {
    FieldInfo f;
    f.name = std::move(name);
    f.typeName = std::move(typeName);
    f.get = std::move(get);
    f.set = std::move(set);
    return f;
}

struct MethodInfo {
    std::string name;
    int argCount = 0;
    bool isStatic = false;
    // Returns std::nullopt when the arguments do not fit the parameters.
    std::function<std::optional<Variant>(Object*, std::span<const Variant>)> call;
    ManagedType result;
    std::vector<ManagedType> params;
    std::vector<std::string> paramNames;  // args(); one per parameter
    Exposure exposure = Exposure::Reflected;
    WireCall wire;
    std::string summary;  // one line for gameplay developers (doc())
};

struct ClassInfo {
    std::string name;  // namespace-qualified, e.g. "GameWork.GameManager"
    std::type_index type = typeid(void);
    std::type_index baseType = typeid(void);
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract classes
    // Construction from script code (constructible()): a new object the caller owns.
    std::function<std::unique_ptr<Object>()> construct;
    Exposure constructExposure = Exposure::Reflected;
    // No instances: the managed class is static (Util, AppConst, Time, ...).
    bool isStatic = false;
    // Members in declaration order (the maps above sort by name).
    std::vector<const FieldInfo*> fieldOrder;
    std::vector<const MethodInfo*> methodOrder;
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
        FieldInfo& f = addField(makeField(
            name, typeid(F).name(), [member](Object* o) { return toVariant(static_cast<T*>(o)->*member); },
            [member](Object* o, const Variant& v) {
                auto value = fromVariant<F>(v);
                if (!value) return false;
                static_cast<T*>(o)->*member = std::move(*value);
                return true;
            }));
        f.type = managedType<F>();
        if constexpr (HasWireParam<F>) {
            f.wireGet = makeWire<F>([member](Object* o) { return toWire<F>(static_cast<T*>(o)->*member); });
            f.wireSet =
                makeWire<void, F>([member](Object* o, WireOf<F> v) { static_cast<T*>(o)->*member = fromWire<F>(v); });
        }
        return *this;
    }

    template <class F>
    ClassBinder& staticField(const std::string& name, F* variable) {
        FieldInfo& f = addField(makeField(
            name, typeid(F).name(), [variable](Object*) { return toVariant(*variable); },
            [variable](Object*, const Variant& v) {
                auto value = fromVariant<F>(v);
                if (!value) return false;
                *variable = std::move(*value);
                return true;
            }));
        f.isStatic = true;
        f.type = managedType<F>();
        if constexpr (HasWireParam<F>) {
            f.wireGet = makeWire<F>([variable](Object*) { return toWire<F>(*variable); });
            f.wireSet = makeWire<void, F>([variable](Object*, WireOf<F> v) { *variable = fromWire<F>(v); });
        }
        return *this;
    }

    // A static value that never changes (a build constant): read only.
    template <class F>
    ClassBinder& constant(const std::string& name, const F& value) {
        using V = std::conditional_t<std::is_convertible_v<F, std::string> && !std::is_arithmetic_v<F>, std::string, F>;
        V v = value;
        FieldInfo& f = addField(makeField(name, typeid(V).name(), [v](Object*) { return toVariant(v); }, {}));
        f.isStatic = true;
        f.type = managedType<V>();
        if constexpr (HasWire<V>) f.wireGet = makeWire<V>([v](Object*) { return toWire<V>(v); });
        return *this;
    }

    template <class G, class S>
    ClassBinder& property(const std::string& name, G getter, S setter) {
        FieldInfo f = makeField(name, "property",
                                [getter](Object* o) { return toVariant(std::invoke(getter, static_cast<T*>(o))); }, {});
        using Value = std::decay_t<std::invoke_result_t<G, T*>>;
        if constexpr (!std::is_same_v<S, std::nullptr_t>) {
            f.set = [setter](Object* o, const Variant& v) {
                using Arg = typename SetterArg<S>::type;
                auto value = fromVariant<Arg>(v);
                if (!value) return false;
                std::invoke(setter, static_cast<T*>(o), std::move(*value));
                return true;
            };
        }
        FieldInfo& added = addField(std::move(f));
        added.type = managedType<Value>();
        if constexpr (HasWire<Value>) {
            added.wireGet =
                makeWire<Value>([getter](Object* o) { return toWire<Value>(std::invoke(getter, static_cast<T*>(o))); });
            if constexpr (!std::is_same_v<S, std::nullptr_t>) {
                using Arg = typename SetterArg<S>::type;
                if constexpr (HasWireParam<Arg>)
                    added.wireSet = makeWire<void, Arg>([setter](Object* o, WireOf<Arg> v) {
                        std::invoke(setter, static_cast<T*>(o), fromWire<Arg>(v));
                    });
            }
        }
        return *this;
    }

    // A field whose value needs its own conversion (vectors, colours, ...).
    // Script code sees it as an object read and written by name.
    ClassBinder& custom(const std::string& name, std::function<Variant(T*)> get,
                        std::function<bool(T*, const Variant&)> set) {
        addField(makeField(
                     name, "custom", [get](Object* o) { return get(static_cast<T*>(o)); },
                     [set](Object* o, const Variant& v) { return set(static_cast<T*>(o), v); }))
            .type = managedType<Variant>();
        return *this;
    }

    // Gives the field declared last (a custom one) a managed type and typed
    // wire calls, so that it can be bound.
    template <class V, class G, class S>
    ClassBinder& typedAs(G getter, S setter) {
        if (!lastField_) return *this;
        lastField_->type = managedType<V>();
        lastField_->wireGet =
            makeWire<V>([getter](Object* o) { return toWire<V>(std::invoke(getter, static_cast<T*>(o))); });
        lastField_->wireSet = makeWire<void, V>(
            [setter](Object* o, WireOf<V> v) { std::invoke(setter, static_cast<T*>(o), fromWire<V>(v)); });
        return *this;
    }

    // Script code may construct the class with new (a default constructor).
    ClassBinder& constructible() {
        if constexpr (std::is_default_constructible_v<T> && std::is_base_of_v<Object, T>)
            info_.construct = [] { return std::unique_ptr<Object>(new T()); };
        lastConstruct_ = true;
        lastField_ = nullptr;
        lastMethod_ = nullptr;
        return *this;
    }

    // The member declared last gets a generated call binding.
    ClassBinder& bind() { return expose(Exposure::Bound); }
    // The member declared last has a hand-written managed counterpart.
    ClassBinder& handWritten() { return expose(Exposure::HandWritten); }
    // The parameter names of the method declared last, as gameplay code sees them.
    template <class... Names>
    ClassBinder& args(const Names&... names) {
        if (lastMethod_) lastMethod_->paramNames = {std::string(names)...};
        return *this;
    }
    // A one-line summary of the member declared last, carried into the
    // managed API's documentation.
    ClassBinder& doc(std::string summary) {
        if (lastField_) lastField_->summary = std::move(summary);
        else if (lastMethod_) lastMethod_->summary = std::move(summary);
        return *this;
    }
    // A member whose managed counterpart is written by hand because its
    // parameters (callbacks, generics) have no by-name form; declared here
    // so that coverage and documentation see it. Not callable by name.
    ClassBinder& declared(const std::string& name, bool isStatic, ManagedType result, std::vector<ManagedType> params) {
        MethodInfo m;
        m.name = name;
        m.argCount = static_cast<int>(params.size());
        m.isStatic = isStatic;
        m.call = [](Object*, std::span<const Variant>) -> std::optional<Variant> { return std::nullopt; };
        m.result = std::move(result);
        m.params = std::move(params);
        m.exposure = Exposure::HandWritten;
        return addMethod(std::move(m));
    }
    // The field declared last is for scene data (references by path, event
    // calls, sprite names): gameplay code reaches it only as the raw value.
    ClassBinder& sceneData() {
        if (lastField_) lastField_->sceneData = true;
        return *this;
    }
    // The managed class has no instances.
    ClassBinder& staticClass() {
        info_.isStatic = true;
        return *this;
    }

    template <class R, class... A>
    ClassBinder& method(const std::string& name, R (T::*fn)(A...)) {
        return add(
            name, false, [fn](Object* o, A... a) -> R { return (static_cast<T*>(o)->*fn)(a...); },
            static_cast<R (*)(A...)>(nullptr));
    }
    template <class R, class... A>
    ClassBinder& method(const std::string& name, R (T::*fn)(A...) const) {
        return add(
            name, false, [fn](Object* o, A... a) -> R { return (static_cast<const T*>(o)->*fn)(a...); },
            static_cast<R (*)(A...)>(nullptr));
    }
    // An instance method written as a function of the object (adapters of
    // overloads, defaults or callbacks).
    template <class R, class... A>
    ClassBinder& method(const std::string& name, R (*fn)(T*, A...)) {
        return add(
            name, false, [fn](Object* o, A... a) -> R { return fn(static_cast<T*>(o), a...); },
            static_cast<R (*)(A...)>(nullptr));
    }
    template <class R, class... A>
    ClassBinder& staticMethod(const std::string& name, R (*fn)(A...)) {
        return add(
            name, true, [fn](Object*, A... a) -> R { return fn(a...); }, fn);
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

    ClassBinder& expose(Exposure e) {
        if (lastField_) lastField_->exposure = e;
        else if (lastMethod_) lastMethod_->exposure = e;
        else if (lastConstruct_) info_.constructExposure = e;
        return *this;
    }

    FieldInfo& addField(FieldInfo f) {
        auto [it, fresh] = info_.fields.insert_or_assign(f.name, std::move(f));
        if (fresh) info_.fieldOrder.push_back(&it->second);
        lastField_ = &it->second;
        lastMethod_ = nullptr;
        lastConstruct_ = false;
        return it->second;
    }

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
        m.result = managedType<std::decay_t<R>>();
        m.params = {managedType<std::decay_t<A>>()...};
        if constexpr ((HasWire<std::decay_t<R>> || std::is_void_v<R>)&&(HasWireParam<std::decay_t<A>> && ...))
            m.wire = makeWire<std::decay_t<R>, std::decay_t<A>...>(
                [call](Object* o, WireOf<std::decay_t<A>>... a) -> WireOf<std::decay_t<R>> {
                    if constexpr (std::is_void_v<R>) call(o, fromWire<std::decay_t<A>>(a)...);
                    else return toWire<std::decay_t<R>>(call(o, fromWire<std::decay_t<A>>(a)...));
                });
        return addMethod(std::move(m));
    }

    ClassBinder& addMethod(MethodInfo m) {
        auto it = info_.methods.emplace(m.name, std::move(m));
        info_.methodOrder.push_back(&it->second);
        lastMethod_ = &it->second;
        lastField_ = nullptr;
        lastConstruct_ = false;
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
    FieldInfo* lastField_ = nullptr;
    MethodInfo* lastMethod_ = nullptr;
    bool lastConstruct_ = false;
};

namespace detail {
template <class T>
concept HasBindMembers = requires(ClassBinder<T>& b) {
    T::bindMembers(b);
};

template <class T, class Base, class Declarer = T>
bool registerClass(const char* name) {
    ClassInfo& info = ClassDB::add(name, typeid(T), typeid(Base));
    if constexpr (std::is_base_of_v<Component, T> && std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        info.create = [] { return std::unique_ptr<Component>(new T()); };
    if constexpr (requires(ClassBinder<T> & b) { Declarer::bindMembers(b); }) {
        ClassBinder<T> binder(info);
        Declarer::bindMembers(binder);
    }
    return true;
}
}  // namespace detail

}  // namespace engine

#define NH_CONCAT_INNER(a, b) a##b
#define NH_CONCAT(a, b) NH_CONCAT_INNER(a, b)
// Registers Type (deriving from Base) under its namespace-qualified name.
#define NH_REGISTER_CLASS(Type, Name, Base)                                 \
    [[maybe_unused]] static const bool NH_CONCAT(nhRegistered_, __LINE__) = \
        ::engine::detail::registerClass<Type, Base>(Name)
// The same for a class whose declaration cannot sit in the class itself
// (engine types below the registry): Declarer::bindMembers(ClassBinder<Type>&).
#define NH_REGISTER_CLASS_WITH(Type, Name, Base, Declarer)                  \
    [[maybe_unused]] static const bool NH_CONCAT(nhRegistered_, __LINE__) = \
        ::engine::detail::registerClass<Type, Base, Declarer>(Name)
