// The static input facade over the current engine's InputState: pointer,
// buttons (the first touch counts as button 0), wheel, touches, the
// multi-touch and is-mobile switches.
#pragma once

#include <string>

#include "engine/input/InputState.h"

namespace engine {

class Input {
public:
    static Vector2 mousePosition();
    static Vector2 mouseScrollDelta();
    // Named axes: "Mouse ScrollWheel" (wheel steps this frame, positive away
    // from the user), "Mouse X" / "Mouse Y" (pointer movement in pixels); others read 0.
    static float GetAxis(const std::string& name);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static int touchCount();
    // Touch i of this frame; a default touch when i is out of range.
    static Touch GetTouch(int index);
    static bool touchSupported();
    static bool isMobile();
    static void setMobile(bool mobile);
    static bool multiTouchEnabled();
    static void setMultiTouchEnabled(bool enabled);
};

}  // namespace engine
