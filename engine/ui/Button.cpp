#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"

namespace engine {

bool Button::Click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    if (target) {
        for (Component* c : target->components()) {
            const ClassInfo* info = c->classInfo();
            if (const MethodInfo* m = info ? info->findMethod(method, 0) : nullptr) {
                m->call(c, {});
                return true;
            }
        }
    }
    Log::warning("button '" + name() + "': no component with method '" + method + "' on its target");
    return false;
}

void Button::bindMembers(ClassBinder<Button>& b) {
    b.field("target", &Button::target);
    b.field("method", &Button::method);
    b.field("interactable", &Button::interactable);
    b.method("Click", &Button::Click);
}

NH_REGISTER_CLASS(Button, "Engine.UI.Button", Behaviour);

}  // namespace engine
