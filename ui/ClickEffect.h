// A ripple image shown wherever the screen is touched or clicked: it jumps
// to the pointer (in a 720-wide reference layout), then grows and fades.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIImage.h"

class ClickEffect : public engine::Behaviour {
public:
    bool isPlay = false;
    float begScale = 0.2f;
    float endScale = 1.0f;
    float speed = 0;  // interpolation rate per second

    void Start() override;
    void Update() override;
    static void bindMembers(engine::ClassBinder<ClickEffect>& b);

private:
    void Play();
    engine::RectTransform* rectTs = nullptr;
    engine::UIImage* iamge = nullptr;
    engine::Vector3 begV3, endV3;
};
