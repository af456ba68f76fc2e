/*
 * Turns pointer, wheel and touch events into state that holds steady for one frame. beginFrame
 * first ages what the last frame left, then replays the queued events through the same handlers
 * that direct callers use, so both routes follow the same edge rules. A touch updates its own
 * record and, if it is the first in the list, goes on into mouseButton as button 0.
 */
#include "engine/input/InputState.h"

#include <algorithm>

namespace engine {

void InputState::beginFrame() {
    framePosition_ = mousePosition_;
    down_.fill(false);
    up_.fill(false);
    wheel_ = 0;
    // Finished touches must go before the loop below, which would otherwise turn them into
    // Stationary ones and keep them in the list.
    std::erase_if(touches_,
                  [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    std::vector<Queued> pending;
    pending.swap(queued_);
    for (const Queued& q : pending) {
        switch (q.kind) {
            case QueuedKind::MouseDown:
                mouseButton(q.id, true, q.position);
                break;
            case QueuedKind::MouseUp:
                mouseButton(q.id, false, q.position);
                break;
            case QueuedKind::MouseMove:
                mouseMove(q.position);
                break;
            case QueuedKind::Wheel:
                wheel(q.wheel);
                break;
            case QueuedKind::TouchBegan:
                touch(q.id, TouchPhase::Began, q.position);
                break;
            case QueuedKind::TouchMoved:
                touch(q.id, TouchPhase::Moved, q.position);
                break;
            case QueuedKind::TouchEnded:
                touch(q.id, TouchPhase::Ended, q.position);
                break;
        }
    }
}

void InputState::queue(QueuedKind kind, int id, Vector2 position, float wheel) {
    queued_.push_back({kind, id, position, wheel});
}

void InputState::mouseMove(Vector2 position) { mousePosition_ = position; }

void InputState::mouseButton(int button, bool down, Vector2 position) {
    if (!valid(button)) return;
    mousePosition_ = position;
    // Edges need a change of state: a repeated press of a held button moves the pointer but sets
    // no second down edge. A press and a release within one frame set both edges.
    if (down && !held_[button]) down_[button] = true;
    if (!down && held_[button]) up_[button] = true;
    held_[button] = down;
}

void InputState::wheel(float delta) { wheel_ += delta; }

void InputState::touch(int fingerId, TouchPhase phase, Vector2 position) {
    auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == fingerId; });
    // Worked out before push_back, which may invalidate the iterator.
    const bool first = touches_.empty() || it == touches_.begin();
    if (it == touches_.end()) {
        touches_.push_back({fingerId, position, {}, TouchPhase::Began});
        it = touches_.end() - 1;
    } else {
        // Deltas add up within a frame: moves of 3 and then 4 pixels report 7.
        it->deltaPosition = it->deltaPosition + (position - it->position);
        it->position = position;
        // A touch that began this frame stays Began when it also moves.
        if (it->phase != TouchPhase::Began || phase == TouchPhase::Ended || phase == TouchPhase::Canceled)
            it->phase = phase == TouchPhase::Began ? TouchPhase::Moved : phase;
    }
    if (first) {
        const bool down = it->phase != TouchPhase::Ended && it->phase != TouchPhase::Canceled;
        mouseButton(0, down, position);
    }
}

}  // namespace engine
