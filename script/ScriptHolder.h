// A native holder's registration with the script domain whose objects it
// keeps (a widget listener, a script component, a routine, a receiver). A
// reload calls every registered release before the domain unloads, so no
// native object calls into unloaded code. The registration ends with this
// object; the release must not own it (capture a pointer, not a share).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace script {

class ScriptDomain;

class ScriptHolder {
public:
    ScriptHolder() = default;
    ScriptHolder(const std::shared_ptr<ScriptDomain>& domain, std::function<void()> release);
    ~ScriptHolder();
    ScriptHolder(ScriptHolder&& other) noexcept;
    ScriptHolder& operator=(ScriptHolder&& other) noexcept;
    ScriptHolder(const ScriptHolder&) = delete;
    ScriptHolder& operator=(const ScriptHolder&) = delete;

    // Ends the registration without releasing.
    void reset();

private:
    std::weak_ptr<ScriptDomain> domain_;
    uint64_t id_ = 0;
};

}  // namespace script
