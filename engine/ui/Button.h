// A button: a click (pointer click while interactable) calls the method
// wired in scene data (target object and method name) and the listeners
// added in code.
#pragma once

#include <string>

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
public:
    // The scene-data call: a method without parameters on the target object.
    Handle<GameObject> target;
    std::string method;
    UIEvent<> onClick;

    // Returns false (with a warning when a scene call names nothing) when nothing was called.
    bool Click();
    void OnPointerClick(PointerEventData& e) override;

    static void bindMembers(ClassBinder<Button>& b);
};

}  // namespace engine
