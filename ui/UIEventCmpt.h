// Holds one callback for the gameplay code to set and call; it does nothing itself.
#pragma once

#include <functional>

#include "engine/core/Component.h"

class UIEventCmpt : public engine::Behaviour {
public:
    std::function<void()> OnBeginDrag;
    static void bindMembers(engine::ClassBinder<UIEventCmpt>& b);
};
