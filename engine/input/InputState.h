// Per-engine input state: pointer, mouse buttons, wheel and touches, aged
// once per frame. Sources (the scripted feed, a window) push events between
// frames; Input reads this state. The first touch also drives the primary
// mouse button and the pointer position, as on a phone.
// Depends on engine/math only; does not know about UI or windows.
#pragma once

#include <array>
#include <vector>

#include "engine/math/Vector3.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;       // pixels, origin bottom-left
    Vector2 deltaPosition;  // since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

class InputState {
public:
    static constexpr int kButtons = 3;

    // Ages the state for a new frame: down/up edges and the wheel clear,
    // ended touches leave, began/moved touches become stationary; then the
    // events queued since the last frame apply.
    void beginFrame();

    // An event that arrived between frames (a window's pointer), applied at
    // the start of the next frame so its edges last that whole frame.
    enum class QueuedKind { MouseDown, MouseUp, MouseMove, Wheel, TouchBegan, TouchMoved, TouchEnded };
    void queue(QueuedKind kind, int id, Vector2 position, float wheel = 0);

    void mouseMove(Vector2 position);
    void mouseButton(int button, bool down, Vector2 position);
    void wheel(float delta);
    // A touch event for finger id; unknown fingers start with any phase as Began.
    void touch(int fingerId, TouchPhase phase, Vector2 position);

    Vector2 mousePosition() const { return mousePosition_; }
    Vector2 mouseDelta() const { return mousePosition_ - framePosition_; }
    Vector2 mouseScrollDelta() const { return {0, wheel_}; }
    bool buttonHeld(int b) const { return valid(b) && held_[b]; }
    bool buttonDown(int b) const { return valid(b) && down_[b]; }
    bool buttonUp(int b) const { return valid(b) && up_[b]; }
    const std::vector<Touch>& touches() const { return touches_; }

    bool mobile = false;

private:
    static bool valid(int b) { return b >= 0 && b < kButtons; }
    Vector2 mousePosition_;
    Vector2 framePosition_;  // the pointer at the start of the frame
    std::array<bool, kButtons> held_{}, down_{}, up_{};
    float wheel_ = 0;
    std::vector<Touch> touches_;
    struct Queued {
        QueuedKind kind;
        int id;
        Vector2 position;
        float wheel;
    };
    std::vector<Queued> queued_;
};

}  // namespace engine
