#include "engine/ui/UIEvent.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"

namespace engine {

bool invokePersistent(const PersistentCall& call, std::vector<Variant> args) {
    if (call.target && !call.method.empty()) {
        for (Component* c : call.target->components()) {
            const ClassInfo* info = c->classInfo();
            if (!info) continue;
            if (const MethodInfo* m = info->findMethod(call.method, static_cast<int>(args.size()))) {
                if (m->call(c, args)) return true;
            }
            if (const MethodInfo* m = args.empty() ? nullptr : info->findMethod(call.method, 0)) {
                m->call(c, {});
                return true;
            }
        }
    }
    Log::warning("ui event: no component with method '" + call.method + "' on " +
                 (call.target ? "'" + call.target->name() + "'" : std::string("a missing target")));
    return false;
}

}  // namespace engine
