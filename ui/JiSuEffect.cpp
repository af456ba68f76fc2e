#include "ui/JiSuEffect.h"

using namespace engine;

void JiSuEffect::Update() {
    if (tsZhizheng) tsZhizheng->setLocalRotation(tsZhizheng->localRotation() * Quaternion::euler(0, 0, speed));
}

void JiSuEffect::bindMembers(ClassBinder<JiSuEffect>& b) {
    b.field("tsZhizheng", &JiSuEffect::tsZhizheng).doc("The part that spins.");
    b.field("speed", &JiSuEffect::speed).doc("Degrees about z per frame.");
}

NH_REGISTER_CLASS(JiSuEffect, "JiSuEffect", engine::Behaviour);
