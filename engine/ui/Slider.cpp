/*
 * Holds a clamped value and mirrors it in the anchors of a fill and a handle. Pointer input
 * becomes a fraction of the track's width, then passes through setNormalizedValue into setValue,
 * the one place that clamps, rounds, stores, redraws and notifies.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Slider::setValue(float v) {
    // NaN would pass through the clamp and, being unequal to itself, count as a change on each
    // call.
    if (std::isnan(v)) v = minValue;
    // The bounds may be reversed, while std::clamp needs the lower one first.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    const bool changed = v != value_;
    value_ = v;
    // The visuals are refreshed even for an unchanged value, since minValue or maxValue may have
    // been written directly. Listeners run last and see the new state.
    updateVisuals();
    if (changed) onValueChanged.Invoke(v);
}

float Slider::normalizedValue() const {
    // Also works for reversed bounds: from 10 to 0, a value of 7.5 gives -2.5 / -10 = 0.25.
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
        // Both x anchors meet at the value, so the handle moves without stretching, while the fill
        // spans from 0 to it. The y anchors are left as they were set.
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
    // Local x is measured from the pivot, so the left edge is subtracted first: x -25 on a track
    // starting at -50 and 200 wide gives 0.125.
    setNormalizedValue(std::clamp((local.x - r.x) / r.width, 0.0f, 1.0f));
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    setFromPointer(e);
}
void Slider::OnDrag(PointerEventData& e) { setFromPointer(e); }

void Slider::bindMembers(ClassBinder<Slider>& b) {
    b.field("minValue", &Slider::minValue).doc("The value at the start of the bar.").bind();
    b.field("maxValue", &Slider::maxValue).doc("The value at the end of the bar.").bind();
    b.field("wholeNumbers", &Slider::wholeNumbers).doc("Whether the value is rounded to whole numbers.").bind();
    b.field("fillRect", &Slider::fillRect).doc("The rectangle that fills up to the value.").bind();
    b.field("handleRect", &Slider::handleRect).doc("The handle that sits at the value.").bind();
    // Bound as a property so that writes go through setValue.
    b.property("value", &Slider::value, &Slider::setValue).doc("The value, kept between minValue and maxValue.").bind();
    b.property("normalizedValue", &Slider::normalizedValue, &Slider::setNormalizedValue)
        .doc("The value as 0 to 1 between minValue and maxValue.")
        .bind();
}

NH_REGISTER_CLASS(Slider, "Engine.UI.Slider", Selectable);

}  // namespace engine
