// A tip that rises and fades out over `endTime`, then hides itself; it
// replays each time its object is enabled.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/CanvasGroup.h"

class CanvasGroupEffect : public engine::Behaviour {
public:
    engine::Handle<engine::CanvasGroup> group;
    float endTime = 3.0f;
    float moveSpeed = 0.5f;

    void OnEnable() override;
    void Update() override;
    static void bindMembers(engine::ClassBinder<CanvasGroupEffect>& b);

private:
    bool play = false;
    float time = 0;
};
