#include "ui/TopBubbleEffect.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"

using namespace engine;

void TopBubbleEffect::Start() {
    isPlay = true;
    t = Random::Range(0.0f, endTime);
}

void TopBubbleEffect::Update() {
    if (!isPlay) return;
    t += Time::deltaTime();
    transform()->setLocalRotation(Quaternion::euler(0, 0, curveRotate.Evaluate(t) * 10));
    if (t > endTime) t = 0;
}

void TopBubbleEffect::bindMembers(ClassBinder<TopBubbleEffect>& b) {
    b.field("curveRotate", &TopBubbleEffect::curveRotate)
        .sceneData();  // a curve or ramp from scene data (its JSON text)
    b.field("isPlay", &TopBubbleEffect::isPlay).doc("Whether the bubble swings.");
}

NH_REGISTER_CLASS(TopBubbleEffect, "TopBubbleEffect", engine::Behaviour);
