// The cell GameFuncs::GetLogicPos gives for a point that moves a little each
// frame (a mover): kept with the span of lattice sums that give the same
// cell, so the division runs only when the point crosses into another cell.
// The answer is GetLogicPos's, bit for bit: the cell of a sum only grows
// with the sum, so a span holds one cell.
#pragma once

#include "city/GameFuncs.h"

class LogicCellCache {
public:
    engine::Vector2 cellOf(engine::Vector3 world) {
        const engine::Vector2 s = GameFuncs::LogicSums(world);
        if (!(u_.lo <= s.x && s.x <= u_.hi)) u_ = Axis::of(s.x);
        if (!(v_.lo <= s.y && s.y <= v_.hi)) v_ = Axis::of(s.y);
        return {u_.cell, v_.cell};
    }

private:
    struct Axis {
        float lo = 1, hi = 0;  // empty: nothing kept yet, or far off the grid
        float cell = 0;
        static Axis of(float sum);
    };
    Axis u_, v_;
};
