// A building as the heat map knows it; heatList and buildingList share
// these records.
#pragma once

#include "engine/core/Handle.h"
#include "engine/render/SpriteRenderer.h"

namespace GameWork {

class BuildingHeatData {
public:
    int bID = 0;
    int posID = 0;
    int pos_x = 0;
    int pos_y = 0;
    int level = 0;
    int heatLevel = 0;
    engine::Handle<engine::SpriteRenderer> render;
    int hotType = 0;  // 0 none, 1 large source, 2 small source
    bool isValid = false;
};

}  // namespace GameWork
