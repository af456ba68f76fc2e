/*
 * Keeps an on/off state that a left click flips, and shows it by enabling or disabling a graphic.
 * A change is stored and shown first, then goes to the scene-data listener and last to the
 * listeners added in code, so they all read the new state.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/Graphic.h"

namespace engine {

void Toggle::setIsOn(bool on) {
    // Also ends the recursion when a listener sets the value it was just told. Start shows the
    // state without calling listeners.
    if (on == isOn_) return;
    isOn_ = on;
    showState();
    if (!method.empty()) invokePersistent({target, method}, {Variant(on)});
    onValueChanged.Invoke(on);
}

void Toggle::showState() {
    if (Graphic* g = graphic.get()) g->setEnabled(isOn_);
}

void Toggle::Start() { showState(); }

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button == PointerEventData::InputButton::Left && IsInteractable() && isActiveAndEnabled()) setIsOn(!isOn_);
}

void Toggle::bindMembers(ClassBinder<Toggle>& b) {
    b.property("isOn", &Toggle::isOn, &Toggle::setIsOn)
        .doc("Whether the toggle is on; setting it calls the listeners when it changes.")
        .bind();
    b.field("graphic", &Toggle::graphic).doc("The graphic shown while the toggle is on.").bind();
    b.field("target", &Toggle::target).doc("The object of the scene-data listener.").bind();
    b.field("method", &Toggle::method).doc("The method on target called with the new state (or nothing).").bind();
}

NH_REGISTER_CLASS(Toggle, "Engine.UI.Toggle", Selectable);

}  // namespace engine
