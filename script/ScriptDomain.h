// The script domain: one application domain of the embedded CLI runtime
// (Mono; one runtime per process, started on first need). It loads
// assemblies from bytes, invokes managed methods, holds the registrations
// the gameplay code needs (cross-domain adapters, delegate shapes and
// conversions, method redirections, call bindings) and maps shell objects
// to their managed wrappers. Main thread only. Shell code never sees a Mono
// type: everything crosses as Value, ScriptObject, ScriptType, MethodHandle.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "script/CrossDomainAdapter.h"
#include "script/ScriptError.h"
#include "script/ScriptMethod.h"
#include "script/ScriptObject.h"
#include "script/ScriptType.h"
#include "script/ScriptValue.h"

namespace script {

// A delegate shape: argument types and result type, as managed full names
// ("System.Int32", ...); result "System.Void" for a method shape.
struct DelegateShape {
    std::vector<std::string> arguments;
    std::string result = "System.Void";
    bool operator==(const DelegateShape&) const = default;
    std::string describe() const;
};

class ScriptDomain : public std::enable_shared_from_this<ScriptDomain> {
public:
    // 1. An empty domain; the runtime and the managed API assembly are
    // brought up when the domain is first used.
    static std::shared_ptr<ScriptDomain> Create(const std::string& name = "HotFix");
    ~ScriptDomain();
    ScriptDomain(const ScriptDomain&) = delete;
    ScriptDomain& operator=(const ScriptDomain&) = delete;

    // 2. Loads an assembly image, with optional portable-PDB symbols.
    // Throws ScriptError when the image is empty, damaged or not loadable.
    void LoadAssembly(const Bytes& image, const Bytes* symbols = nullptr);
    void LoadAssemblyFile(const std::string& path);

    // 3. Remote debugging on 127.0.0.1:port. The runtime takes its debugger
    // options when it starts, so this works only before the first domain is
    // used in the process; false (and a warning) otherwise.
    bool StartDebugService(int port);
    bool debugServiceRequested() const { return debugRequested_; }
    // The runtime was started with the debugging service, on this port.
    static bool debugServiceListening();
    static int debugServicePort();

    // 4. Cross-domain adapters.
    void RegisterCrossDomainAdapter(std::shared_ptr<CrossDomainAdapter> adaptor);
    // The adapter for a managed class (first registered match), or nullptr.
    std::shared_ptr<CrossDomainAdapter> FindAdapter(const ScriptType& type) const;
    const std::vector<std::shared_ptr<CrossDomainAdapter>>& adaptors() const { return adaptors_; }

    // 5-8. Delegate shapes, conversions, redirections and call bindings.
    void RegisterMethodShape(std::vector<std::string> arguments);
    void RegisterFunctionShape(std::vector<std::string> arguments, std::string result);
    bool IsDelegateShapeRegistered(const DelegateShape& shape) const;
    // The shape of a managed delegate object (from its Invoke signature).
    DelegateShape ShapeOf(const ScriptObject& delegate);
    // A shell callback that invokes a managed delegate. Only registered shapes
    // carry script methods into shell code: ScriptError for any other.
    using ShellCallback = std::function<Value(std::span<const Value>)>;
    ShellCallback ToShellCallback(const ScriptObject& delegate);
    using DelegateConversion = std::function<ScriptObject(const ScriptObject& incoming)>;
    void RegisterDelegateConversion(const std::string& targetType, DelegateShape from, DelegateConversion conversion);
    const DelegateConversion* FindDelegateConversion(const std::string& targetType) const;
    using Redirection = std::function<Value(ScriptDomain&, std::span<const Value>)>;
    void RegisterMethodRedirection(const std::string& method, Redirection redirection);
    const Redirection* FindMethodRedirection(const std::string& method) const;
    // Marks the generated bindings of a managed type as in use by this domain.
    void RegisterCallBindings(const std::string& typeName);
    const std::vector<std::string>& callBindings() const { return bindings_; }
    // Every registration above, in the order made ("adapter ...", "method
    // shape ...", "function shape ...", "conversion ...", "redirection ...",
    // "bindings ..."), so start-up can be checked against its fixed order.
    const std::vector<std::string>& registrations() const { return journal_; }

    // 9. Static method by type and method name; a missing type or method
    // does nothing and yields none. A managed exception throws ScriptException.
    Value Invoke(const std::string& type, const std::string& method, std::span<const Value> args = {});
    Value Invoke(const std::string& type, const std::string& method, std::initializer_list<Value> args);

    // 10. Types by full name (KeyNotFoundException when absent), methods by
    // name and parameter count, and handle invocation (an absent handle does
    // nothing and yields none).
    ScriptType GetType(const std::string& fullName);
    ScriptType FindType(const std::string& fullName);  // invalid when absent
    Value Invoke(const MethodHandle& method, const ScriptObject& instance, std::span<const Value> args = {});
    Value Invoke(const MethodHandle& method, const ScriptObject& instance, std::initializer_list<Value> args);
    // The per-frame form: no instance, no arguments, result dropped.
    void Call(const MethodHandle& method) {
        if (method && method->fastStatic_ && method->fastDomain_ == detail::enteredDomain) [[likely]] {
            void* exception = nullptr;
            method->fastStatic_(&exception);
            if (exception) detail::rethrowManaged(exception);
            return;
        }
        callSlow(method);
    }

    // Objects: construct a managed object (constructor chosen by argument
    // count; none and a logged error when the type or constructor is
    // missing), read and write fields by name.
    ScriptObject New(const std::string& type, std::span<const Value> args = {});
    ScriptObject New(const std::string& type, std::initializer_list<Value> args);
    Value GetField(const ScriptObject& object, const std::string& field);
    bool SetField(const ScriptObject& object, const std::string& field, const Value& value);
    ScriptObject Box(const Value& value);
    // The method that the object's class runs for a virtual method of a base
    // type (the override, or the base method itself); nullptr when unknown.
    MethodHandle FindOverride(const ScriptObject& object, const std::string& baseType, const std::string& method,
                              int paramCount);

    // Shell objects: the managed wrapper of a shell object (one per object
    // while it is referenced), and back. Destroyed objects read as nullptr.
    ScriptObject WrapNative(engine::Object* object);
    static engine::Object* UnwrapNative(const ScriptObject& wrapper);
    // Makes a managed object (an Engine.Object subclass) the wrapper of a
    // shell object, e.g. a script component of the adaptor that runs it.
    void BindNative(engine::Object* object, const ScriptObject& wrapper);

    // Native holders of script objects (see ScriptHolder). ReleaseHolders
    // calls every release, newest first, and ends the registrations: what a
    // reload does before the domain unloads.
    uint64_t AddHolder(std::function<void()> release);
    void RemoveHolder(uint64_t id);
    void ReleaseHolders();
    size_t holderCount() const { return holders_.size(); }
    // The runtime state, without creating it: expired once the runtime
    // domain is unloaded.
    std::weak_ptr<DomainState> stateRef() const { return state_; }

    const std::string& name() const { return name_; }
    // The runtime's view of the domain; created on first use.
    const std::shared_ptr<DomainState>& state();
    // The domain that owns a runtime state (nullptr once the domain is gone).
    static std::shared_ptr<ScriptDomain> of(const std::shared_ptr<DomainState>& state);
    // Directory searched for the managed API assembly (default: the
    // executable's folder, or NH_SCRIPT_API_DIR when set).
    static void setApiAssemblyDir(const std::string& dir);

private:
    explicit ScriptDomain(std::string name);
    void callSlow(const MethodHandle& method);
    std::string name_;
    bool debugRequested_ = false;
    std::shared_ptr<DomainState> state_;
    std::vector<std::shared_ptr<CrossDomainAdapter>> adaptors_;
    std::vector<DelegateShape> shapes_;
    std::vector<std::string> journal_;
    std::map<std::string, std::pair<DelegateShape, DelegateConversion>> conversions_;
    std::map<std::string, Redirection> redirections_;
    std::vector<std::string> bindings_;
    std::map<uint64_t, std::function<void()>> holders_;
    uint64_t nextHolder_ = 0;
};

}  // namespace script
