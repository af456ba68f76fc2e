/*
 * Starts the process-wide Mono runtime on the first runtime::ensure() and keeps its state in one
 * global struct. Internal calls added earlier are queued and handed over at start-up, while later
 * ones go straight to Mono. A debugger port counts only if requested before the start. Domain
 * states are tracked by their MonoDomain, so current() can map Mono's current domain back to its
 * state.
 */
#include "script/ScriptRuntime.h"
#include "script/ScriptError.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <set>
#include <vector>

#include "engine/platform/Log.h"
#include "script/detail/MonoState.h"

namespace script {

namespace {

struct RuntimeGlobals {
    MonoDomain* root = nullptr;
    int debugPort = 0;
    bool debugListening = false;
    std::string suspend;
    std::vector<std::pair<std::string, const void*>> pendingCalls;
    // Weak, so that tracking a domain does not keep its state alive.
    std::map<MonoDomain*, std::weak_ptr<DomainState>> domains;
};

RuntimeGlobals& globals() {
    // Built on first use, so static initialisers in other translation units can already register
    // calls.
    static RuntimeGlobals g;
    return g;
}

// The debugger agent says nothing when it cannot listen, and the port lies in
// the range the system hands out for outgoing connections: try the address
// first, so that a run without a debugger says so.
bool loopbackPortFree(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    int one = 1;
    // Lets the bind succeed over connections lingering from an earlier run; a socket still
    // listening on the port makes it fail.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool free = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd, 1) == 0;
    close(fd);
    return free;
}

}  // namespace

void ScriptRuntime::addInternalCall(const char* name, const void* function) {
    auto& g = globals();
    if (g.root) mono_add_internal_call(name, function);
    else g.pendingCalls.emplace_back(name, function);
}

namespace {
std::set<std::string>& boundTypes() {
    static std::set<std::string> types;
    return types;
}
}  // namespace

void ScriptRuntime::addBoundType(const char* managedType) { boundTypes().insert(managedType); }
bool ScriptRuntime::hasBoundType(const std::string& managedType) { return boundTypes().count(managedType) != 0; }

bool ScriptRuntime::started() { return globals().root != nullptr; }

// Zero or a negative port is accepted too, but ensure() then starts without a debugger.
bool ScriptRuntime::requestDebugger(int port) {
    auto& g = globals();
    if (g.root) return false;
    g.debugPort = port;
    return true;
}

bool ScriptRuntime::debuggerListening() { return globals().debugListening; }
int ScriptRuntime::debuggerPort() { return globals().debugListening ? globals().debugPort : 0; }
std::string ScriptRuntime::suspendMode() { return globals().suspend; }

void ScriptRuntime::collectGarbage() {
    if (!started()) return;
    mono_gc_collect(mono_gc_max_generation());
}

namespace runtime {

MonoDomain* ensure() {
    auto& g = globals();
    if (g.root) return g.root;
#if defined(__SANITIZE_THREAD__)
    // The runtime stops threads with signals that deadlock under
    // ThreadSanitizer's interceptors; such builds check the shell's own threads.
    throw ScriptError("script runtime: the CLI runtime does not run in a ThreadSanitizer build");
#endif
    // Preemptive suspend: see ScriptRuntime.h. An explicit setting wins.
    setenv("MONO_THREADS_SUSPEND", "preemptive", 0);
    // Read back after the setenv, which leaves an existing value alone, so suspendMode() reports
    // the setting in force.
    g.suspend = getenv("MONO_THREADS_SUSPEND");
    if (g.debugPort > 0 && !loopbackPortFree(g.debugPort)) {
        engine::Log::warning("script runtime: 127.0.0.1:" + std::to_string(g.debugPort) +
                             " is in use; this run has no debugger");
        // Zero skips the agent setup below and leaves debugListening false, so debuggerPort()
        // returns 0.
        g.debugPort = 0;
    }
    if (g.debugPort > 0) {
        // Loopback only: a debugger reachable from the network could run any code.
        std::string agent =
            "--debugger-agent=transport=dt_socket,server=y,suspend=n,address=127.0.0.1:" + std::to_string(g.debugPort);
        // Mono takes mutable char pointers, hence a writable, null-terminated copy of the string.
        std::vector<char> arg(agent.begin(), agent.end());
        arg.push_back('\0');
        char* argv[] = {arg.data()};
        // Has to come before mono_jit_init_version, which starts the runtime with these options.
        mono_jit_parse_options(1, argv);
        mono_debug_init(MONO_DEBUG_FORMAT_MONO);
    }
    mono_config_parse(nullptr);
    g.root = mono_jit_init_version("norhaven", "v4.0.30319");
    if (!g.root) {
        engine::Log::error("script runtime: the CLI runtime did not start");
        std::abort();
    }
    g.debugListening = g.debugPort > 0;
    // The queue is handed over before ensure() returns, so callers find the early registrations in
    // place.
    for (auto& [name, fn] : g.pendingCalls) mono_add_internal_call(name.c_str(), fn);
    g.pendingCalls.clear();
    return g.root;
}

bool started() { return globals().root != nullptr; }

MonoImage* corlib() { return mono_get_corlib(); }

// Null before the runtime starts, for a domain that was never tracked, and once the tracked state
// has expired.
std::shared_ptr<DomainState> current() {
    auto& g = globals();
    if (!g.root) return nullptr;
    auto it = g.domains.find(mono_domain_get());
    return it == g.domains.end() ? nullptr : it->second.lock();
}

// Tracking the same MonoDomain pointer again replaces the earlier entry.
void track(const std::shared_ptr<DomainState>& state) { globals().domains[state->domain] = state; }
void untrack(MonoDomain* domain) { globals().domains.erase(domain); }

}  // namespace runtime

}  // namespace script
