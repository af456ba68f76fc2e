// Moves a UI rectangle between two anchored positions at `speed` units per
// second: once from `begPos` to `endPos` after Play(), or back and forth.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "engine/ui/RectTransform.h"

class UIMoveEffect : public engine::Behaviour {
public:
    bool bPlay = false;
    engine::Vector2 begPos, endPos;
    float speed = 2.0f;
    bool bLoop = false;

    void Play() { bPlay = true; }
    bool playing() const { return isPlaying; }

    void Start() override;
    void Update() override;
    static void bindMembers(engine::ClassBinder<UIMoveEffect>& b);

private:
    bool isPlaying = false;
    engine::Vector2 target;
    engine::RectTransform* rectTs = nullptr;
};
