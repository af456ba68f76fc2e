// A cross-domain adapter: lets managed classes derive from a shell base type
// (or implement a shell interface) by giving the shell an object of that
// type that forwards to the managed one. Registered once per domain.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "script/ScriptObject.h"

namespace script {

class ScriptDomain;

// Every adaptor object can say which managed object it stands for.
class AdaptorObject {
public:
    virtual ~AdaptorObject() = default;
    virtual ScriptObject ILInstance() const = 0;
};

class CrossDomainAdapter {
public:
    virtual ~CrossDomainAdapter() = default;
    // Full managed names of the adapted shell types: one base class, or a list
    // of interfaces in order. A managed class matching any of them is adapted.
    virtual std::vector<std::string> AdaptedTypes() const = 0;
    // Name of the adaptor objects' class, for diagnostics.
    virtual std::string AdaptorName() const = 0;
    virtual std::unique_ptr<AdaptorObject> CreateAdaptor(const std::shared_ptr<ScriptDomain>& domain,
                                                         const ScriptObject& instance) = 0;
};

}  // namespace script
