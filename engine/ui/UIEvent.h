// A widget event: listeners added in code (callbacks) and persistent calls
// wired in scene data (a method by name on a target object, called on the
// first component of the target that has it).
#pragma once

#include <cstdint>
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
    // The id removes this listener alone (RemoveListener).
    uint64_t AddListener(std::function<void(A...)> fn) {
        listeners_.emplace_back(++lastId_, std::move(fn));
        return lastId_;
    }
    void RemoveListener(uint64_t id) {
        std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    std::vector<PersistentCall> persistent;
    size_t listenerCount() const { return listeners_.size() + persistent.size(); }
    void Invoke(A... args) {
        for (auto& call : persistent) invokePersistent(call, {toVariant(args)...});
        auto copy = listeners_;  // a listener may add listeners
        for (auto& [id, fn] : copy) fn(args...);
    }

private:
    std::vector<std::pair<uint64_t, std::function<void(A...)>>> listeners_;
    uint64_t lastId_ = 0;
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
