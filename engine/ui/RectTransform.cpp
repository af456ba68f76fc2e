/*
 * Works out a rectangle's size and place from its anchors, pivot, size delta and anchored
 * position, relative to the parent's rectangle. The size is not stored: rect() derives it on each
 * call, going up through the parents. The position is written to the Transform by applyLayout,
 * which every setter calls. The overload taking a rectangle returns this object's own, which can
 * be passed on to its children.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/UIFields.h"

namespace engine {

void RectTransform::setAnchorMin(Vector2 v) {
    anchorMin_ = v;
    applyLayout();
}
void RectTransform::setAnchorMax(Vector2 v) {
    anchorMax_ = v;
    applyLayout();
}
void RectTransform::setPivot(Vector2 v) {
    pivot_ = v;
    applyLayout();
}
void RectTransform::setSizeDelta(Vector2 v) {
    sizeDelta_ = v;
    applyLayout();
}
void RectTransform::setAnchoredPosition(Vector2 v) {
    anchoredPosition_ = v;
    applyLayout();
}

RectTransform* RectTransform::parentRect() const {
    Transform* p = transform() ? transform()->parent() : nullptr;
    return p ? ui::componentWithRole<RectTransform>(p->gameObject(), ui::kRectTransformRole) : nullptr;
}

namespace {
// With no parent rectangle the size is zero, so anchors add nothing and rect() has the size of
// sizeDelta_.
Vector2 parentSize(const RectTransform* rt) {
    const RectTransform* p = rt->parentRect();
    return p ? p->rect().size() : Vector2{};
}
}  // namespace

// Solves the size formula of rect() for sizeDelta_: under a parent 200 wide with anchors 0.25 and
// 0.75, a width of 150 gives 150 - 100 = 50. Any axis but 0 sets the height.
void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    const Vector2 ps = parentSize(this);
    if (axis == 0) sizeDelta_.x = size - (anchorMax_.x - anchorMin_.x) * ps.x;
    else sizeDelta_.y = size - (anchorMax_.y - anchorMin_.y) * ps.y;
    applyLayout();
}

Rect RectTransform::rect() const {
    const Vector2 ps = parentSize(this);
    const float w = (anchorMax_.x - anchorMin_.x) * ps.x + sizeDelta_.x;
    const float h = (anchorMax_.y - anchorMin_.y) * ps.y + sizeDelta_.y;
    // The pivot is the origin of local space: width 100 and pivot 0.5 put the left edge at -50.
    return {-pivot_.x * w, -pivot_.y * h, w, h};
}

void RectTransform::applyLayout() {
    Transform* t = transform();
    const RectTransform* p = parentRect();
    // Without a parent rectangle there is nothing to anchor to, and the position stays as it was.
    if (!t || !p) return;
    const Rect pr = p->rect();
    // The reference point lies between the anchors at the pivot's fraction. Anchors 0 and 1 with
    // pivot 0.5 give 0.5; in a parent 200 wide starting at -100, an anchored x of 10 then yields
    // -100 + 100 + 10 = 10.
    const Vector2 ref{anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x,
                      anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y};
    // Read first so that z is kept; layout sets x and y only.
    Vector3 lp = t->localPosition();
    lp.x = pr.x + ref.x * pr.width + anchoredPosition_.x;
    lp.y = pr.y + ref.y * pr.height + anchoredPosition_.y;
    t->setLocalPosition(lp);
}

// Takes the parent's rectangle from the caller, which saves the walk up the parents. Its formulas
// must stay equal to those of rect() and the other overload, or size and position would depend on
// which one ran last. The object must have a transform.
Rect RectTransform::applyLayout(const Rect& pr) {
    const float w = (anchorMax_.x - anchorMin_.x) * pr.width + sizeDelta_.x;
    const float h = (anchorMax_.y - anchorMin_.y) * pr.height + sizeDelta_.y;
    const Vector2 ref{anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x,
                      anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y};
    Transform* t = transform();
    Vector3 lp = t->localPosition();
    lp.x = pr.x + ref.x * pr.width + anchoredPosition_.x;
    lp.y = pr.y + ref.y * pr.height + anchoredPosition_.y;
    t->setLocalPosition(lp);
    return {-pivot_.x * w, -pivot_.y * h, w, h};
}

// Order: lower left, upper left, upper right, lower right, as seen before any rotation.
void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    const Rect r = rect();
    const Transform* t = transform();
    out[0] = t->TransformPoint({r.xMin(), r.yMin(), 0});
    out[1] = t->TransformPoint({r.xMin(), r.yMax(), 0});
    out[2] = t->TransformPoint({r.xMax(), r.yMax(), 0});
    out[3] = t->TransformPoint({r.xMax(), r.yMin(), 0});
}

// Encloses all four corners, since rotation can make any of them the extreme: a 2 by 2 square
// turned by 45 degrees gets bounds about 2.83 wide.
Rect RectTransform::worldBounds() const {
    Vector3 c[4];
    GetWorldCorners(c);
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& v : c) {
        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Screen points are taken as world points at z 0, and the camera is not used. On false, local is
// left untouched.
bool RectTransform::ScreenPointToLocalPointInRectangle(const RectTransform* rt, Vector2 screenPoint, const Camera*,
                                                       Vector2& local) {
    if (!rt || !rt->transform()) return false;
    const Vector3 s = rt->transform()->lossyScale();
    // A scale of zero has no inverse, so an object shrunk to nothing takes no hits.
    if (s.x == 0 || s.y == 0) return false;
    const Vector3 p = rt->transform()->InverseTransformPoint({screenPoint.x, screenPoint.y, 0});
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    local = {p.x, p.y};
    return true;
}

bool RectTransform::RectangleContainsScreenPoint(const RectTransform* rt, Vector2 screenPoint, const Camera* cam) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rt, screenPoint, cam, local)) return false;
    // The point and rect() are both in local space, so rotation and scale are already accounted
    // for.
    const Rect r = rt->rect();
    // Closed on every edge: a touch on the border of a button still presses it.
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

void RectTransform::bindMembers(ClassBinder<RectTransform>& b) {
    // Bound through the setters, so that assigning a property also moves the Transform.
    ui::bindVector2(b, "anchorMin", &RectTransform::anchorMin, &RectTransform::setAnchorMin)
        .doc("The lower-left anchor, as fractions of the parent's rectangle.")
        .bind();
    ui::bindVector2(b, "anchorMax", &RectTransform::anchorMax, &RectTransform::setAnchorMax)
        .doc("The upper-right anchor, as fractions of the parent's rectangle.")
        .bind();
    ui::bindVector2(b, "pivot", &RectTransform::pivot, &RectTransform::setPivot)
        .doc("The point the rectangle is placed and scaled around, as fractions of its size.")
        .bind();
    ui::bindVector2(b, "sizeDelta", &RectTransform::sizeDelta, &RectTransform::setSizeDelta)
        .doc("The rectangle's size beyond the distance between its anchors.")
        .bind();
    ui::bindVector2(b, "anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::setAnchoredPosition)
        .doc("The pivot's position relative to the anchors.")
        .bind();
}

NH_REGISTER_CLASS(RectTransform, "Engine.UI.RectTransform", Component);

// Adds the component when the object lacks one, so only a null object gives null.
RectTransform* rectTransformOf(GameObject* go) {
    if (!go) return nullptr;
    if (auto* rt = ui::componentWithRole<RectTransform>(go, ui::kRectTransformRole)) return rt;
    return go->AddComponent<RectTransform>();
}

}  // namespace engine
