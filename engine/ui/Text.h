// UI pieces without drawing: a text label, a slider, a button.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace engine {

class Text : public Behaviour {
public:
    std::string text;
    static void bindMembers(ClassBinder<Text>& b);
};

}  // namespace engine
