// A widget event: listeners added in code (callbacks) and persistent calls
// wired in scene data (a method by name on a target object, called on the
// first component of the target that has it).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/reflect/Variant.h"

namespace engine {

class GameObject;

struct PersistentCall {
    Handle<GameObject> target;
    std::string method;
};

template <class... A>
class UIEvent {
public:
    void AddListener(std::function<void(A...)> fn) { listeners_.push_back(std::move(fn)); }
    void RemoveAllListeners() { listeners_.clear(); }
    std::vector<PersistentCall> persistent;
    size_t listenerCount() const { return listeners_.size() + persistent.size(); }
    void Invoke(A... args) {
        for (auto& call : persistent) invokePersistent(call, {toVariant(args)...});
        auto copy = listeners_;  // a listener may add listeners
        for (auto& fn : copy) fn(args...);
    }

private:
    std::vector<std::function<void(A...)>> listeners_;
};

// Scene data of an event: a list of calls, each
// {"target": {"ref": "Canvas/Panel"}, "method": "Play"}. False, leaving `out`
// as it was, when the value is not such a list or a target names no object.
bool persistentCallsFromVariant(const Variant& v, std::vector<PersistentCall>& out);
Variant persistentCallsToVariant(const std::vector<PersistentCall>& calls);

// Calls method on the first component of call.target that has it with these
// arguments (or with none when it takes none); false, with a warning, when
// nothing was called.
bool invokePersistent(const PersistentCall& call, std::vector<Variant> args);

}  // namespace engine
