// Developer calibration: lays a count x count lattice of sprite copies on
// the grid vertices and logs the nearest vertex under a click.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

class Test : public engine::Behaviour {
public:
    int count = 5;
    engine::Handle<engine::SpriteRenderer> sprite;
    engine::Handle<engine::Camera> main;

    engine::Vector3 GetU3DPos(float x, float y) const;
    // Rounds to the nearest vertex, an exact half to the even neighbour.
    engine::Vector2 GetLogicPos(engine::Vector3 world) const;

    static void bindMembers(engine::ClassBinder<Test>& b);

protected:
    void Start() override;
    void Update() override;
};
