/*
 * Moves a content rectangle inside a viewport and reports where it stands. Drags and wheel steps
 * both end in moveBy, which turns a screen distance into viewport units, shifts the content's
 * anchored position, clamps it and only then raises onValueChanged. The scroll position is not
 * stored: it is measured from the content's world corners in the viewport's space whenever it is
 * needed. setNormalizedPosition writes the anchored position directly, without the event.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// rectTransformOf adds the component when the object has none, so this const getter can still
// change the object.
RectTransform* ScrollRect::view() const { return viewport ? viewport.get() : rectTransformOf(gameObject()); }

namespace {
// Content bounds in the viewport's space (content is expected to be its child).
Rect contentBounds(RectTransform* content, RectTransform* view) {
    Vector3 c[4];
    content->GetWorldCorners(c);
    // Two opposite corners are enough for an upright box; min and abs keep the size positive when
    // a negative scale swaps them.
    const Vector3 a = view->transform()->InverseTransformPoint(c[0]);
    const Vector3 b = view->transform()->InverseTransformPoint(c[2]);
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}
// How far the content may move on one axis: [lo, hi] of its offset.
float clampAxis(float cMin, float cSize, float vMin, float vSize) {
    // Content larger than the view: its edges stay outside the view's; smaller: it sticks to the low edge.
    if (cSize <= vSize) return vMin - cMin;
    // The result is a correction to add, not a position. With a view of 0..100 and content 300
    // wide, a content start of 20 gives -20, and a start of -250 (end at 50) gives +50.
    if (cMin > vMin) return vMin - cMin;
    if (cMin + cSize < vMin + vSize) return vMin + vSize - (cMin + cSize);
    return 0;
}
}  // namespace

void ScrollRect::clamp() {
    RectTransform* c = content.get();
    RectTransform* v = view();
    if (!c || !v) return;
    const Rect cb = contentBounds(c, v), vb = v->rect();
    Vector2 fix{horizontal ? clampAxis(cb.x, cb.width, vb.x, vb.width) : 0,
                vertical ? clampAxis(cb.y, cb.height, vb.y, vb.height) : 0};
    // The correction is in viewport units and is added as it stands, which relies on the content
    // being the viewport's direct child.
    if (fix.x != 0 || fix.y != 0) c->setAnchoredPosition(c->anchoredPosition() + fix);
}

void ScrollRect::moveBy(Vector2 screenDelta) {
    RectTransform* c = content.get();
    RectTransform* v = view();
    if (!c || !v) return;
    // Screen pixels to the viewport's units.
    const Vector3 o = v->transform()->InverseTransformPoint({0, 0, 0});
    // Subtracting the transformed origin cancels the viewport's position, leaving only its
    // rotation and scale to act on the distance.
    const Vector3 d = v->transform()->InverseTransformPoint({screenDelta.x, screenDelta.y, 0});
    Vector2 local{horizontal ? d.x - o.x : 0, vertical ? d.y - o.y : 0};
    c->setAnchoredPosition(c->anchoredPosition() + local);
    // Clamping comes before the position is read, so listeners get the place where the content
    // really ended up.
    clamp();
    const Vector2 n = normalizedPosition();
    onValueChanged.Invoke(n.x, n.y);
}

Vector2 ScrollRect::normalizedPosition() const {
    RectTransform* c = content.get();
    RectTransform* v = view();
    if (!c || !v) return {};
    const Rect cb = contentBounds(c, v), vb = v->rect();
    auto axis = [](float cMin, float cSize, float vMin, float vSize) {
        // Content 300 wide in a view of 100 has a range of 200; with its start 50 left of the
        // view's it reads 0.25. Content that fits has no range and reads 0, which also avoids
        // dividing by zero.
        const float range = cSize - vSize;
        return range <= 0 ? 0.0f : std::clamp((vMin - cMin) / range, 0.0f, 1.0f);
    };
    return {axis(cb.x, cb.width, vb.x, vb.width), axis(cb.y, cb.height, vb.y, vb.height)};
}

void ScrollRect::setNormalizedPosition(Vector2 p) {
    RectTransform* c = content.get();
    RectTransform* v = view();
    if (!c || !v) return;
    const Rect cb = contentBounds(c, v), vb = v->rect();
    // The inverse of normalizedPosition: for 0.25 and a range of 200 the content's start belongs
    // 50 left of the view's, and the delta is that target minus the present start. An axis that is
    // switched off or fits the view stays put.
    const float dx =
        horizontal && cb.width > vb.width ? (vb.x - std::clamp(p.x, 0.0f, 1.0f) * (cb.width - vb.width)) - cb.x : 0;
    const float dy =
        vertical && cb.height > vb.height ? (vb.y - std::clamp(p.y, 0.0f, 1.0f) * (cb.height - vb.height)) - cb.y : 0;
    c->setAnchoredPosition(c->anchoredPosition() + Vector2{dx, dy});
}

void ScrollRect::OnBeginDrag(PointerEventData&) { dragging_ = true; }
void ScrollRect::OnDrag(PointerEventData& e) {
    if (dragging_) moveBy(e.delta);
}
void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::OnScroll(PointerEventData&, float delta) {
    RectTransform* v = view();
    if (!v) return;
    // A wheel step moves the content by scrollSensitivity canvas units; wheel down (negative) scrolls down the list.
    const Vector3 o = v->transform()->TransformPoint({0, 0, 0});
    // The step is taken in the viewport's units and mapped outwards because moveBy maps it back. A
    // delta of -1 at sensitivity 20 becomes +20 in y, which lifts the content.
    const Vector3 d = v->transform()->TransformPoint({0, -delta * scrollSensitivity, 0});
    // With both axes on, the wheel drives the vertical one only.
    if (vertical) moveBy({0, d.y - o.y});
    else if (horizontal) moveBy({d.y - o.y, 0});
}

void ScrollRect::bindMembers(ClassBinder<ScrollRect>& b) {
    b.field("content", &ScrollRect::content).doc("The rectangle that scrolls.").bind();
    b.field("viewport", &ScrollRect::viewport).doc("The rectangle the content is seen through.").bind();
    b.field("horizontal", &ScrollRect::horizontal).doc("Whether the content scrolls horizontally.").bind();
    b.field("vertical", &ScrollRect::vertical).doc("Whether the content scrolls vertically.").bind();
    b.field("scrollSensitivity", &ScrollRect::scrollSensitivity).doc("Units scrolled per wheel step.").bind();
}

NH_REGISTER_CLASS(ScrollRect, "Engine.UI.ScrollRect", Behaviour);

}  // namespace engine
