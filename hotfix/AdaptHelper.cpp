/*
 * Resolves an adaptor's table entry to a script method by name and parameter count, keeping the
 * handle in the entry for later calls.
 */
#include "hotfix/AdaptHelper.h"

#include <stdexcept>

namespace GameWork {

namespace {

// The first shell base class of a script type, else its first shell interface.
std::string shellBaseName(const script::ScriptType& type) {
    // Starts at the base, so the type itself is never reported, and the nearest shell base wins.
    // Interfaces count only if the whole chain has none.
    for (script::ScriptType t = type.BaseType(); t; t = t.BaseType())
        if (t.IsShellType()) return t.FullName();
    for (const script::ScriptType& i : type.Interfaces())
        if (i.IsShellType()) return i.FullName();
    return {};
}

}  // namespace

script::MethodHandle AdaptHelper::GetMethod(const script::ScriptType& type, AdaptMethod& entry) {
    if (entry.Method) return entry.Method;
    if (script::MethodHandle m = type.GetMethod(entry.Name, entry.ParamCount)) {
        entry.Method = m;
        return m;
    }
    throw std::runtime_error("can't find the method: " + type.FullName() + "." + entry.Name + ":" +
                             shellBaseName(type) + ", paramCount=" + std::to_string(entry.ParamCount));
}

}  // namespace GameWork
