// Restarts the animators under its object every `loopTime` seconds, the
// first time at a random phase.
#pragma once

#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class AnimLoopPlay : public engine::Behaviour {
public:
    float loopTime = 10.0f;
    bool bPlay = false;
    std::vector<engine::Handle<engine::Animator>> animList;

    void Play();
    void Start() override;
    void Update() override;
    static void bindMembers(engine::ClassBinder<AnimLoopPlay>& b);

private:
    float time = 0;
};
