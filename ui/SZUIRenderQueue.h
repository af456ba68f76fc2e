// Forces the render queue of its renderer's shared material (every user of
// that material is affected), once or every frame.
#pragma once

#include "engine/core/Component.h"

class SZUIRenderQueue : public engine::Behaviour {
public:
    int renderQueue = 3000;
    bool runOnlyOnce = false;

    void Start() override { Apply(); }
    void Update() override { Apply(); }
    static void bindMembers(engine::ClassBinder<SZUIRenderQueue>& b);

private:
    void Apply();
};
