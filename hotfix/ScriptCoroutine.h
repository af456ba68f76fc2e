// A script iterator run as a frame task of a shell behaviour: wraps the
// enumerator adaptor so that a failing script routine is logged and ends
// instead of unwinding the frame loop. It is registered with its domain: a
// reload lets the script routine go and the task ends on its next step.
#pragma once

#include <memory>

#include "hotfix/EnumeratorAdapter.h"
#include "script/ScriptHolder.h"

namespace GameWork {

class ScriptCoroutine : public engine::FrameEnumerator {
public:
    explicit ScriptCoroutine(std::unique_ptr<EnumeratorAdapter::Adaptor> routine) : routine_(std::move(routine)) {}
    bool MoveNext() override;
    engine::WaitCondition currentWait() override;
    EnumeratorAdapter::Adaptor& routine() { return *routine_; }

    // Adapts a script iterator of this domain; nullptr (and a logged error)
    // when no enumerator adapter is registered for its class.
    static std::unique_ptr<ScriptCoroutine> adapt(const script::ScriptObject& routine);

private:
    std::unique_ptr<EnumeratorAdapter::Adaptor> routine_;
    script::ScriptHolder holder_;
};

}  // namespace GameWork
