// Lets script iterators (methods that yield) run as frame tasks: the
// Adaptor is a shell enumerator that forwards Current, MoveNext, Reset and
// Dispose to the script object (looked up once each; Current and Dispose
// also under the names explicit interface implementations carry), and
// tells the engine's scheduler what the current value waits for.
#pragma once

#include <memory>
#include <string>

#include "engine/tasks/FrameTask.h"
#include "script/CrossDomainAdapter.h"
#include "script/ScriptDomain.h"

namespace GameWork {

class EnumeratorAdapter : public script::CrossDomainAdapter {
public:
    std::vector<std::string> AdaptedTypes() const override {
        return {"System.Collections.Generic.IEnumerator`1", "System.Collections.IEnumerator", "System.IDisposable"};
    }
    std::string AdaptorName() const override { return "GameWork.EnumeratorAdapter.Adaptor"; }
    std::unique_ptr<script::AdaptorObject> CreateAdaptor(const std::shared_ptr<script::ScriptDomain>& domain,
                                                         const script::ScriptObject& instance) override;

    class Adaptor : public engine::FrameEnumerator, public script::AdaptorObject {
    public:
        Adaptor(std::shared_ptr<script::ScriptDomain> appdomain, script::ScriptObject instance);

        script::ScriptObject ILInstance() const override { return instance; }
        script::Value Current();
        bool MoveNext() override;
        void Reset();
        void Dispose();
        std::string ToString() const;

        // null: next frame; Engine.WaitForSeconds: that long; Engine.WaitForEndOfFrame.
        engine::WaitCondition currentWait() override;
        int lookupCount() const { return lookups_; }

    private:
        script::MethodHandle lookup(const char* name, const char* alternative);

        script::ScriptObject instance;
        std::shared_ptr<script::ScriptDomain> appdomain;
        script::MethodHandle mCurrentMethod;
        bool mCurrentMethodGot = false;
        script::MethodHandle mDisposeMethod;
        bool mDisposeMethodGot = false;
        script::MethodHandle mMoveNextMethod;
        bool mMoveNextMethodGot = false;
        script::MethodHandle mResetMethod;
        bool mResetMethodGot = false;
        int lookups_ = 0;
    };
};

}  // namespace GameWork
