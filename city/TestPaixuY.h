// Developer depth sort: on a one-shot trigger puts every active sprite of
// this subtree at Z = y / 10, so lower sprites draw over higher ones.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/render/SpriteRenderer.h"

class TestPaixuY : public engine::Behaviour {
public:
    bool isOK = false;

    static void bindMembers(engine::ClassBinder<TestPaixuY>& b);

protected:
    void Update() override;

private:
    void collect(engine::Transform* t);
    std::vector<engine::Handle<engine::SpriteRenderer>> sprites;
};
