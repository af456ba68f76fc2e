// Tweens: a transform's local scale moved to a target over a duration with
// an easing. They run on unscaled time by default (a paused game still
// animates its buttons), start from the scale at creation, advance in
// creation order after the frame's Update calls, and a new tween never stops
// an earlier one on the same transform: both write, the later one last.
#pragma once

#include <functional>
#include <memory>

#include "engine/anim/Ease.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"

namespace engine {

class Transform;
struct TweenState;

// A handle to a running tween; copies refer to the same tween. A default
// handle refers to none and ignores every call.
class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::shared_ptr<TweenState> state) : state_(std::move(state)) {}

    TweenHandle& SetEase(Ease ease);
    // true: unscaled time (the default); false: game time, stopped at time scale 0.
    TweenHandle& SetUnscaledTime(bool unscaled);
    TweenHandle& OnComplete(std::function<void()> callback);
    // Stops the tween; with complete the target jumps to the end value first.
    void Kill(bool complete = false);

    // Running: neither finished nor killed.
    bool IsActive() const;
    bool IsComplete() const;
    float Elapsed() const;
    float Duration() const;
    explicit operator bool() const { return state_ != nullptr; }

private:
    std::shared_ptr<TweenState> state_;
};

class Tween {
public:
    // Scale tween of target's local scale to `to` over `duration` seconds (<= 0: at the next advance), linear.
    static TweenHandle ScaleTo(Transform* target, Vector3 to, float duration);
    // Tweens of the current engine still running.
    static int ActiveCount();
};

struct TweenState {
    Handle<Transform> target;
    Vector3 from{}, to{};
    float duration = 0;
    float elapsed = 0;
    Ease ease = Ease::Linear;
    bool unscaled = true;
    bool active = true;
    bool complete = false;
    int64_t createdFrame = 0;
    std::function<void()> onComplete;

    // One frame; false once finished or killed.
    bool advance(float scaledDelta, float unscaledDelta, int64_t frame);
    void apply();
};

}  // namespace engine
