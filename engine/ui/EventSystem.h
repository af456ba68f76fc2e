// Pointer events for the UI. Each frame, before the behaviours update, the
// event system reads the touches (or, with no finger down, the mouse), finds
// the top-most graphic under every pointer and sends down, up, click, enter,
// exit, begin drag, drag, end drag and scroll to the nearest handler on the
// way from the hit object up to its canvas.
//
// A graphic takes hits when it is a raycast target, inside its mask, every
// raycast filter accepts the point, its groups block raycasts and its group
// opacity is above 0: a subtree faded out completely does not catch touches
// meant for what lies under it.
#pragma once

#include <map>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

class GameObject;

class EventSystem {
public:
    // The event system of the current engine run.
    static EventSystem& current();

    float dragThreshold = 10;  // pixels a press must travel before it drags

    void process();
    // Whether the pointer (-1 the mouse, else a finger id) is over a UI object.
    bool IsPointerOverGameObject(int pointerId = PointerEventData::kMousePointerId) const;
    // The top-most object taking a hit at a screen point; none when nothing does.
    GameObject* Raycast(Vector2 screenPoint);
    // The data of a pointer seen this run; none for unknown ids.
    const PointerEventData* pointerData(int pointerId) const;

private:
    struct Pointer {
        PointerEventData data;
        bool pressed = false;
    };
    void refreshTargets();
    void handle(Pointer& p, Vector2 position, bool pressedNow, bool releasedNow, float scroll);
    void moveHover(PointerEventData& data, GameObject* now);

    std::map<int, Pointer> pointers_;
    std::vector<std::pair<Canvas*, std::vector<CanvasEntry>>> targets_;
    bool inProcess_ = false;
};

}  // namespace engine
