/*
 * Turns a left click, or a direct call to Click, into the scene-data call followed by the code
 * listeners.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"

namespace engine {

bool Button::Click() {
    if (!IsInteractable() || !isActiveAndEnabled()) return false;
    bool called = false;
    if (!method.empty()) called = invokePersistent({target, method}, {});
    // Listeners are counted before Invoke, so one that removes itself during the click still makes
    // the result true. The listeners run whether or not the scene call found its method.
    called = called || onClick.listenerCount() > 0;
    onClick.Invoke();
    return called;
}

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button == PointerEventData::InputButton::Left) Click();
}

void Button::bindMembers(ClassBinder<Button>& b) {
    b.field("target", &Button::target).doc("The object of the scene-data click call.").bind();
    b.field("method", &Button::method).doc("The method (no parameters) the click calls on target.").bind();
    b.method("Click", &Button::Click)
        .doc("Clicks the button as a pointer would: the scene-data call, then the listeners.");
}

NH_REGISTER_CLASS(Button, "Engine.UI.Button", Selectable);

}  // namespace engine
