// Base of table-driven adaptors: a subclass lists the script methods it
// forwards (GetAdaptMethods) and calls them by table index.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "hotfix/AdaptHelper.h"
#include "script/CrossDomainAdapter.h"
#include "script/ScriptDomain.h"

namespace GameWork {

class MyAdaptor : public script::AdaptorObject {
public:
    script::ScriptObject ILInstance() const override { return _instance; }
    void setILInstance(script::ScriptObject value) { _instance = std::move(value); }

protected:
    MyAdaptor(std::shared_ptr<script::ScriptDomain> appdomain, script::ScriptObject instance)
        : AppDomain(std::move(appdomain)), _instance(std::move(instance)) {}
    // A new table, once per adaptor object.
    virtual std::vector<AdaptHelper::AdaptMethod> GetAdaptMethods() = 0;
    script::Value Invoke(int index, std::span<const script::Value> arguments);

    std::shared_ptr<script::ScriptDomain> AppDomain;
    script::ScriptObject _instance;

private:
    std::optional<std::vector<AdaptHelper::AdaptMethod>> _methods;
};

}  // namespace GameWork
