// Lets script classes derive from the engine's scene-component base: each
// script component is run by an Adaptor, a real scene component that
// forwards the creation, before-first-frame and per-frame calls to the
// script object's "Awake", "Start" and "Update" (looked up once each,
// inherited ones included). No other engine event is forwarded. Each
// adaptor is registered with its domain: a reload lets the script object go
// and removes the component from its scene object.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "script/CrossDomainAdapter.h"
#include "script/ScriptDomain.h"
#include "script/ScriptHolder.h"

namespace GameWork {

class SceneComponentAdapter : public script::CrossDomainAdapter {
public:
    std::vector<std::string> AdaptedTypes() const override { return {"Engine.Behaviour"}; }
    std::string AdaptorName() const override { return "GameWork.SceneComponentAdapter.Adaptor"; }
    std::unique_ptr<script::AdaptorObject> CreateAdaptor(const std::shared_ptr<script::ScriptDomain>& domain,
                                                         const script::ScriptObject& instance) override;

    class Adaptor : public engine::Behaviour, public script::AdaptorObject {
    public:
        Adaptor() = default;
        Adaptor(std::shared_ptr<script::ScriptDomain> appdomain, script::ScriptObject instance);

        script::ScriptObject ILInstance() const override { return instance; }
        void setILInstance(script::ScriptObject value);
        const std::shared_ptr<script::ScriptDomain>& AppDomain() const { return appdomain; }
        void setAppDomain(std::shared_ptr<script::ScriptDomain> value) { appdomain = std::move(value); }

        void Awake() override;
        void Start() override;
        void Update() override;
        std::string ToString() const;

        // Method lookups made so far (each operation looks up at most once).
        int lookupCount() const { return lookups_; }

    private:
        void forward(const char* name, script::MethodHandle& method, bool& got);
        void hold();
        void release();

        script::ScriptObject instance;
        std::shared_ptr<script::ScriptDomain> appdomain;
        script::MethodHandle mAwakeMethod;
        bool mAwakeMethodGot = false;
        script::MethodHandle mStartMethod;
        bool mStartMethodGot = false;
        script::MethodHandle mUpdateMethod;
        bool mUpdateMethodGot = false;
        int lookups_ = 0;
        script::ScriptHolder holder_;  // last: ends before the domain it names
    };
};

// The text conversion both hand-written adaptors use: the script override
// when the script class has one, else the script type's full name.
std::string AdaptorText(const std::shared_ptr<script::ScriptDomain>& domain, const script::ScriptObject& instance);

}  // namespace GameWork
