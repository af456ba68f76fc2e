// The registrations that prepare a script domain for gameplay code, in their
// fixed order: cross-domain adapters, delegate shapes, the conversions to
// the engine's UI callbacks and to the message comparison, the JSON
// redirection and the generated call bindings.
#pragma once

#include "script/ScriptDomain.h"

namespace GameWork {

void RegisterScriptDomain(script::ScriptDomain& domain);

}  // namespace GameWork
