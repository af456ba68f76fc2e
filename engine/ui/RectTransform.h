// Layout rectangles of the UI: anchors (min, max) in the parent's rectangle,
// a pivot, a size delta and an anchored position. The rectangle is kept in
// the object's own space around the pivot; the object's Transform local
// position follows from the parent rectangle (applyLayout), so rotation and
// scale of the Transform apply to the UI as to anything else.
// Does not lay children out by content (no layout groups).
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector3.h"
#include "engine/ui/UIRoles.h"

namespace engine {

class Camera;

class RectTransform : public Component {
public:
    RectTransform() { addRoles(ui::kRectTransformRole); }
    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    void setAnchorMin(Vector2 v);
    void setAnchorMax(Vector2 v);
    void setPivot(Vector2 v);
    void setSizeDelta(Vector2 v);
    void setAnchoredPosition(Vector2 v);
    // Sets the size along one axis (0 x, 1 y) whatever the anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);

    // x, y, width, height in the object's own space (origin at the pivot).
    Rect rect() const;
    // The parent's RectTransform (none at a canvas root).
    RectTransform* parentRect() const;
    // Recomputes the local position from the parent rectangle.
    void applyLayout();
    // The same with the parent rectangle already known (canvas walks); returns rect().
    Rect applyLayout(const Rect& parent);
    // World corners: lower-left, upper-left, upper-right, lower-right.
    void GetWorldCorners(Vector3 out[4]) const;
    // Axis-aligned bounds of the world corners.
    Rect worldBounds() const;

    // Screen point to a point of this rectangle's space. The overlay canvas
    // maps screen pixels to world units one to one, so a null camera is the
    // overlay's event camera. False when the rectangle is degenerate.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform* rt, Vector2 screenPoint, const Camera* cam,
                                                   Vector2& local);
    static bool RectangleContainsScreenPoint(const RectTransform* rt, Vector2 screenPoint, const Camera* cam);

    static void bindMembers(ClassBinder<RectTransform>& b);

private:
    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100, 100};
    Vector2 anchoredPosition_;
};

// The RectTransform of an object, added on first use.
RectTransform* rectTransformOf(GameObject* go);

}  // namespace engine
