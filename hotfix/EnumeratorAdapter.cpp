/*
 * Drives a script iterator from the engine's frame scheduler. Each forwarded call finds its script
 * method on first use, keeps the handle and invokes it on the wrapped instance. currentWait reads
 * the iterator's current value and turns it into the condition to wait for.
 */
#include "hotfix/EnumeratorAdapter.h"

#include "hotfix/SceneComponentAdapter.h"

namespace GameWork {

std::unique_ptr<script::AdaptorObject> EnumeratorAdapter::CreateAdaptor(
    const std::shared_ptr<script::ScriptDomain>& domain, const script::ScriptObject& instance) {
    return std::make_unique<Adaptor>(domain, instance);
}

EnumeratorAdapter::Adaptor::Adaptor(std::shared_ptr<script::ScriptDomain> domain, script::ScriptObject inst)
    : instance(std::move(inst)), appdomain(std::move(domain)) {}

// Tries the plain name first, then the explicit interface name if one is given. Both tries count
// as one lookup.
script::MethodHandle EnumeratorAdapter::Adaptor::lookup(const char* name, const char* alternative) {
    ++lookups_;
    script::ScriptType t = instance.type();
    script::MethodHandle m = t.GetMethod(name, 0);
    if (!m && alternative) m = t.GetMethod(alternative, 0);
    return m;
}

script::Value EnumeratorAdapter::Adaptor::Current() {
    // The flag is separate from the handle so that a failed lookup is remembered too and not
    // repeated every frame.
    if (!mCurrentMethodGot) {
        mCurrentMethod = lookup("get_Current", "System.Collections.IEnumerator.get_Current");
        mCurrentMethodGot = true;
    }
    if (!mCurrentMethod) return {};
    return appdomain->Invoke(mCurrentMethod, instance, {});
}

bool EnumeratorAdapter::Adaptor::MoveNext() {
    if (!mMoveNextMethodGot) {
        mMoveNextMethod = lookup("MoveNext", nullptr);
        mMoveNextMethodGot = true;
    }
    // Without a MoveNext the iteration simply ends.
    if (!mMoveNextMethod) return false;
    return std::get<bool>(appdomain->Invoke(mMoveNextMethod, instance, {}));
}

void EnumeratorAdapter::Adaptor::Reset() {
    if (!mResetMethodGot) {
        mResetMethod = lookup("Reset", nullptr);
        mResetMethodGot = true;
    }
    if (mResetMethod) appdomain->Invoke(mResetMethod, instance, {});
}

void EnumeratorAdapter::Adaptor::Dispose() {
    if (!mDisposeMethodGot) {
        mDisposeMethod = lookup("Dispose", "System.IDisposable.Dispose");
        mDisposeMethodGot = true;
    }
    if (mDisposeMethod) appdomain->Invoke(mDisposeMethod, instance, {});
}

std::string EnumeratorAdapter::Adaptor::ToString() const { return AdaptorText(appdomain, instance); }

engine::WaitCondition EnumeratorAdapter::Adaptor::currentWait() {
    using Kind = engine::WaitCondition::Kind;
    script::Value v = Current();
    auto* obj = std::get_if<script::ScriptObject>(&v);
    // Anything that isn't a script object, such as a number, and a null object both wait one
    // frame.
    if (!obj || !*obj) return engine::WaitCondition::of(Kind::NextFrame);
    const std::string type = obj->typeName();
    if (type == "Engine.WaitForSeconds") {
        const double seconds = script::toDouble(appdomain->GetField(*obj, "seconds"));
        // The condition takes a point in time, not a duration: at time 10.0, a wait of 1.5 seconds
        // ends at 11.5.
        return engine::WaitCondition::of(Kind::Seconds, engine::currentTimeForTasks() + seconds);
    }
    if (type == "Engine.WaitForEndOfFrame") return engine::WaitCondition::of(Kind::EndOfFrame);
    return engine::WaitCondition::of(Kind::NextFrame);
}

}  // namespace GameWork
