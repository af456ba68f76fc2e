// The animation phase of the frame: after the Update calls and frame tasks,
// before LateUpdate, tweens advance (creation order), then animators and
// legacy animation players (creation order). Owned by the engine, created on
// first use. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "engine/anim/Tween.h"

namespace engine {

class Behaviour;

// Something the animation phase advances each frame.
class Animated {
public:
    virtual ~Animated() = default;
    virtual void animate(float deltaTime) = 0;
};

class AnimationSystem {
public:
    static AnimationSystem& current();

    void advance(float scaledDelta, float unscaledDelta, int64_t frame);

    void addTween(std::shared_ptr<TweenState> tween) { tweens_.push_back(std::move(tween)); }
    int activeTweens() const;

    void add(Behaviour* owner, Animated* animated);
    void remove(Animated* animated);

private:
    std::vector<std::shared_ptr<TweenState>> tweens_;
    struct Entry {
        Behaviour* owner;
        Animated* animated;
    };
    std::vector<Entry> animated_;  // creation order; nullptr-ed on removal during a frame
    bool advancing_ = false;
};

}  // namespace engine
