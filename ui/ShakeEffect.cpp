#include "ui/ShakeEffect.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"
#include "ui/LocalPosition.h"

using namespace engine;

void ShakeEffect::Start() { t = Random::Range(0.0f, life); }

void ShakeEffect::Play() {
    pos = transform()->localPosition();
    isPlay = true;
    t = 0;
}

void ShakeEffect::Update() {
    if (loop && !isPlay) Play();
    if (!isPlay) return;
    t += Time::deltaTime();
    // Offsets start from the stored rest position, so they do not pile up between frames. With
    // `loop`, a curveX ending at 3 shifts the rest point by about 3 per repeat.
    widgets::setLocalPosition(transform(), {pos.x + curveX.Evaluate(t), pos.y + curveY.Evaluate(t), pos.z});
    if (t > life) {
        t = 0;
        isPlay = false;
    }
}

void ShakeEffect::bindMembers(ClassBinder<ShakeEffect>& b) {
    b.field("loop", &ShakeEffect::loop).doc("Whether the shake repeats.");
    b.field("curveX", &ShakeEffect::curveX).sceneData();  // a curve or ramp from scene data (its JSON text)
    b.field("curveY", &ShakeEffect::curveY).sceneData();  // a curve or ramp from scene data (its JSON text)
    b.field("life", &ShakeEffect::life).doc("Seconds of one shake.");
    b.field("isPlay", &ShakeEffect::isPlay).doc("Whether a shake is running.");
    b.method("Play", &ShakeEffect::Play).doc("Starts a shake.");
}

NH_REGISTER_CLASS(ShakeEffect, "ShakeEffect", engine::Behaviour);
