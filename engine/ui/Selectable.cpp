/*
 * Keeps the pointer state of a control and turns it into a tint. The pointer handlers only set the
 * pressed and hovered flags; Update reads them together with IsInteractable and pushes one of four
 * colours to the target graphic. Because the state is polled, a change to the interactable field,
 * a canvas group or a colour needs no notification.
 */
#include "engine/ui/Selectable.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIFields.h"

namespace engine {

bool Selectable::IsInteractable() const { return interactable && CanvasGroup::effectiveInteractable(gameObject()); }

void Selectable::Awake() {
    // A graphic assigned beforehand is kept; the object's own graphic is only the fallback.
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

// Interactability is sampled at the press, so a press that began on a disabled control does not
// count as one if the control is enabled before release.
void Selectable::OnPointerDown(PointerEventData&) { pressed_ = IsInteractable(); }
void Selectable::OnPointerUp(PointerEventData&) { pressed_ = false; }
// Hover is recorded even while disabled, so the highlight can show as soon as the control is
// enabled again.
void Selectable::OnPointerEnter(PointerEventData&) { hovered_ = true; }
void Selectable::OnPointerExit(PointerEventData&) { hovered_ = false; }

void Selectable::Update() {
    // The order sets the priority: disabled hides pressed, and pressed hides hovered. A held
    // control keeps the pressed tint after the pointer leaves it, until the pointer goes up.
    if (Graphic* g = targetGraphic.get())
        g->setTint(!IsInteractable() ? disabledColor
                   : pressed_        ? pressedColor
                   : hovered_        ? highlightedColor
                                     : normalColor);
}

void Selectable::bindMembers(ClassBinder<Selectable>& b) {
    b.field("interactable", &Selectable::interactable).doc("Whether the control takes input.").bind();
    b.field("targetGraphic", &Selectable::targetGraphic).doc("The graphic tinted by the control's state.").bind();
    ui::bindColor(
        b, "normalColor", [](Selectable* s) { return s->normalColor; },
        [](Selectable* s, Color c) { s->normalColor = c; })
        .doc("The tint while the control is idle.")
        .bind();
    ui::bindColor(
        b, "highlightedColor", [](Selectable* s) { return s->highlightedColor; },
        [](Selectable* s, Color c) { s->highlightedColor = c; })
        .doc("The tint while the pointer is over the control.")
        .bind();
    ui::bindColor(
        b, "pressedColor", [](Selectable* s) { return s->pressedColor; },
        [](Selectable* s, Color c) { s->pressedColor = c; })
        .doc("The tint while the control is pressed.")
        .bind();
    ui::bindColor(
        b, "disabledColor", [](Selectable* s) { return s->disabledColor; },
        [](Selectable* s, Color c) { s->disabledColor = c; })
        .doc("The tint while the control takes no input.")
        .bind();
    b.method("IsInteractable", &Selectable::IsInteractable)
        .doc("Whether the control and its canvas groups take input.")
        .bind();
}

NH_REGISTER_CLASS(Selectable, "Engine.UI.Selectable", Behaviour);

}  // namespace engine
