/*
 * Runs one animation step per frame, first over the tweens and then over the registered animated
 * components, and implements the scale tween with its handle. A handle and the system's list share
 * one TweenState, so Kill or a setter acts on the running tween directly. Both lists can change
 * while they are walked, because callbacks may start tweens or destroy components; entries are
 * therefore blanked during the walk and erased after it.
 */
#include "engine/anim/AnimationSystem.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"

namespace engine {

AnimationSystem& AnimationSystem::current() { return Engine::current().animation(); }

void AnimationSystem::advance(float scaledDelta, float unscaledDelta, int64_t frame) {
    advancing_ = true;
    // Callbacks may start tweens: those join the list and wait for the next frame.
    for (size_t i = 0; i < tweens_.size(); ++i) {
        // The copied pointer keeps the state alive and valid if a callback adds a tween and the
        // vector reallocates.
        std::shared_ptr<TweenState> t = tweens_[i];
        if (!t->advance(scaledDelta, unscaledDelta, frame)) tweens_[i].reset();
    }
    std::erase(tweens_, nullptr);
    for (size_t i = 0; i < animated_.size(); ++i) {
        // Copied for the same reason: animate() may lead to add(), which can move the entries.
        const Entry e = animated_[i];
        if (e.animated && e.owner->isActiveAndEnabled()) e.animated->animate(scaledDelta);
    }
    std::erase_if(animated_, [](const Entry& e) { return e.animated == nullptr; });
    advancing_ = false;
}

int AnimationSystem::activeTweens() const {
    return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(), [](auto& t) { return t && t->active; }));
}

void AnimationSystem::add(Behaviour* owner, Animated* animated) { animated_.push_back({owner, animated}); }

void AnimationSystem::remove(Animated* animated) {
    for (Entry& e : animated_)
        if (e.animated == animated) e.animated = nullptr;
    // During advance() the entry is only nulled, since erasing would shift the indices of the
    // running loop; advance() erases it at the end.
    if (!advancing_) std::erase_if(animated_, [](const Entry& e) { return e.animated == nullptr; });
}

// ---------------------------------------------------------------- tweens

bool TweenState::advance(float scaledDelta, float unscaledDelta, int64_t frame) {
    if (!active) return false;
    if (!target) {  // the object went away: the tween ends quietly
        active = false;
        return false;
    }
    // This also covers tweens started by a callback: the loop reaches them in the same pass, but
    // they stay untouched until a later frame.
    if (frame == createdFrame) return true;  // elapsed time counts from the frame it was made in
    elapsed += unscaled ? unscaledDelta : scaledDelta;
    // The clamp makes the last step land on the end: with duration 0.5, elapsed 0.48 plus 0.03
    // becomes 0.5, so apply() sees a ratio of 1.
    if (elapsed >= duration) elapsed = duration;
    apply();
    if (elapsed < duration) return true;
    active = false;
    complete = true;
    if (onComplete) {
        // Moved to a local so the running function survives if it sets a new callback through its
        // handle. The flags are set before the call, so it already sees the tween as complete.
        auto callback = std::move(onComplete);
        callback();
    }
    return false;
}

void TweenState::apply() {
    if (!target) return;
    // A zero duration would give 0/0, so it goes straight to the end value.
    const float f = duration > 0 ? EaseValue(ease, elapsed / duration) : 1.0f;
    target->setLocalScale(from + (to - from) * f);
}

TweenHandle Tween::ScaleTo(Transform* target, Vector3 to, float duration) {
    auto state = std::make_shared<TweenState>();
    state->target = target;
    state->from = target ? target->localScale() : Vector3{};
    state->to = to;
    // Negative and non-finite durations become 0, which finishes the tween on the first advance
    // after its creation frame.
    state->duration = std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f;
    state->createdFrame = Engine::current().time().frameCount;
    if (!target) state->active = false;
    else AnimationSystem::current().addTween(state);
    return TweenHandle(std::move(state));
}

int Tween::ActiveCount() {
    Engine& e = Engine::current();
    // Checks first so that merely asking for the count does not create the animation system.
    return e.hasAnimation() ? e.animation().activeTweens() : 0;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (state_) state_->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::SetUnscaledTime(bool unscaled) {
    if (state_) state_->unscaled = unscaled;
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
    if (state_) state_->onComplete = std::move(callback);
    return *this;
}

// Completing applies the end value but does not run onComplete. The state stays in the system's
// list until the next advance() finds it inactive and drops it.
void TweenHandle::Kill(bool complete) {
    if (!state_ || !state_->active) return;
    if (complete) {
        state_->elapsed = state_->duration;
        state_->apply();
        state_->complete = true;
    }
    state_->active = false;
}

bool TweenHandle::IsActive() const { return state_ && state_->active; }
bool TweenHandle::IsComplete() const { return state_ && state_->complete; }
float TweenHandle::Elapsed() const { return state_ ? state_->elapsed : 0.0f; }
float TweenHandle::Duration() const { return state_ ? state_->duration : 0.0f; }

}  // namespace engine
