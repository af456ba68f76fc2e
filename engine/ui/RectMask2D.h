// A rectangular mask: maskable graphics below it are clipped to its
// rectangle (axis-aligned in screen space) for drawing and for pointer hits.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Rect.h"
#include "engine/ui/UIRoles.h"

namespace engine {

class RectMask2D : public Behaviour {
public:
    RectMask2D() { addRoles(ui::kRectMaskRole); }
    // The mask's rectangle in screen pixels.
    Rect screenRect() const;
    static void bindMembers(ClassBinder<RectMask2D>&) {}
};

}  // namespace engine
