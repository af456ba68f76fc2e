/*
 * Plays one clip on its object by keeping a running time and sampling the clip at a wrapped copy
 * of it. The constructor registers the player with the engine's animation system and the
 * destructor takes it out again. animate then advances time_ while playing_ is set, and wrapMode
 * decides how that time maps into the clip.
 */
#include "engine/anim/Animation.h"

#include <cmath>

#include "engine/core/Engine.h"

namespace engine {

NH_REGISTER_CLASS(Animation, "Engine.Animation", Behaviour);

void Animation::bindMembers(ClassBinder<Animation>& b) {
    b.property("clip", &Animation::clip, &Animation::setClip)
        .sceneData()  // the clip or state machine as scene data gives it (JSON)
        .field("playAutomatically", &Animation::playAutomatically)
        .doc("Whether the default clip plays when the object starts.")
        .bind()
        .field("wrapMode", &Animation::wrapMode)
        .doc("What happens at the end of the clip (once, loop, ping-pong, clamp forever).")
        .bind()
        .property("isPlaying", &Animation::isPlaying, nullptr)
        .doc("Whether a clip is playing.")
        .bind()
        .method("Play", &Animation::Play)
        .doc("Plays the default clip from its start.")
        .bind()
        .method("Stop", &Animation::Stop)
        .doc("Stops playing.")
        .bind()
        .method("Sample", &Animation::Sample)
        .doc("Applies the clip's current time to the object now.")
        .bind();
}

Animation::Animation() {
    if (Engine* e = Engine::currentOrNull()) e->animation().add(this, this);
}

Animation::~Animation() {
    if (Engine* e = Engine::currentOrNull(); e && e->hasAnimation()) e->animation().remove(this);
}

void Animation::setClip(AnimationClip clip) {
    clip_ = std::move(clip);
    // A looping clip only replaces the Once mode; PingPong and ClampForever are kept. Playback
    // state and time are not touched.
    if (clip_.loop && wrapMode == WrapMode::Once) wrapMode = WrapMode::Loop;
}

void Animation::OnEnable() {
    // Enabling the object again restarts the clip from 0 rather than resuming it.
    if (playAutomatically && !clip_.empty()) Play();
}

bool Animation::Play() {
    if (clip_.empty()) return false;
    playing_ = true;
    time_ = 0;
    return true;
}

void Animation::Stop() {
    playing_ = false;
    time_ = 0;
}

float Animation::wrapped() const {
    const float length = clip_.length;
    // An empty length would make fmod divide by zero and give NaN.
    if (length <= 0) return 0;
    switch (wrapMode) {
        case WrapMode::Loop:
            return std::fmod(time_, length);
        case WrapMode::PingPong: {
            // With length 2, time 3 folds back to 4 - 3 = 1.
            const float t = std::fmod(time_, 2 * length);
            return t <= length ? t : 2 * length - t;
        }
        default:
            return std::min(time_, length);
    }
}

void Animation::Sample() { clip_.Sample(gameObject(), wrapped()); }

void Animation::animate(float deltaTime) {
    if (!playing_) return;
    time_ += deltaTime;
    Sample();
    // Stop rewinds time_, so it must follow Sample, which has just applied the end pose.
    // ClampForever skips this and keeps sampling the end.
    if (wrapMode == WrapMode::Once && time_ >= clip_.length) Stop();
}

}  // namespace engine
