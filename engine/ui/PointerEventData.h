// What a pointer event handler is told: where, which pointer (-1 the mouse,
// a finger id for touches), which button, and the objects the pointer
// pressed, drags and is over.
#pragma once

#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"

namespace engine {

class GameObject;

struct PointerEventData {
    enum class InputButton { Left = 0, Right = 1, Middle = 2 };
    static constexpr int kMousePointerId = -1;

    int pointerId = kMousePointerId;
    InputButton button = InputButton::Left;
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    int clickCount = 0;
    bool dragging = false;
    bool eligibleForClick = false;
    Handle<GameObject> pointerEnter;  // the object under the pointer (its hit graphic)
    Handle<GameObject> pointerPress;  // the object that took the press
    Handle<GameObject> pointerDrag;   // the object being dragged
    Handle<GameObject> rawPointerPress;
    Handle<GameObject> pointerCurrentRaycast;
};

}  // namespace engine
