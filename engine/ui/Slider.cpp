/*
 * Keeps a value in a range and mirrors it in the anchors of a fill and a handle. Pointer input and
 * normalised writes both pass through setValue, which limits the value, updates the visuals and
 * raises the event only on a change.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Slider::setValue(float v) {
    if (std::isnan(v)) v = minValue;
    // The two ends may be given in either order, while std::clamp needs the lower one first.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    const bool changed = v != value_;
    // The value and visuals are up to date before listeners run, and a listener that sets the same
    // value again raises no second event.
    value_ = v;
    updateVisuals();
    if (changed) onValueChanged.Invoke(v);
}

float Slider::normalizedValue() const {
    // Also works for a reversed range: from 10 to 0, a value of 7.5 gives 0.25. Equal ends give 0
    // instead of a division by zero.
    return maxValue == minValue ? 0.0f : std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}
void Slider::setNormalizedValue(float v) { setValue(minValue + (maxValue - minValue) * v); }

void Slider::updateVisuals() {
    const float n = normalizedValue();
    if (RectTransform* fill = fillRect.get()) {
        fill->setAnchorMin({0, fill->anchorMin().y});
        fill->setAnchorMax({n, fill->anchorMax().y});
    }
    if (RectTransform* handle = handleRect.get()) {
        // Both x anchors get the same value, so the handle moves without stretching, while the
        // fill stretches from 0 to n. The y anchors are kept.
        handle->setAnchorMin({n, handle->anchorMin().y});
        handle->setAnchorMax({n, handle->anchorMax().y});
    }
}

void Slider::Start() { updateVisuals(); }

void Slider::setFromPointer(const PointerEventData& e) {
    if (!IsInteractable()) return;
    // The track is the fill's parent when there is one, else the slider itself.
    RectTransform* track = fillRect ? fillRect->parentRect() : nullptr;
    if (!track) track = rectTransformOf(gameObject());
    Vector2 local;
    if (!RectTransform::ScreenPointToLocalPointInRectangle(track, e.position, nullptr, local)) return;
    const Rect r = track->rect();
    if (r.width <= 0) return;
    // On a track 200 wide with a centred pivot, r.x is -100, so a local x of 50 gives 0.75.
    // Pointers beyond either end give that end.
    setNormalizedValue(std::clamp((local.x - r.x) / r.width, 0.0f, 1.0f));
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    setFromPointer(e);
}
void Slider::OnDrag(PointerEventData& e) { setFromPointer(e); }

void Slider::bindMembers(ClassBinder<Slider>& b) {
    b.field("minValue", &Slider::minValue).bind();
    b.field("maxValue", &Slider::maxValue).bind();
    b.field("wholeNumbers", &Slider::wholeNumbers).bind();
    b.field("fillRect", &Slider::fillRect).bind();
    b.field("handleRect", &Slider::handleRect).bind();
    b.property("value", &Slider::value, &Slider::setValue).bind();
    b.property("normalizedValue", &Slider::normalizedValue, &Slider::setNormalizedValue).bind();
}

NH_REGISTER_CLASS(Slider, "Engine.UI.Slider", Selectable);

}  // namespace engine
