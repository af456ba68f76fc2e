#include "ui/AnimLoopPlay.h"

#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Random.h"

using namespace engine;

void AnimLoopPlay::Start() {
    std::function<void(GameObject*)> collect = [&](GameObject* go) {
        if (!go->activeInHierarchy()) return;
        for (Animator* a : go->GetComponents<Animator>()) animList.emplace_back(a);
        for (Transform* child : go->transform()->children()) collect(child->gameObject());
    };
    collect(gameObject());
    time = Random::Range(0.0f, loopTime);
}

// Hash 0 on the default layer restarts each animator's current state.
void AnimLoopPlay::Play() {
    bPlay = false;
    time = 0;
    for (auto& a : animList)
        if (a) a->PlayHash(0, -1, 0);
}

void AnimLoopPlay::Update() {
    if (bPlay) Play();
    if (time > loopTime) Play();
    time += Time::deltaTime();
}

void AnimLoopPlay::bindMembers(ClassBinder<AnimLoopPlay>& b) {
    b.field("loopTime", &AnimLoopPlay::loopTime);
    b.field("bPlay", &AnimLoopPlay::bPlay);
    b.method("Play", &AnimLoopPlay::Play);
}

NH_REGISTER_CLASS(AnimLoopPlay, "AnimLoopPlay", engine::Behaviour);
