/*
 * Stores one ClassInfo per registered name and finds it again by name or by C++ type. Member
 * lookups start at a class and climb through base(), which goes back to the registry for each
 * step. The registry lock covers the two maps, not the contents of a ClassInfo, which the
 * registering code fills in after add() has returned.
 */
#include "engine/reflect/ClassDB.h"

#include <mutex>
#include <sstream>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine {

namespace {
struct Registry {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<ClassInfo>> byName;
    std::map<std::type_index, ClassInfo*> byType;
};

// Built on first use, since classes register from static initializers in other source files, whose
// order is not fixed.
Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

ClassInfo& ClassDB::add(const std::string& name, std::type_index type, std::type_index base) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Adding a known name reuses its ClassInfo, so pointers handed out earlier stay valid and
    // members already bound remain.
    auto& slot = r.byName[name];
    if (!slot) slot = std::make_unique<ClassInfo>();
    slot->name = name;
    slot->type = type;
    slot->baseType = base;
    r.byType[type] = slot.get();
    return *slot;
}

const ClassInfo* ClassDB::find(const std::string& name) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second.get();
}

const ClassInfo* ClassDB::of(const std::type_index& type) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

std::vector<const ClassInfo*> ClassDB::all() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<const ClassInfo*> out;
    for (auto& [name, info] : r.byName) out.push_back(info.get());
    return out;
}

// Null for a root class and also for a base that is not registered. Looking it up on demand lets a
// derived class register before its base.
const ClassInfo* ClassInfo::base() const { return baseType == typeid(void) ? nullptr : ClassDB::of(baseType); }

bool ClassInfo::isA(const ClassInfo* other) const {
    for (const ClassInfo* c = this; c; c = c->base())
        if (c == other) return true;
    return false;
}

// The nearest class wins, so a field declared again in a derived class hides the base's.
const FieldInfo* ClassInfo::findField(const std::string& fieldName) const {
    for (const ClassInfo* c = this; c; c = c->base()) {
        auto it = c->fields.find(fieldName);
        if (it != c->fields.end()) return &it->second;
    }
    return nullptr;
}

// An overload with another argument count does not hide the base's: if the derived class has only
// a one-argument version, asking for two goes on to the base. Among equal matches in one class,
// the first declared is returned.
const MethodInfo* ClassInfo::findMethod(const std::string& methodName, int argCount) const {
    for (const ClassInfo* c = this; c; c = c->base()) {
        auto [begin, end] = c->methods.equal_range(methodName);
        for (auto it = begin; it != end; ++it)
            if (argCount < 0 || it->second.argCount == argCount) return &it->second;
    }
    return nullptr;
}

// Tries the object itself, then a scene object's components in order, or a component's own scene
// object; a component's siblings are not searched. The result is the matching object, not the
// pointer that cast returned.
Object* resolveObjectAs(Object* object, const std::type_info&, void* (*cast)(Object*)) {
    if (cast(object)) return object;
    // A scene object stands for its first component of the wanted type.
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        for (Component* c : go->components())
            if (cast(c)) return c;
    }
    if (auto* component = dynamic_cast<Component*>(object)) {
        if (cast(component->gameObject())) return component->gameObject();
    }
    return nullptr;
}

std::string describe(const Variant& v) {
    std::ostringstream out;
    std::visit(
        [&](const auto& x) {
            using X = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<X, std::monostate>) out << "none";
            else if constexpr (std::is_same_v<X, bool>) out << (x ? "true" : "false");
            else if constexpr (std::is_same_v<X, Object*>) out << (x ? x->name() : "none");
            else if constexpr (std::is_same_v<X, StringList>) out << "[" << x.size() << " strings]";
            else if constexpr (std::is_same_v<X, Bytes>) out << "[" << x.size() << " bytes]";
            else if constexpr (std::is_same_v<X, SharedObject>) out << (x ? x->name() : "none");
            else if constexpr (std::is_same_v<X, ObjectList>) out << "[" << x.size() << " objects]";
            else out << x;
        },
        v);
    return out.str();
}

}  // namespace engine
