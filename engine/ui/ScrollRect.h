// A scroll view: dragging or the wheel moves the content rectangle inside
// the viewport, clamped so the content never leaves a gap at an edge.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class RectTransform;

class ScrollRect : public Behaviour,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    Handle<RectTransform> content;
    Handle<RectTransform> viewport;  // none: the scroll view's own rectangle
    bool horizontal = true;
    bool vertical = true;
    float scrollSensitivity = 20;          // canvas units per wheel step
    UIEvent<float, float> onValueChanged;  // normalised position

    // 0..1 per axis: 0 shows the left / bottom end of the content.
    Vector2 normalizedPosition() const;
    void setNormalizedPosition(Vector2 p);
    bool isDragging() const { return dragging_; }

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e, float delta) override;

    static void bindMembers(ClassBinder<ScrollRect>& b);

private:
    RectTransform* view() const;
    void moveBy(Vector2 delta);
    void clamp();
    bool dragging_ = false;
};

}  // namespace engine
