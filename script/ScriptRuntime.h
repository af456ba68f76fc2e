// The process-wide CLI runtime behind every script domain: started once, on
// first need, and never stopped (the runtime cannot be restarted in a
// process). Internal calls registered here are visible to every domain.
//
// Thread suspension: the runtime runs in preemptive suspend mode unless
// MONO_THREADS_SUSPEND says otherwise. Only the main thread runs managed
// code, and preemptive mode spares every shell/managed crossing the
// safe-point transitions of the hybrid mode, which cost more than the
// call itself on the per-frame path.
#pragma once

#include <string>

namespace script {

class ScriptRuntime {
public:
    // Registers a native function for a managed "Namespace.Type::Method"
    // declared extern with the internal-call attribute.
    static void addInternalCall(const char* name, const void* function);
    // Managed types that have generated call bindings (the glue adds them).
    static void addBoundType(const char* managedType);
    static bool hasBoundType(const std::string& managedType);
    static bool started();
    // Must come before the runtime starts; false afterwards.
    static bool requestDebugger(int port);
    static bool debuggerListening();
    static int debuggerPort();
    // The thread-suspend mode the runtime runs in ("preemptive", "hybrid", ...).
    static std::string suspendMode();
    // Full collection, for tests of object lifetime.
    static void collectGarbage();
};

}  // namespace script
