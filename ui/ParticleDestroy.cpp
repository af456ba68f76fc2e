#include "ui/ParticleDestroy.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

using namespace engine;

void ParticleDestroy::Update() {
    if (life <= 0) return;
    life -= Time::deltaTime();
    if (life <= 0) Destroy(gameObject());
}

void ParticleDestroy::bindMembers(ClassBinder<ParticleDestroy>& b) {
    b.field("life", &ParticleDestroy::life).doc("Seconds before the object is destroyed; 0 or less never.");
}

NH_REGISTER_CLASS(ParticleDestroy, "ParticleDestroy", engine::Behaviour);
