// Table-driven method resolution for adaptors: an entry names a script
// method and its parameter count and caches the handle once found.
#pragma once

#include <string>

#include "script/ScriptMethod.h"
#include "script/ScriptType.h"

namespace GameWork {

class AdaptHelper {
public:
    struct AdaptMethod {
        std::string Name;
        int ParamCount = 0;
        script::MethodHandle Method;
    };

    // The cached handle, or the lookup (inherited methods included), cached
    // when found. Nothing found: throws std::runtime_error naming the class,
    // the method, the shell type it adapts and the parameter count; the next
    // call looks again.
    static script::MethodHandle GetMethod(const script::ScriptType& type, AdaptMethod& entry);
};

}  // namespace GameWork
