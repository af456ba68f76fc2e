/*
 * Answers questions about a loaded managed type by asking Mono's metadata functions through the
 * class pointer in klass_. An empty ScriptType holds a null pointer, and each query here turns
 * that into an empty string, nullptr, false or an empty list. Results that name another type or a
 * method carry domain_ along, so they share the same domain state.
 */
#include "script/ScriptType.h"

#include "script/ScriptMethod.h"
#include "script/detail/MonoState.h"

namespace script {

namespace {
MonoClass* cls(void* k) { return static_cast<MonoClass*>(k); }

// Nested types recurse outwards and take the namespace from the outermost class: Inner inside
// Game.Outer becomes "Game.Outer/Inner".
std::string fullName(MonoClass* k) {
    std::string name = mono_class_get_name(k);
    if (MonoClass* outer = mono_class_get_nesting_type(k)) return fullName(outer) + "/" + name;
    std::string ns = mono_class_get_namespace(k);
    return ns.empty() ? name : ns + "." + name;
}
}  // namespace

std::string ScriptType::FullName() const { return klass_ ? fullName(cls(klass_)) : std::string(); }

MethodHandle ScriptType::GetMethod(const std::string& name, int paramCount) const {
    if (!klass_) return nullptr;
    MonoMethod* m = runtime::findMethod(cls(klass_), name, paramCount);
    return m ? std::make_shared<ScriptMethod>(domain_, m) : nullptr;
}

ScriptType ScriptType::BaseType() const {
    MonoClass* p = klass_ ? mono_class_get_parent(cls(klass_)) : nullptr;
    return p ? ScriptType(domain_, p) : ScriptType();
}

bool ScriptType::IsSubclassOf(const ScriptType& other) const {
    return klass_ && other.klass_ && mono_class_is_subclass_of(cls(klass_), cls(other.klass_), true);
}

bool ScriptType::IsInterface() const {
    return klass_ && (mono_class_get_flags(cls(klass_)) & 0x20) != 0;
}  // interface flag

std::vector<ScriptType> ScriptType::Interfaces() const {
    std::vector<ScriptType> out;
    for (MonoClass* k = cls(klass_); k; k = mono_class_get_parent(k)) {
        // The iterator must start at null for each class, as Mono keeps its position in it.
        void* iter = nullptr;
        while (MonoClass* i = mono_class_get_interfaces(k, &iter)) out.emplace_back(domain_, i);
    }
    return out;
}

bool ScriptType::IsShellType() const {
    return klass_ && domain_ && domain_->apiImage && mono_class_get_image(cls(klass_)) == domain_->apiImage;
}

}  // namespace script
