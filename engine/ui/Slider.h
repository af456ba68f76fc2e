// A slider: a value within [minValue, maxValue], shown left to right by a
// fill rectangle (its right anchor at the normalised value) and a handle;
// pressing or dragging on it sets the value from the pointer.
#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class RectTransform;

class Slider : public Selectable, public IDragHandler {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Handle<RectTransform> fillRect;
    Handle<RectTransform> handleRect;
    UIEvent<float> onValueChanged;

    float value() const { return value_; }
    void setValue(float v);
    float normalizedValue() const;
    void setNormalizedValue(float v);

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;

    static void bindMembers(ClassBinder<Slider>& b);

protected:
    void Start() override;

private:
    void updateVisuals();
    void setFromPointer(const PointerEventData& e);
    float value_ = 0;
};

}  // namespace engine
