// Holds one callback, OnBeginDrag, for gameplay code to set and call; the
// component itself does nothing. The callback lives on the managed side
// (ui/managed/UIEventCmpt.cs), since only gameplay code touches it.
#pragma once

#include "engine/core/Component.h"

class UIEventCmpt : public engine::Behaviour {
public:
    static void bindMembers(engine::ClassBinder<UIEventCmpt>& b);
};
