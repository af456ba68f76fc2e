// The legacy animation player: one clip played on the object, from the
// start, once, looping, back and forth, or held at its end. Advanced in the
// animation phase on game time.
#pragma once

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/Component.h"

namespace engine {

enum class WrapMode { Once, Loop, PingPong, ClampForever };

class Animation : public Behaviour, public Animated {
public:
    Animation();
    ~Animation() override;

    const AnimationClip& clip() const { return clip_; }
    void setClip(AnimationClip clip);
    // Starts the clip when the object is enabled.
    bool playAutomatically = true;
    WrapMode wrapMode = WrapMode::Once;

    // From the start; false when there is no clip to play.
    bool Play();
    // Stops where it is and rewinds; the pose stays as last sampled.
    void Stop();
    bool isPlaying() const { return playing_; }
    float time() const { return time_; }
    void setTime(float seconds) { time_ = std::max(0.0f, seconds); }
    // Applies the clip at the current time without advancing.
    void Sample();

    void animate(float deltaTime) override;
    void OnEnable() override;
    static void bindMembers(ClassBinder<Animation>& b);

private:
    float wrapped() const;
    AnimationClip clip_;
    bool playing_ = false;
    float time_ = 0;
};

}  // namespace engine
