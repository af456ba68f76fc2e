// A button: a click calls a registered method (no parameters) by name on
// the first component of the target object that has it.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {

class Button : public Behaviour {
public:
    Handle<GameObject> target;
    std::string method;
    bool interactable = true;

    // Returns false (with a warning) when nothing was called.
    bool Click();

    static void bindMembers(ClassBinder<Button>& b);
};

}  // namespace engine
