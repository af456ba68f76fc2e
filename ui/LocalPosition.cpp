/*
 * Places a transform in local or world space and, when it has a parent rect, converts the position
 * to an anchored one as well.
 */
#include "ui/LocalPosition.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace widgets {

void setLocalPosition(engine::Transform* t, engine::Vector3 p) {
    t->setLocalPosition(p);
    engine::RectTransform* rt = t->gameObject()->GetComponent<engine::RectTransform>();
    const engine::RectTransform* parent = rt ? rt->parentRect() : nullptr;
    if (!parent) return;
    const engine::Rect pr = parent->rect();
    const engine::Vector2 lo = rt->anchorMin(), hi = rt->anchorMax(), pivot = rt->pivot();
    // The anchor point, as a fraction of the parent rect. With both anchors at 0 and a parent
    // spanning -50 to 50, local x 10 becomes anchored x 60.
    const engine::Vector2 ref{lo.x + (hi.x - lo.x) * pivot.x, lo.y + (hi.y - lo.y) * pivot.y};
    rt->setAnchoredPosition({p.x - (pr.x + ref.x * pr.width), p.y - (pr.y + ref.y * pr.height)});
}

void setPosition(engine::Transform* t, engine::Vector3 world) {
    engine::Transform* parent = t->parent();
    setLocalPosition(t, parent ? parent->InverseTransformPoint(world) : world);
}

}  // namespace widgets
