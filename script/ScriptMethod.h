// Handle of a managed method, looked up once and invoked many times.
#pragma once

#include <memory>
#include <string>

namespace script {

struct DomainState;

namespace detail {
// The runtime domain calls currently run in (see DomainState::enter).
inline void* enteredDomain = nullptr;
[[noreturn]] void rethrowManaged(void* exception);
}  // namespace detail

class ScriptMethod {
public:
    ScriptMethod(std::shared_ptr<DomainState> domain, void* method);
    const std::string& Name() const { return name_; }
    int ParameterCount() const { return paramCount_; }
    bool IsStatic() const { return isStatic_; }
    // Full name of the declaring type.
    std::string DeclaringType() const;
    // Declared by a gameplay assembly (not by the runtime library or the
    // managed API assembly of the shell).
    bool IsScriptMethod() const { return isScript_; }

    void* raw() const { return method_; }
    // The runtime's unmanaged entry point of the method (arguments, then the
    // exception out-parameter); for measurements against the bridge.
    void* UnmanagedThunk() const;
    const std::shared_ptr<DomainState>& domainState() const { return domain_; }

private:
    friend class ScriptDomain;
    std::shared_ptr<DomainState> domain_;
    // Static, parameterless, void: the per-frame shape, called straight
    // through its thunk while its domain is the current one.
    using StaticThunk = void (*)(void** exception);
    StaticThunk fastStatic_ = nullptr;
    void* fastDomain_ = nullptr;
    // Unmanaged thunk for the frequent shapes (no arguments): far cheaper than
    // a reflective invocation. Kind: -1 not looked at, 0 none, else a shape.
    void* thunk_ = nullptr;
    int thunkKind_ = -1;
    void* method_;
    std::string name_;
    int paramCount_ = 0;
    bool isStatic_ = false;
    bool isScript_ = false;
};

using MethodHandle = std::shared_ptr<ScriptMethod>;

}  // namespace script
