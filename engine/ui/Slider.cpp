#include "engine/ui/Slider.h"

#include <algorithm>

namespace engine {

void Slider::setValue(float v) { value_ = std::clamp(v, minValue, maxValue); }

void Slider::bindMembers(ClassBinder<Slider>& b) {
    b.field("minValue", &Slider::minValue);
    b.field("maxValue", &Slider::maxValue);
    b.property("value", &Slider::value, &Slider::setValue);
}

NH_REGISTER_CLASS(Slider, "Engine.UI.Slider", Behaviour);

}  // namespace engine
