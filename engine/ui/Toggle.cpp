/*
 * Holds an on/off state that a left click flips, and keeps the check graphic enabled exactly while
 * the state is on. Clicks and scene data both go through setIsOn, which updates the graphic first,
 * then calls the scene-data listener, then the listeners added in code.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/Graphic.h"

namespace engine {

void Toggle::setIsOn(bool on) {
    // Writing the current value again notifies nobody, so a listener may set the same state back
    // without starting a loop.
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
    b.property("isOn", &Toggle::isOn, &Toggle::setIsOn).bind();
    b.field("graphic", &Toggle::graphic).bind();
    b.field("target", &Toggle::target).bind();
    b.field("method", &Toggle::method).bind();
}

NH_REGISTER_CLASS(Toggle, "Engine.UI.Toggle", Selectable);

}  // namespace engine
