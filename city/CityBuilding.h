// One building of the demo city as the gameplay code knows it: its id, its
// type (1 a boiler, the large heat source of the heat map), its cell and its
// size in cells. Its looks are the children "Body", "Light" and "Snow"
// (sprite renderers), and optionally "Site" (a construction site) and
// "Steam" (a boiler's smoke). `CityMap` reads these; this holds no rules.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"
#include "engine/render/SpriteRenderer.h"

class CityBuilding : public engine::Behaviour {
public:
    int bID = 0;
    int typeID = 0;
    int pos_x = 0;
    int pos_y = 0;
    int level = 1;
    int size = 1;  // cells per side

    engine::SpriteRenderer* body() const;
    engine::SpriteRenderer* light() const;
    engine::SpriteRenderer* snow() const;
    engine::GameObject* child(const char* name) const;
    // The world point above the roof where a bar widget belongs.
    engine::Vector3 topPoint() const;

    static void bindMembers(engine::ClassBinder<CityBuilding>& b);
};
