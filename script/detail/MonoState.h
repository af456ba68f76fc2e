// Runtime-side state of a script domain. Included only by script/ sources.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/mono-debug.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>
#include <mono/metadata/threads.h>

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "script/ScriptMethod.h"
#include "script/ScriptValue.h"

namespace script {

class ScriptDomain;

struct DomainState {
    MonoDomain* domain = nullptr;
    MonoImage* apiImage = nullptr;  // GameWork.dll
    std::vector<MonoAssembly*> assemblies;
    std::vector<MonoImage*> images;          // loaded from bytes, owned by their assemblies
    std::vector<std::vector<char>> buffers;  // symbols, read by the runtime until the domain goes
    std::map<std::string, MonoClass*> types;
    // Static methods invoked by type and method name ("type\nmethod\ncount"),
    // found or not; both caches reset when an assembly loads.
    std::unordered_map<std::string, MonoMethod*> byName;
    ScriptDomain* owner = nullptr;  // cleared when the ScriptDomain goes
    std::weak_ptr<ScriptDomain> ownerRef;

    struct Wrapper {
        engine::Handle<engine::Object> object;
        uint32_t weak = 0;  // weak GC handle of the managed wrapper
        // A shared object (an asset) stays alive while script code may use it.
        std::shared_ptr<engine::Object> shared;
    };
    std::unordered_map<int64_t, Wrapper> wrappers;
    // Shell objects that script code constructed with new (not components,
    // which live on a scene object of their own); they go with the domain.
    std::vector<std::unique_ptr<engine::Object>> constructed;

    ~DomainState();
    // Makes this the runtime's current domain (calls run in it). The last
    // domain entered is remembered here: asking the runtime costs more than
    // the per-frame call itself.
    void enter() const {
        // Managed code runs on the main thread only, so one value serves.
        if (detail::enteredDomain != domain) {
            mono_domain_set(domain, false);
            detail::enteredDomain = domain;
        }
    }
    MonoClass* findClass(const std::string& fullName);
};

namespace runtime {
// Starts the runtime once per process; the root domain.
MonoDomain* ensure();
bool started();
MonoImage* corlib();
// The state of the domain calls are running in (nullptr outside any).
std::shared_ptr<DomainState> current();
void track(const std::shared_ptr<DomainState>& state);
void untrack(MonoDomain* domain);
// Converts a Value for a managed parameter of type t; storage is 16 bytes.
void* toArgument(DomainState& state, const Value& value, MonoType* t, void* storage);
MonoObject* box(DomainState& state, const Value& value);
Value fromResult(const std::shared_ptr<DomainState>& state, MonoObject* result, MonoType* declared);
// Throws ScriptException for a managed exception.
[[noreturn]] void rethrow(MonoObject* exception);
std::string text(MonoString* s);
// A managed string of UTF-8 text. The runtime refuses ill-formed UTF-8 (it
// gives null), so such text crosses as the runtime's decoder would read it,
// each ill-formed part one U+FFFD: outside input never turns into a null.
MonoString* newString(MonoDomain* domain, std::string_view utf8);
MonoMethod* findMethod(MonoClass* klass, const std::string& name, int paramCount);
}  // namespace runtime

}  // namespace script
