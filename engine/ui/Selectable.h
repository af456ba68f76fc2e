// The base of interactive widgets: an interactable switch (also off when a
// group above says so) and a colour tint of a target graphic for the normal,
// highlighted, pressed and disabled states.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Color.h"
#include "engine/ui/EventHandlers.h"

namespace engine {

class Graphic;

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    bool interactable = true;
    Handle<Graphic> targetGraphic;
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    bool IsInteractable() const;
    bool isPressed() const { return pressed_; }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;

    static void bindMembers(ClassBinder<Selectable>& b);

protected:
    void Awake() override;
    void Update() override;

private:
    bool pressed_ = false;
    bool hovered_ = false;
};

}  // namespace engine
