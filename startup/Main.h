// Entry component of the first scene: sets up the screen and the
// attribution SDK, then starts the managers once more than 0.2 s of frames
// have been shown.
#pragma once

#include "engine/core/Component.h"

namespace GameWork {

class Main : public engine::Behaviour {
public:
    static void bindMembers(engine::ClassBinder<Main>& b);

protected:
    void Start() override;
    void Update() override;

private:
    bool init = false;
    float time = 0;
};

}  // namespace GameWork
