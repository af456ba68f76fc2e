// A managed object held by shell code. Holding one keeps the object alive
// across garbage collections (a strong GC handle) and keeps its domain
// loaded; dropping the last copy releases both.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace script {

class ScriptType;
struct DomainState;

class ScriptObject {
public:
    ScriptObject() = default;
    ScriptObject(const ScriptObject& other);
    ScriptObject(ScriptObject&& other) noexcept;
    ScriptObject& operator=(const ScriptObject& other);
    ScriptObject& operator=(ScriptObject&& other) noexcept;
    ~ScriptObject();

    bool isNull() const { return handle_ == 0; }
    explicit operator bool() const { return handle_ != 0; }
    ScriptType type() const;
    // Full name of the object's managed type ("" for none).
    std::string typeName() const;
    // The managed text conversion (runs an override when the class has one).
    std::string ToString() const;
    // Same managed object (not just equal).
    bool sameAs(const ScriptObject& other) const;

    // Runtime-facing: the object (MonoObject*) while the handle is held.
    void* raw() const;
    const std::shared_ptr<DomainState>& domainState() const { return domain_; }
    static ScriptObject fromRaw(const std::shared_ptr<DomainState>& domain, void* object);

private:
    std::shared_ptr<DomainState> domain_;
    uint32_t handle_ = 0;
};

}  // namespace script
