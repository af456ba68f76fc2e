// One heat-map marker: the sprite on a cell and its current level
// (1 nearest a working source .. 4 none in range; 10 when just made).
#pragma once

#include "engine/core/Handle.h"
#include "engine/math/Color.h"
#include "engine/render/SpriteRenderer.h"

namespace GameWork {

class HeatNode {
public:
    int ID = 0;
    int pos_x = 0;
    int pos_y = 0;
    engine::Handle<engine::SpriteRenderer> render;
    int level = 10;

    // Only a lower level takes: the nearest working source wins.
    void SetLevel(int _level, engine::Color color) {
        if (_level >= level) return;
        level = _level;
        if (render) render->color = color;
    }
};

}  // namespace GameWork
