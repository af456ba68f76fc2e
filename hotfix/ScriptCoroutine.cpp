/*
 * Runs script iterators as frame tasks and exposes starting and stopping them to script code. An
 * internal call resolves the native target and the iterator, adapt wraps the iterator and ties it
 * to its domain, and the manager or behaviour takes ownership of the task. Each step then goes
 * through the wrapper, where script exceptions are logged and end the routine. A domain reload
 * empties the wrapper, so a task still scheduled finds nothing to run and finishes.
 */
#include "hotfix/ScriptCoroutine.h"

#include "engine/platform/Log.h"
#include "script/Marshal.h"
#include "script/ScriptRuntime.h"
#include "startup/GameManager.h"

namespace GameWork {

// False tells the scheduler that the task is over. That is the answer after a reload has reset
// routine_, at the iterator's normal end, and after an exception, so a failing routine is not
// resumed.
bool ScriptCoroutine::MoveNext() {
    if (!routine_) return false;
    try {
        return routine_->MoveNext();
    } catch (const std::exception& e) {
        engine::Log::error(e.what());
        return false;
    }
}

// An emptied or failing routine waits for the next frame instead of some longer condition, so the
// scheduler soon comes back to MoveNext, which ends an emptied task there.
engine::WaitCondition ScriptCoroutine::currentWait() {
    if (!routine_) return engine::WaitCondition::of(engine::WaitCondition::Kind::NextFrame);
    try {
        return routine_->currentWait();
    } catch (const std::exception& e) {
        engine::Log::error(e.what());
        return engine::WaitCondition::of(engine::WaitCondition::Kind::NextFrame);
    }
}

std::unique_ptr<ScriptCoroutine> ScriptCoroutine::adapt(const script::ScriptObject& routine) {
    auto domain = script::ScriptDomain::of(routine.domainState());
    if (!domain || !routine) return nullptr;
    // The adapter serves only as proof that this domain supports iterators of this class; the
    // adaptor itself is constructed directly below.
    auto adapter = std::dynamic_pointer_cast<EnumeratorAdapter>(domain->FindAdapter(routine.type()));
    if (!adapter) {
        engine::Log::error("no cross-domain adapter registered for " + routine.typeName());
        return nullptr;
    }
    auto adaptor = std::make_unique<EnumeratorAdapter::Adaptor>(domain, routine);
    auto coroutine = std::make_unique<ScriptCoroutine>(std::move(adaptor));
    // The callback keeps a plain pointer to the coroutine. Moving the unique_ptr to the scheduler
    // does not move the object, so the pointer stays valid, and holder_ is destroyed before
    // routine_ because it is declared after it. Only the routine is reset: the task object belongs
    // to the scheduler and must not be deleted from here.
    coroutine->holder_ = script::ScriptHolder(domain, [c = coroutine.get()] { c->routine_.reset(); });
    return coroutine;
}

namespace {

// GameManager.DoCoroutine(IEnumerator) of gameplay code.
void doCoroutine(int64_t self, script::marshal::MObject routine) {
    // Both arguments are checked before adapting, so script code gets a distinct exception for a
    // missing manager and for a null routine.
    auto* manager = script::marshal::native<GameManager>(self);
    if (!manager) return script::marshal::raiseNull("GameManager.DoCoroutine");
    script::ScriptObject r = script::marshal::object(routine);
    if (!r) return script::marshal::raise("System.ArgumentNullException", "routine");
    auto task = ScriptCoroutine::adapt(r);
    if (!task)
        return script::marshal::raise("System.InvalidOperationException",
                                      "no cross-domain adapter registered for " + r.typeName());
    manager->DoCoroutine(std::move(task));
}

// Behaviour.StartCoroutine(IEnumerator) of a script component (or of any
// shell behaviour): the routine runs as a frame task of that behaviour.
int64_t startCoroutine(int64_t self, script::marshal::MObject routine) {
    // After raising, the function still has to return normally to the runtime; 0 is only a filler
    // result then.
    auto* behaviour = script::marshal::native<engine::Behaviour>(self);
    if (!behaviour) {
        script::marshal::raiseNull("Behaviour.StartCoroutine");
        return 0;
    }
    script::ScriptObject r = script::marshal::object(routine);
    if (!r) {
        script::marshal::raise("System.ArgumentNullException", "routine");
        return 0;
    }
    auto task = ScriptCoroutine::adapt(r);
    if (!task) {
        script::marshal::raise("System.InvalidOperationException",
                               "no cross-domain adapter registered for " + r.typeName());
        return 0;
    }
    // The task id travels to script code as a 64-bit integer, and stopCoroutine casts it back to
    // engine::TaskId.
    return static_cast<int64_t>(behaviour->StartCoroutine(std::move(task)));
}

void stopCoroutine(int64_t self, int64_t task) {
    // Stopping on a behaviour that no longer exists does nothing, as there is no task left to
    // stop.
    if (auto* behaviour = script::marshal::native<engine::Behaviour>(self))
        behaviour->StopCoroutine(static_cast<engine::TaskId>(task));
}

[[maybe_unused]] const bool registered = [] {
    script::ScriptRuntime::addInternalCall("Engine.Behaviour::__StartCoroutine",
                                           reinterpret_cast<const void*>(&startCoroutine));
    script::ScriptRuntime::addInternalCall("Engine.Behaviour::__StopCoroutine",
                                           reinterpret_cast<const void*>(&stopCoroutine));
    script::ScriptRuntime::addInternalCall("GameWork.GameManager::__DoCoroutine1",
                                           reinterpret_cast<const void*>(&doCoroutine));
    return true;
}();

}  // namespace

}  // namespace GameWork
