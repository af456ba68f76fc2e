// Internal calls that hand a gameplay delegate to a shell callback field:
// CityMover.eOnMoveEnd. The callback holds the delegate until it is replaced
// or its component goes; a delegate that throws logs the error and the frame
// goes on. A reload clears the field (see ScriptHolder).
#include <exception>
#include <string>

#include "city/CityMover.h"
#include "engine/platform/Log.h"
#include "script/Marshal.h"
#include "script/ScriptDomain.h"
#include "script/ScriptHolder.h"
#include "script/ScriptRuntime.h"

namespace GameWork {

namespace {

using namespace script::marshal;

void setMoveEnd(int64_t id, MObject call) {
    auto* mover = native<CityMover>(id);
    if (!mover) return raiseNull("CityMover.eOnMoveEnd");
    script::ScriptObject listener = object(call);
    if (!listener) {
        mover->eOnMoveEnd = {};
        return;
    }
    auto domain = script::ScriptDomain::of(listener.domainState());
    if (!domain) return raise("System.InvalidOperationException", "CityMover.eOnMoveEnd: no script domain");
    try {
        struct Held {
            script::ScriptDomain::ShellCallback callback;
            script::ScriptHolder holder;
        };
        auto held = std::make_shared<Held>();
        held->callback = domain->ToShellCallback(listener);
        held->holder = script::ScriptHolder(domain, [h = held.get(), m = engine::Handle<CityMover>(mover)] {
            h->callback = {};
            if (m) m->eOnMoveEnd = {};  // may end h
        });
        mover->eOnMoveEnd = [held] {
            if (!held->callback) return;
            try {
                held->callback({});
            } catch (const std::exception& e) {
                engine::Log::error(std::string("CityMover.eOnMoveEnd: ") + e.what());
            }
        };
    } catch (const std::exception& e) {
        raise("System.ArgumentException", e.what());
    }
}

[[maybe_unused]] const bool registered = [] {
    script::ScriptRuntime::addInternalCall("CityMover::__SetMoveEnd", reinterpret_cast<const void*>(&setMoveEnd));
    return true;
}();

}  // namespace

}  // namespace GameWork
