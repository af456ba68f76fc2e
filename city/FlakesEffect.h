// Fades one snow-flake layer in or out through its group opacity.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/CanvasGroup.h"

class FlakesEffect : public engine::Behaviour {
public:
    bool IsShow = true;
    float StatTime = 5.0f;
    float EndTime = 5.0f;
    float maxAplha = 1.0f;

    float opacity() const { return group ? group->alpha : 0.0f; }

    static void bindMembers(engine::ClassBinder<FlakesEffect>& b);

protected:
    void Start() override;
    void Update() override;

private:
    engine::Handle<engine::CanvasGroup> group;
};
