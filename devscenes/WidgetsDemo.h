// The widgets demo screen (scene "widgets"): draws its art at start (glyph
// digits, a flip-book, a ripple, faces) and hands it to the widgets under
// its object by name, then keeps the counter and the tip going.
#pragma once

#include "engine/core/Component.h"

class WidgetsDemo : public engine::Behaviour {
public:
    void Start() override;
    void Update() override;
    static void bindMembers(engine::ClassBinder<WidgetsDemo>& b);

private:
    int frame_ = 0;
};
