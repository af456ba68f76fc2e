/*
 * Keeps a managed object reachable through a GC handle that each non-null wrapper owns alone. A
 * copy allocates its own handle to the same target, a move takes the handle over and leaves zero
 * behind, and the object pointer is fetched from the handle at each use.
 */
#include "script/ScriptObject.h"

#include <utility>

#include "script/ScriptType.h"
#include "script/detail/MonoState.h"

namespace script {

ScriptObject ScriptObject::fromRaw(const std::shared_ptr<DomainState>& domain, void* object) {
    ScriptObject o;
    if (!object) return o;
    o.domain_ = domain;
    // False asks for an unpinned handle: the collector may move the object, so keep the handle and
    // not the pointer.
    o.handle_ = mono_gchandle_new(static_cast<MonoObject*>(object), false);
    return o;
}

ScriptObject::ScriptObject(const ScriptObject& other) : domain_(other.domain_) {
    if (other.handle_) handle_ = mono_gchandle_new(mono_gchandle_get_target(other.handle_), false);
}

ScriptObject::ScriptObject(ScriptObject&& other) noexcept
    : domain_(std::move(other.domain_)), handle_(std::exchange(other.handle_, 0)) {}

ScriptObject& ScriptObject::operator=(const ScriptObject& other) {
    // The temporary gets its new handle before the move frees the old one.
    if (this != &other) *this = ScriptObject(other);
    return *this;
}

ScriptObject& ScriptObject::operator=(ScriptObject&& other) noexcept {
    if (this != &other) {
        // Freed while domain_ still holds the old domain; replacing domain_ first could unload it
        // under a live handle.
        if (handle_) mono_gchandle_free(handle_);
        handle_ = std::exchange(other.handle_, 0);
        domain_ = std::move(other.domain_);
    }
    return *this;
}

ScriptObject::~ScriptObject() {
    // The handle goes before the domain reference: the last holder unloads it.
    if (handle_) mono_gchandle_free(handle_);
}

void* ScriptObject::raw() const { return handle_ ? mono_gchandle_get_target(handle_) : nullptr; }

ScriptType ScriptObject::type() const {
    auto* o = static_cast<MonoObject*>(raw());
    return o ? ScriptType(domain_, mono_object_get_class(o)) : ScriptType();
}

std::string ScriptObject::typeName() const { return type().FullName(); }

std::string ScriptObject::ToString() const {
    auto* o = static_cast<MonoObject*>(raw());
    if (!o) return {};
    domain_->enter();
    MonoObject* exc = nullptr;
    MonoString* s = mono_object_to_string(o, &exc);
    if (exc) runtime::rethrow(exc);
    return runtime::text(s);
}

// Two null objects count as the same.
bool ScriptObject::sameAs(const ScriptObject& other) const { return raw() == other.raw(); }

}  // namespace script
